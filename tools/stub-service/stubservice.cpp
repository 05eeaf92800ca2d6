/*
 * Runs an HTTP stub on the loopback interface for tests, answering registered routes with JSON
 * envelopes by default. StubListener hands each new socket to connectionAccepted, which tags it
 * with an id and then logs its reads, requests, answers and close. handleRequest decodes the
 * request, records it, checks sign_pwd on signed routes and runs the route's handler. A fault
 * scripted for the path can then replace, delay, hold or drop that answer. Tests steer everything
 * through the "__control/" paths, and route files join a static registration list that takes
 * effect only when registerAllStubRoutes is called.
 */
#include "stubservice.h"

#include "foundation/service/requestsigner.h"
#include "logging.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <utility>

namespace {

// Unlisted codes get the filler phrase "Status", so a 302 fault's line reads "HTTP/1.1 302
// Status"; only the number in the line carries meaning.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// `into` is taken by value so the query's pairs can be passed in and a form body merged over them;
// insert replaces, so a key present in both ends with the body's value. A pair without '=' maps to
// an empty value, and the empty pieces left by "&&" are skipped.
QMap<QString, QString> decodeForm(const QByteArray &text, QMap<QString, QString> into)
{
    if (text.isEmpty())
        return into;
    const QList<QByteArray> pairs = text.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        into.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return into;
}

// Methods outside the five listed come out as "OTHER"; only "POST" makes handleRequest merge the
// body into params.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

// Accepts as QTcpServer does, and lets the service follow each connection from before the HTTP
// layer reads from it: the service's handlers are connected first, so they see the bytes of a
// request before the HTTP layer takes them.
class StubListener final : public QTcpServer
{
public:
    StubListener(std::function<void(QTcpSocket *)> accepted, QObject *parent)
        : QTcpServer(parent), m_accepted(std::move(accepted))
    {}

protected:
    // The socket is parented to the listener, so it is deleted with it. A descriptor the socket
    // cannot adopt is closed with it and never reaches the service or the HTTP layer.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_accepted(socket);
        addPendingConnection(socket);
    }

private:
    std::function<void(QTcpSocket *)> m_accepted;
};

// Upper bound on m_connections; beyond it the oldest entries go, and later notes for those sockets
// are silently dropped.
constexpr qsizetype kKeptConnections = 600;
// Dynamic property carrying the connection's id, by which noteOnConnection finds the socket's log
// entry.
const char kConnectionProperty[] = "twkConnection";

} // namespace

// Matches names case-insensitively and returns the first header found; an absent header and an
// empty one both give an empty array.
QByteArray StubRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// A default QJsonValue() is Null, not Undefined, so an envelope built without data still carries
// "data":null; only an explicitly undefined value leaves the key out. The content type stays the
// JSON default.
StubResponse StubResponse::envelope(const QString &code, const QString &message, const QJsonValue &data)
{
    QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    StubResponse response;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

StubResponse StubResponse::html(const QByteArray &page)
{
    return withContent(QByteArrayLiteral("text/html;charset=utf-8"), page);
}

StubResponse StubResponse::withContent(const QByteArray &contentType, const QByteArray &body)
{
    StubResponse response;
    response.contentType = contentType;
    response.body = body;
    return response;
}

// A function-local static is built on first use, so registrars running in other files' static
// initialisers can append to it whatever order those files initialise in.
QList<StubRouteRegistration> &stubRouteRegistrations()
{
    static QList<StubRouteRegistration> registrations;
    return registrations;
}

// Runs registrations in the order they were appended; a path registered twice keeps the later
// handler, since route() replaces by key.
void registerAllStubRoutes(StubService &service)
{
    for (StubRouteRegistration registration : stubRouteRegistrations())
        registration(service);
}

// Whole records are added while the body is shorter than size - 64, so the result can overshoot
// that mark by up to one record plus the closing "]}}". A size too small for even one record (0,
// for example) still gives a valid envelope with an empty "items" list.
QByteArray stubFillerBody(int size)
{
    QByteArray body = R"({"code":"0000","message":"","data":{"items":[)";
    int i = 0;
    while (body.size() < size - 64) {
        if (i)
            body += ',';
        body += R"({"id":")" + QByteArray::number(i) + R"(","title":"填充记录 filler record","money":"12.50"})";
        ++i;
    }
    body += "]}}";
    return body;
}

// The key is kept only for verifySignature.
StubService::StubService(const QString &signKey, QObject *parent) : QAbstractHttpServer(parent), m_signKey(signKey) {}

// Strips every leading slash and nothing else: "//a/b/" becomes "a/b/" and "/" becomes "", so
// routes, faults and recorded paths compare without them.
QString StubService::normalizedPath(const QString &path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return p;
}

// Registering a path again replaces its earlier route. Signed routes are the default here, unlike
// routePrefix.
void StubService::route(const QString &path, StubHandler handler, bool signedRoute, const QStringList &unsignedKeys)
{
    m_routes.insert(normalizedPath(path), StubRoute{std::move(handler), signedRoute, unsignedKeys});
}

// "images" and "/images/" both become the key "images/". The trailing slash keeps "images/" from
// matching a path such as "imagesx".
void StubService::routePrefix(const QString &prefix, StubHandler handler, bool signedRoute,
                              const QStringList &unsignedKeys)
{
    QString folder = normalizedPath(prefix);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_prefixRoutes.insert(folder, StubRoute{std::move(handler), signedRoute, unsignedKeys});
}

// Normalises first, so "/user/x" and "user/x" find the same route.
bool StubService::hasRoute(const QString &path) const
{
    return findRoute(normalizedPath(path)) != nullptr;
}

// An exact route always wins over a prefix. For "images/big/x.png" with prefixes "images/" and
// "images/big/", the loop ends on "images/big/" with prefixLength 11, so the handler's rest is
// "x.png".
const StubRoute *StubService::findRoute(const QString &path, qsizetype *prefixLength) const
{
    if (prefixLength)
        *prefixLength = 0;
    const auto exact = m_routes.constFind(path);
    if (exact != m_routes.cend())
        return &*exact;
    // Nested prefixes sort after their parents, so the last one that matches is the longest.
    const StubRoute *found = nullptr;
    for (auto it = m_prefixRoutes.cbegin(); it != m_prefixRoutes.cend(); ++it) {
        if (path.startsWith(it.key())) {
            found = &*it;
            if (prefixLength)
                *prefixLength = it.key().size();
        }
    }
    return found;
}

quint16 StubService::listenLocal(quint16 port)
{
    auto *listener = new StubListener([this](QTcpSocket *socket) { connectionAccepted(socket); }, this);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        delete listener;
        return 0;
    }
    bind(listener);
    m_port = listener->serverPort();
    return m_port;
}

qint64 StubService::nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ids count up from 1 for the service's lifetime and are never reused, so an id in a traffic entry
// names one socket even after a reset.
void StubService::connectionAccepted(QTcpSocket *socket)
{
    const int id = m_nextConnection++;
    socket->setProperty(kConnectionProperty, id);
    m_connections.append(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("port"), socket->peerPort()},
                                     {QStringLiteral("acceptedUs"), double(nowUs())},
                                     {QStringLiteral("events"), QJsonArray()}});
    // Trims oldest-first so the log stays within kKeptConnections.
    while (m_connections.size() > kKeptConnections)
        m_connections.removeFirst();
    // Bytes that arrive are noted once per request: the first read after the last request, and
    // how much has come since.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        noteOnConnection(socket, QStringLiteral("read"), {{QStringLiteral("bytes"), socket->bytesAvailable()}});
    });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { noteOnConnection(socket, QStringLiteral("closed")); });
}

// Searches newest-first, since a note most often concerns a recent connection; sockets without the
// id property, or whose entry has been trimmed, are ignored.
void StubService::noteOnConnection(QTcpSocket *socket, const QString &what, const QJsonObject &details)
{
    const QVariant id = socket ? socket->property(kConnectionProperty) : QVariant();
    if (!id.isValid())
        return;
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        if (it->value(QStringLiteral("id")).toInt() != id.toInt())
            continue;
        QJsonArray events = it->value(QStringLiteral("events")).toArray();
        const QJsonObject last = events.isEmpty() ? QJsonObject() : events.last().toObject();
        // Consecutive reads merge: reads of 100 then 50 bytes give one "read" event of 150 bytes
        // stamped at the first. A "request" or "answered" event between them starts a new run.
        if (what == QLatin1String("read") && last.value(QStringLiteral("what")).toString() == what) {
            // More of the same request: its size grows, its time stays the first read's.
            QJsonObject merged = last;
            merged.insert(QStringLiteral("bytes"), last.value(QStringLiteral("bytes")).toDouble()
                                                       + details.value(QStringLiteral("bytes")).toDouble());
            events.last() = merged;
        } else {
            QJsonObject event = details;
            event.insert(QStringLiteral("what"), what);
            event.insert(QStringLiteral("atUs"), double(nowUs()));
            events.append(event);
        }
        // The events array was copied out of the JSON object, so it has to be stored back for the
        // change to stick.
        it->insert(QStringLiteral("events"), events);
        return;
    }
}

// A connection accepted at 100 µs and closed at 250 µs is left out for since = 200, but one with a
// read at 250 µs is kept. Selected connections come back with their whole event history, older
// events included.
QJsonArray StubService::traffic(qint64 sinceUs) const
{
    // A connection of an earlier test that merely closes since is none of this one's.
    QJsonArray selected;
    for (const QJsonObject &connection : m_connections) {
        bool recent = connection.value(QStringLiteral("acceptedUs")).toDouble() >= double(sinceUs);
        for (const QJsonValue &event : connection.value(QStringLiteral("events")).toArray()) {
            const QJsonObject noted = event.toObject();
            recent = recent
                     || (noted.value(QStringLiteral("atUs")).toDouble() >= double(sinceUs)
                         && noted.value(QStringLiteral("what")).toString() != QLatin1String("closed"));
        }
        if (recent)
            selected.append(connection);
    }
    return selected;
}

// "/api" becomes "api/"; an empty prefix stays empty and turns prefix handling off.
void StubService::setPathPrefix(const QString &prefix)
{
    m_pathPrefix = normalizedPath(prefix);
    if (!m_pathPrefix.isEmpty() && !m_pathPrefix.endsWith(QLatin1Char('/')))
        m_pathPrefix += QLatin1Char('/');
}

QUrl StubService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(m_pathPrefix));
}

void StubService::resetState()
{
    m_state = QJsonObject();
}

// Every parameter except sign_pwd and the route's unsignedKeys goes into the signature. The md5
// helper's "sign_pwd" result must equal the one the client sent.
bool StubService::verifySignature(const StubRequest &request, const StubRoute &route) const
{
    QVariantMap covered;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it) {
        if (it.key() == QLatin1String("sign_pwd") || route.unsignedKeys.contains(it.key()))
            continue;
        covered.insert(it.key(), it.value());
    }
    const QString expected = md5(covered, m_signKey).value(QStringLiteral("sign_pwd")).toString();
    return request.params.value(QStringLiteral("sign_pwd")) == expected;
}

bool StubService::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    StubRequest request;
    request.method = QString::fromLatin1(methodName(httpRequest.method()));
    request.path = normalizedPath(httpRequest.url().path());
    request.rawQuery = httpRequest.url().query(QUrl::FullyEncoded).toLatin1();
    request.body = httpRequest.body();
    request.headers = httpRequest.headers();
    // Query pairs first, then for POST the form body merged over them (see decodeForm).
    request.params = decodeForm(request.rawQuery, {});
    if (request.method == QLatin1String("POST"))
        request.params = decodeForm(request.body, request.params);
    // Logged before prefix handling, so the connection log shows the path as the client sent it,
    // control calls included.
    noteOnConnection(socket, QStringLiteral("request"),
                     {{QStringLiteral("method"), request.method},
                      {QStringLiteral("path"), request.path},
                      {QStringLiteral("query"), QString::fromLatin1(request.rawQuery.left(160))},
                      {QStringLiteral("control"), request.path.contains(QLatin1String("__control/"))}});

    // A request outside the prefix is recorded with its full path and answered 404, even when it
    // names a control command.
    if (!m_pathPrefix.isEmpty()) {
        if (!request.path.startsWith(m_pathPrefix)) {
            record(request, true);
            missingHandler(httpRequest, socket);
            return true;
        }
        request.path = request.path.mid(m_pathPrefix.size());
    }
    // Control commands are neither recorded nor subject to faults.
    if (request.path.startsWith(QLatin1String("__control/"))) {
        write(socket, control(request));
        return true;
    }
    // Recorded before routing, so requests that get a 404 or a signature refusal still appear in
    // "__control/requests".
    record(request);

    StubResponse response;
    qsizetype prefixLength = 0;
    const StubRoute *route = findRoute(request.path, &prefixLength);
    // Faults are keyed by the path with the service prefix already stripped. An unhandled fault
    // leaves the response at its defaults (200, JSON type, empty body) for the fault to overwrite.
    const auto faultFound = m_faults.constFind(request.path);
    if (faultFound != m_faults.cend() && faultFound->unhandled) {
        // Answered by the fault alone.
    } else if (!route) {
        response = StubResponse::envelope(QStringLiteral("4040"), QStringLiteral("没有这个接口"));
        response.status = 404;
    } else if (route->signedRoute && !verifySignature(request, *route)) {
        qCWarning(lcStub) << "bad signature on" << request.path;
        response = StubResponse::envelope(QStringLiteral("1001"), QStringLiteral("签名错误"));
    } else {
        request.rest = request.path.mid(prefixLength);
        response = route->handler(*this, request);
    }

    auto faultIt = m_faults.find(request.path);
    if (faultIt == m_faults.end()) {
        write(socket, response);
        return true;
    }
    // Copied, because the count-down below may erase the entry the iterator points to.
    const StubFault fault = *faultIt;
    // "times": 2 applies the fault to two requests and then removes it; a count of 0 or less never
    // runs out.
    if (faultIt->remaining > 0 && --faultIt->remaining == 0)
        m_faults.erase(faultIt);
    switch (fault.action) {
    case StubFault::Action::Reset:
        noteOnConnection(socket, QStringLiteral("reset by a fault"));
        // Reset drops the connection with no answer, and the route's response is discarded.
        socket->abort();
        return true;
    case StubFault::Action::Hang:
        // Never answers: the client times out, or the connection drops at a "release".
        noteOnConnection(socket, QStringLiteral("held by a fault"));
        m_hung.append(socket);
        return true;
    case StubFault::Action::Respond:
    case StubFault::Action::Hold:
        break;
    }
    // The fault's status and content type always replace the route's, a null content type omitting
    // the header. The body is replaced only when the fault sets one.
    response.status = fault.status;
    response.contentType = fault.contentType;
    if (fault.body)
        response.body = *fault.body;
    if (!fault.location.isEmpty())
        response.headers.append({QByteArrayLiteral("Location"), fault.location});
    if (fault.action == StubFault::Action::Hold) {
        // Answered when a test says so: a success that arrives after what the test did meanwhile.
        noteOnConnection(socket, QStringLiteral("answer held by a fault"));
        // A QPointer, so a socket deleted while its answer is held is skipped at "answer" or
        // "release".
        m_held.append({QPointer<QTcpSocket>(socket), response});
        return true;
    }
    answer(socket, response, fault.delayMs);
    return true;
}

// Also called directly for requests outside the path prefix.
void StubService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    StubResponse response = StubResponse::envelope(QStringLiteral("4040"), QStringLiteral("没有这个接口"));
    response.status = 404;
    write(socket, response);
}

// A delayed response is copied into the timer; if the socket has been deleted or disconnected when
// the timer fires, the answer is dropped.
void StubService::answer(QTcpSocket *socket, const StubResponse &response, int delayMs)
{
    if (delayMs <= 0) {
        write(socket, response);
        return;
    }
    noteOnConnection(socket, QStringLiteral("answer delayed by a fault"), {{QStringLiteral("ms"), delayMs}});
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, this, [this, guard, response] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            write(guard, response);
    });
}

// Builds the HTTP/1.1 head by hand: status line, Content-Type when set, extra headers, then
// Content-Length from the body and keep-alive. Writing directly to the socket lets faults send any
// status and body.
void StubService::write(QTcpSocket *socket, const StubResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (response.contentType)
        head += "Content-Type: " + *response.contentType + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    socket->write(response.body);
    noteOnConnection(socket, QStringLiteral("answered"),
                     {{QStringLiteral("status"), response.status}, {QStringLiteral("bytes"), response.body.size()}});
}

// Header names are lowercased, so the recorded object has one value per name, the last one seen.
// The body is stored as base64 so binary content survives JSON.
void StubService::record(const StubRequest &request, bool outsidePrefix)
{
    QJsonObject headers;
    for (const auto &h : request.headers)
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromUtf8(h.second));
    QJsonObject params;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
        params.insert(it.key(), it.value());
    QJsonObject entry{
        {QStringLiteral("method"), request.method},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("query"), QString::fromLatin1(request.rawQuery)},
        {QStringLiteral("body"), QString::fromLatin1(request.body.toBase64())},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("params"), params},
        // The machine's monotonic clock (as steady_clock reads it in any process), for timing
        // a request from the client's side to its arrival here.
        {QStringLiteral("receivedUs"), double(nowUs())},
    };
    if (outsidePrefix)
        entry.insert(QStringLiteral("outsidePrefix"), true);
    m_requests.append(entry);
    // Keeps only the newest 2000 requests.
    while (m_requests.size() > 2000)
        m_requests.removeFirst();
}

// Both lists are emptied before any abort, and held responses are discarded unsent. Each abort
// also produces a "closed" note through the disconnected handler.
void StubService::dropHung(const QString &note)
{
    QList<QPointer<QTcpSocket>> sockets = std::exchange(m_hung, {});
    for (const auto &held : std::exchange(m_held, {}))
        sockets.append(held.first);
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket) {
            noteOnConnection(socket, note);
            socket->abort();
        }
    }
}

StubResponse StubService::control(const StubRequest &request)
{
    // The command is whatever follows "__control/", such as "fault". A body that is not a JSON
    // object gives empty args.
    const QString command = request.path.mid(QStringLiteral("__control/").size());
    const QJsonObject args = QJsonDocument::fromJson(request.body).object();
    StubResponse ok = StubResponse::envelope(QStringLiteral("0000"), QString());

    // Routes and the connection log survive a reset, so "traffic" can still show connections from
    // before it.
    if (command == QLatin1String("reset")) {
        m_faults.clear();
        m_requests = QJsonArray();
        resetState();
        // The connections an earlier hang or hold keeps go with it: left open, their requests
        // would stay on their way into the next test, taking its client's connections and
        // ending there (a failure text, a reload) when the client's time runs out.
        dropHung(QStringLiteral("dropped at a reset"));
        return ok;
    }
    // The path is normalised, but a service path prefix must not be part of it, since
    // handleRequest looks faults up after stripping the prefix.
    if (command == QLatin1String("fault")) {
        const QString path = normalizedPath(args.value(QStringLiteral("path")).toString());
        if (args.value(QStringLiteral("clear")).toBool()) {
            m_faults.remove(path);
            return ok;
        }
        StubFault fault;
        const QString action = args.value(QStringLiteral("action")).toString();
        // Any other or missing action means Respond.
        if (action == QLatin1String("reset"))
            fault.action = StubFault::Action::Reset;
        else if (action == QLatin1String("hang"))
            fault.action = StubFault::Action::Hang;
        else if (action == QLatin1String("hold"))
            fault.action = StubFault::Action::Hold;
        fault.status = args.value(QStringLiteral("status")).toInt(200);
        // Without the key the JSON default stays; an explicit null sends no Content-Type header at
        // all.
        if (args.contains(QStringLiteral("contentType"))) {
            const QJsonValue type = args.value(QStringLiteral("contentType"));
            fault.contentType = type.isNull() ? std::nullopt : std::optional<QByteArray>(type.toString().toUtf8());
        }
        // When several are given, bodySize wins over bodyBase64, which wins over body.
        if (args.contains(QStringLiteral("body")))
            fault.body = args.value(QStringLiteral("body")).toString().toUtf8();
        if (args.contains(QStringLiteral("bodyBase64")))
            fault.body = QByteArray::fromBase64(args.value(QStringLiteral("bodyBase64")).toString().toLatin1());
        if (args.contains(QStringLiteral("bodySize")))
            fault.body = stubFillerBody(args.value(QStringLiteral("bodySize")).toInt());
        // An empty location adds no Location header.
        fault.location = args.value(QStringLiteral("location")).toString().toUtf8();
        fault.delayMs = args.value(QStringLiteral("delayMs")).toInt(0);
        fault.remaining = args.value(QStringLiteral("times")).toInt(-1);
        fault.unhandled = args.value(QStringLiteral("unhandled")).toBool();
        // Replaces any fault already set for the path, including its remaining count.
        m_faults.insert(path, fault);
        return ok;
    }
    if (command == QLatin1String("release")) {
        // Drops the connections that hang or hold, as a connection lost after the service read
        // the request: a test ends a hang when it has seen what it waited for.
        dropHung(QStringLiteral("dropped at a release"));
        return ok;
    }
    // Only sockets still connected get their answer; the rest are dropped, and m_held is empty
    // afterwards either way.
    if (command == QLatin1String("answer")) {
        // Sends the answers that holds keep back, oldest first.
        for (const auto &[socket, response] : std::exchange(m_held, {})) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                write(socket, response);
        }
        return ok;
    }
    if (command == QLatin1String("traffic")) {
        // The connections with anything noted since the given time (the monotonic clock's
        // microseconds), oldest first.
        StubResponse response;
        // "since" may come from the query or a form body; a missing or unreadable value is 0,
        // which selects every connection kept.
        response.body =
            QJsonDocument(traffic(request.param(QStringLiteral("since")).toLongLong())).toJson(QJsonDocument::Compact);
        return response;
    }
    if (command == QLatin1String("requests")) {
        // An empty path returns all requests. Recorded paths have the service prefix stripped,
        // except those recorded outside it.
        const QString path = normalizedPath(request.param(QStringLiteral("path")));
        QJsonArray selected;
        for (const QJsonValue &value : std::as_const(m_requests)) {
            if (path.isEmpty() || value.toObject().value(QStringLiteral("path")).toString() == path)
                selected.append(value);
        }
        StubResponse response;
        response.body = QJsonDocument(selected).toJson(QJsonDocument::Compact);
        return response;
    }
    // Top-level keys replace existing ones whole, and the reply is the full resulting state; an
    // empty body just reads it.
    if (command == QLatin1String("state")) {
        // Merges the given keys into the state (a test sets up members, tasks ...).
        for (auto it = args.begin(); it != args.end(); ++it)
            m_state.insert(it.key(), it.value());
        StubResponse response;
        response.body = QJsonDocument(m_state).toJson(QJsonDocument::Compact);
        return response;
    }
    // Unknown commands get a real 404 status, unlike a signature refusal.
    StubResponse unknown = StubResponse::envelope(QStringLiteral("4040"), QStringLiteral("unknown control"));
    unknown.status = 404;
    return unknown;
}
