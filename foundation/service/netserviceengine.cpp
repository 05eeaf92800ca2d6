#include "foundation/service/netserviceengine.h"

#include "foundation/service/lenientjson.h"
#include "foundation/service/logging.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

namespace {

// Values that never reach the log in the clear.
const QStringList &secretParameterNames()
{
    static const QStringList names = {
        QStringLiteral("password"),    QStringLiteral("new_pwd"),    QStringLiteral("old_pwd"),
        QStringLiteral("confirm_pwd"), QStringLiteral("check_code"), QStringLiteral("card_id"),
        QStringLiteral("realname"),
    };
    return names;
}

bool looksLikeBase64Picture(const QString &value)
{
    if (value.size() < 256)
        return false;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+'
                        || u == u'/' || u == u'=' || u == u'\n' || u == u'\r';
        if (!ok)
            return false;
    }
    return true;
}

QByteArray escape(const QString &text)
{
    // Everything but letters, digits, "-", "_", "~" and the "[", "]", "." that the form
    // encoding leaves alone is written as %XX over its UTF-8 bytes.
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("[]"));
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

QStringList caseInsensitiveKeys(const QVariantMap &map)
{
    QStringList keys = map.keys(); // already in case-sensitive order, which breaks ties
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return keys;
}

void appendPairs(QList<QByteArray> &pairs, const QString &key, const QVariant &value,
                 const std::function<QByteArray(const QString &, const QVariant &)> &textOf)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (const QString &subKey : caseInsensitiveKeys(map))
            appendPairs(pairs, key + QLatin1Char('[') + subKey + QLatin1Char(']'), map.value(subKey), textOf);
        return;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            appendPairs(pairs, key + QLatin1String("[]"), item, textOf);
        return;
    }
    if (isNullValue(value)) {
        pairs.append(escape(key));
        return;
    }
    pairs.append(escape(key) + '=' + textOf(key, value));
}

QByteArray formEncode(const QVariantMap &parameters,
                      const std::function<QByteArray(const QString &, const QVariant &)> &textOf)
{
    QList<QByteArray> pairs;
    for (const QString &key : caseInsensitiveKeys(parameters))
        appendPairs(pairs, key, parameters.value(key), textOf);
    return pairs.join('&');
}

QString mimeTypeOf(const QString &contentType)
{
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString charsetOf(const QString &contentType)
{
    const QStringList parts = contentType.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString name = part.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

// A POST body that can be read once. Qt's HTTP layer sends a request again when its connection
// closes before an answer, rewinding the body to do so; this one refuses to rewind, which turns
// that silent second send into QNetworkReply::ContentReSendError. Sequential and unbuffered, so
// that the network layer streams it instead of keeping a rewindable copy.
class SendOnceBody final : public QIODevice
{
public:
    SendOnceBody(QByteArray body, QObject *parent) : QIODevice(parent), m_body(std::move(body))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = m_body.size() - m_read;
        if (left <= 0)
            return -1; // the end of a sequential body
        const qint64 count = std::min(left, maxSize);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// For a failure without an answer: true when no connection carried the request. Only a transport
// error counts: Qt gives some of these codes to answers with a status too (a 400 is a
// ProtocolInvalidOperationError), and an answer reached the service.
bool neverReachedTheService(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

// As many requests of a kind as a browser opens connections to one host; the client queues the
// rest itself.
constexpr int kConnectionsPerHost = 6;

// Read managers made before the first read: the few reads of a screen find them waiting.
constexpr int kReadManagersAhead = 2;

// How long the spare write manager keeps a connection it opened ahead (see
// Transfers::makeSpareWriteManager) before it lets it go unused: below the time servers and their
// proxies commonly give a new connection to bring its first request (5 s or more), so that a
// write does not go on one just as a server closes it.
constexpr int kOpenedAheadMs = 3000;

// As many redirects of one read as a browser follows before it gives up.
constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

// The address a redirect gives, as an absolute URL (a Location may be relative to the request);
// empty when it gives none.
QUrl redirectTarget(const QNetworkReply *reply)
{
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return {};
    return reply->url().resolved(QUrl::fromEncoded(location.trimmed(), QUrl::TolerantMode));
}

// Answers every query with a proxy that no HTTP request can go through, so that Qt gives such a
// request up before it reaches the network: see Transfers::makeSpareWriteManager.
class NoSuitableProxy final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        return {QNetworkProxy(QNetworkProxy::FtpCachingProxy, QStringLiteral("unused.invalid"), 1)};
    }
};

// Replies are decoded on a pool of their own. On the global queue, where requests are built, a
// request asked while large replies decoded waited for all of them first (first in, first out).
BackgroundPool &decodingPool()
{
    static BackgroundPool pool(QStringLiteral("twk-decoding"));
    return pool;
}

} // namespace

// Lives on a network thread of the client's with the network managers it makes there, one for
// the reads and one for the writes: every reply is read on that thread, decoded on the decoding
// pool, and only the decoded value goes to the main thread. Writes have a thread of their own so
// that a write asked while large replies arrive does not wait for the reads' thread to take in
// their bytes (Qt's HTTP thread asks the manager's thread for a body, too). The threads are
// started from the main thread as the client is made, and Qt's HTTP threads from them, each at its
// starter's priority. The writes' thread keeps the main thread's, so that at each hop of a write
// (the writes' thread, its HTTP thread, the body asked for and handed over) a core goes to it
// before the reads' work; and it takes short turns, as its HTTP threads do after it, so that the
// core goes to it as it wakes rather than when the running thread's turn ends (on two cores busy
// taking in and decoding large replies, a write asked meanwhile reached the service in a median
// 2.0 times its idle time instead of 2.3). The reads' thread lowers itself to the global queue's
// priority, a little below the main thread, and no further, since it mostly waits for its sockets
// and one far below the other processes' would leave transfers waiting, and timing out, on a busy
// machine. A client first asked for off the main thread starts them at the main thread's next turn,
// or with its first request if that comes first (on the thread that built it: both then at the
// global queue's).
class NetServiceEngine::Transfers final : public QObject
{
public:
    Transfers(NetServiceEngine *engine, RequestKind kind) : m_engine(engine), m_kind(kind) {}

    // Makes the managers that requests find waiting; on the transfers' thread, before the first
    // request.
    void prepare();
    void start(BuiltRequest built, Handlers handlers);
    // As the application goes: the running and waiting transfers end without calling back. Their
    // handlers are handed back, for the caller to let go of on the main thread.
    std::vector<Handlers> shutDown();

private:
    struct Waiting
    {
        quint64 id = 0;
        BuiltRequest built;
        Handlers handlers;
    };
    // The requests of one kind to one host: those handed to Qt and those still waiting.
    struct Lane
    {
        int running = 0;
        std::deque<Waiting> waiting;
    };
    // A manager for reads, carrying one at a time; it keeps the connections its reads left open.
    struct ReadManager
    {
        QNetworkAccessManager *manager = nullptr;
        QString lane; // of its last read: its kept-alive connection goes there
        bool busy = false;
    };

    static QString laneOf(const BuiltRequest &built);
    // A failure as the caller hears it, on the main thread.
    void report(const ServiceOperation &operation, const ServiceError &error, Handlers handlers);
    void startWaiting(const QString &lane);
    void expire(const QString &lane, quint64 id);
    void send(const QString &lane, quint64 id, BuiltRequest built, Handlers handlers);
    QNetworkAccessManager *takeReadManager(const QString &lane);
    void releaseReadManager(QNetworkAccessManager *manager);
    // A manager nothing has used, made before it was asked for.
    QNetworkAccessManager *takeWriteManager();
    // Where the last write went: the spare opens its connection there (over plain http).
    void noteWriteOrigin(const QUrl &wentTo);
    // Makes the next one once the events waiting now have been handled, with a connection opened
    // ahead to where the last write went.
    void askSpareWriteManager();
    // Ready once Qt has made its HTTP thread; with openAhead, the connection too.
    void makeSpareWriteManager(bool openAhead);
    // Lets the connection the spare opened ahead go, when no write has taken it in time.
    void retireOpenedAhead(quint64 spare);
    // Sends a read by GET on to the address a redirect gave, when it may follow it; false when
    // the answer is to be reported as it stands.
    bool followRedirect(QNetworkReply *reply, const std::shared_ptr<BuiltRequest> &sent, Handlers &handlers);
    void finished(QNetworkReply *reply, const ServiceOperation &operation, const QByteArray &body, Handlers handlers);

    NetServiceEngine *m_engine;
    RequestKind m_kind;
    std::vector<ReadManager> m_readManagers;
    QNetworkAccessManager *m_spareWriteManager = nullptr; // ready, its HTTP thread running
    bool m_makingSpare = false;
    QUrl m_lastWriteOrigin; // scheme, host and port of the last write
    quint64 m_spares = 0;   // how many were made: names the spare a retirement is for
    QHash<QString, Lane> m_lanes;
    // The handlers of the requests handed to Qt, by id: the replies' own connections hold only
    // the id, so a handler never ends with a reply on this thread.
    std::unordered_map<quint64, Handlers> m_running;
    quint64 m_lastId = 0;
    bool m_closed = false;
};

QString ServiceError::toString() const
{
    switch (kind) {
    case Kind::Timeout:
        return QStringLiteral("timed out: ") + message;
    case Kind::Status:
        // Qt's text of other statuses names the whole address, query and all: not for the log.
        if (isRedirect(statusCode))
            return QStringLiteral("HTTP status %1: %2").arg(statusCode).arg(message);
        return QStringLiteral("HTTP status %1").arg(statusCode);
    case Kind::ContentType:
        return QStringLiteral("unacceptable content type: ") + message;
    case Kind::Parse:
        return QStringLiteral("reply is not JSON: ") + message;
    case Kind::Transport:
        break;
    }
    return message;
}

NetServiceEngine *NetServiceEngine::sharedInstance()
{
    // A function-local static is created once, thread-safely. It is moved to the main thread,
    // where its signal of the running requests is told, whatever thread asked first.
    static NetServiceEngine *engine = [] {
        auto *e = new NetServiceEngine;
        if (auto *app = QCoreApplication::instance()) {
            e->moveToThread(app->thread());
            // The network threads are started on the main thread, at its priority (see
            // Transfers); a request asked before that starts them where it is built.
            const auto startOnMainThread = [e] {
                e->watchScreen();
                QMutexLocker lock(&e->m_transfersMutex);
                e->startNetworkThreads();
            };
            if (isMainThread())
                startOnMainThread();
            else
                QMetaObject::invokeMethod(e, startOnMainThread, Qt::QueuedConnection);
        }
        // The network thread must be gone before the application object is; once this has run,
        // no request is sent any more.
        qAddPostRoutine(&NetServiceEngine::stopNetworkThread);
        return e;
    }();
    return engine;
}

void NetServiceEngine::watchScreen()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return;
    auto follow = [this](QScreen *screen) {
        if (!screen)
            return;
        connect(screen, &QScreen::geometryChanged, this, &NetServiceEngine::readScreenScale);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &NetServiceEngine::readScreenScale);
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, &NetServiceEngine::readScreenScale);
    };
    follow(gui->primaryScreen());
    connect(gui, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen *screen) {
        follow(screen);
        readScreenScale();
    });
    readScreenScale();
}

void NetServiceEngine::readScreenScale()
{
    Q_ASSERT(isMainThread());
    double scale = 1.0;
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = gui->primaryScreen())
            scale = screen->devicePixelRatio();
    }
    QMutexLocker lock(&m_mutex);
    m_screenScale = scale;
}

NetServiceEngine::NetServiceEngine(QObject *parent) : QObject(parent) {}

void NetServiceEngine::postPath(const QObject *context, const QString &path, const QVariantMap &parameters,
                                ReplyHandler success, FailureHandler failure)
{
    sendBound(QStringLiteral("POST"), context, path, parameters, std::move(success), std::move(failure));
}

void NetServiceEngine::getPath(const QObject *context, const QString &path, const QVariantMap &parameters,
                               ReplyHandler success, FailureHandler failure)
{
    sendBound(QStringLiteral("GET"), context, path, parameters, std::move(success), std::move(failure));
}

void NetServiceEngine::postPath(const QString &path, const QVariantMap &parameters, ServiceSuccess success,
                                ServiceFailure failure)
{
    send(QStringLiteral("POST"), path, parameters, std::move(success), std::move(failure));
}

void NetServiceEngine::getPath(const QString &path, const QVariantMap &parameters, ServiceSuccess success,
                               ServiceFailure failure)
{
    send(QStringLiteral("GET"), path, parameters, std::move(success), std::move(failure));
}

bool NetServiceEngine::isNeedEncryptKey(const QString &path) const
{
    return path == QLatin1String("user!jdhjsdhsjdjsd.jhtml");
}

QVariantMap NetServiceEngine::appendSignParameters(const QVariantMap &parameters) const
{
    QVariantMap signedParameters = parameters;
    const QString key = sessionKey();
    if (key.trimmed().isEmpty()) {
        qCInfo(lcService, "%s:提示登录", Q_FUNC_INFO);
        return signedParameters;
    }
    QString text = key;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        text += QStringLiteral("|%1=%2").arg(it.key(), parameterText(it.value()));
    signedParameters.insert(QStringLiteral("sign"), md5(text).toUpper());
    return signedParameters;
}

QVariantMap NetServiceEngine::appendOtherParameters(const QVariantMap &parameters) const
{
    QVariantMap result = parameters;
    const QString id = sessionid();
    if (!id.trimmed().isEmpty())
        result.insert(QStringLiteral("sessionid"), id);
    return result;
}

QString NetServiceEngine::sessionKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessionKey;
}

void NetServiceEngine::setSessionKey(const QString &sessionKey)
{
    QMutexLocker lock(&m_mutex);
    m_sessionKey = sessionKey;
}

QString NetServiceEngine::sessionid() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessionid;
}

void NetServiceEngine::setSessionid(const QString &sessionid)
{
    QMutexLocker lock(&m_mutex);
    m_sessionid = sessionid;
}

QUrl NetServiceEngine::baseUrl() const
{
    return baseAddress(Config::instance().apiBase());
}

QByteArray NetServiceEngine::queryStringFromParameters(const QVariantMap &parameters)
{
    return formEncode(parameters, [](const QString &, const QVariant &value) { return escape(parameterText(value)); });
}

QString NetServiceEngine::maskedQueryString(const QVariantMap &parameters)
{
    const QByteArray encoded = formEncode(parameters, [](const QString &key, const QVariant &value) -> QByteArray {
        // A nested value is written as key[sub] or key[]: masked by the name it was sent under.
        if (secretParameterNames().contains(key.section(QLatin1Char('['), 0, 0)))
            return QByteArrayLiteral("***");
        const QString text = parameterText(value);
        if (looksLikeBase64Picture(text))
            return QByteArray("<picture " + QByteArray::number(text.size()) + " bytes>");
        return escape(text);
    });
    return QString::fromLatin1(encoded);
}

QByteArray NetServiceEngine::defaultAcceptLanguage() const
{
    QStringList entries;
    const QStringList languages = QLocale::system().uiLanguages();
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const double q = 1.0 - 0.1 * double(i);
        entries.append(QStringLiteral("%1;q=%2").arg(languages.at(i), QString::number(q, 'g', 1)));
        if (q <= 0.5 + 1e-9)
            break;
    }
    return entries.join(QLatin1String(", ")).toUtf8();
}

QByteArray NetServiceEngine::defaultUserAgent() const
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("twk-client");
    double scale = 1.0;
    {
        QMutexLocker lock(&m_mutex);
        scale = m_screenScale;
    }
    // Read from the system's release file, so once, not for every request.
    static const QString systemVersion = QSysInfo::productVersion();
    return QStringLiteral("%1/%2 (%3; iOS %4; Scale/%5)")
        .arg(name, QCoreApplication::applicationVersion(), Config::instance().deviceMachine(), systemVersion,
             QString::number(scale, 'f', 2))
        .toUtf8();
}

BuiltRequest NetServiceEngine::requestWithMethod(const QString &method, const QString &path,
                                                 const QVariantMap &parameters) const
{
    BuiltRequest built;
    built.method = method;
    built.kind = requestKindOf(path);
    // Inside the base's own path, a leading "/" included: resolving would climb to the host's root.
    const QUrl address(apiAddress(path));
    const QString absolute = address.toString(QUrl::FullyEncoded);
    const QByteArray query = queryStringFromParameters(parameters);
    const QString masked = maskedQueryString(parameters);

    QUrl url = address;
    if (method == QLatin1String("GET") || method == QLatin1String("HEAD") || method == QLatin1String("DELETE")) {
        const QString separator = path.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
        url = QUrl::fromEncoded(absolute.toLatin1() + separator.toLatin1() + query, QUrl::TolerantMode);
        built.logLine = QStringLiteral("request URL:%1%2%3").arg(absolute, separator, masked);
    } else {
        built.body = query;
        built.logLine = QStringLiteral("request URL:%1 body:%2").arg(absolute, masked);
    }

    built.request = QNetworkRequest(url);
    built.request.setTransferTimeout(Config::instance().networkTimeoutMs());
    built.request.setRawHeader("Accept-Language", defaultAcceptLanguage());
    built.request.setRawHeader("User-Agent", defaultUserAgent());
    if (!built.body.isNull() || method == QLatin1String("POST")) {
        built.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        if (built.body.isNull())
            built.body = QByteArray("");
    }
    return built;
}

QNetworkRequest NetServiceEngine::networkRequestFor(const BuiltRequest &built)
{
    QNetworkRequest request = built.request;
    // Qt would send a redirected POST on as a GET without its body and report the GET's answer;
    // the client decides itself (followsRedirect).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (built.kind == RequestKind::Read)
        return request;
    return asWrite(request, built.body.size());
}

QNetworkRequest NetServiceEngine::asWrite(QNetworkRequest request, qint64 bodySize)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The server may close the connection as soon as it has answered; the client drops it anyway.
    request.setRawHeader("Connection", "close");
    // HTTP/2 would carry the writes to one host on one connection, where one failure fails all.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Streamed from a body that cannot rewind: see SendOnceBody. The network layer needs the
    // length up front for a body it does not buffer.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
    return request;
}

QNetworkReply *NetServiceEngine::sendOnce(QNetworkAccessManager *manager, const QNetworkRequest &request,
                                          const QByteArray &method, const QByteArray &body)
{
    auto *device = new SendOnceBody(body, nullptr);
    QNetworkReply *reply = manager->sendCustomRequest(request, method, device);
    device->setParent(reply);
    return reply;
}

bool NetServiceEngine::followsRedirect(const BuiltRequest &built, const QUrl &target)
{
    if (built.kind != RequestKind::Read || built.method != QLatin1String("GET") || !target.isValid())
        return false;
    const QUrl from = built.request.url();
    if (target.host().compare(from.host(), Qt::CaseInsensitive) != 0 || target.host().isEmpty())
        return false;
    const QString scheme = from.scheme().toLower();
    const QString to = target.scheme().toLower();
    if (to == scheme)
        return target.port(-1) == from.port(-1);
    return scheme == QLatin1String("http") && to == QLatin1String("https");
}

JsonDecodeResult NetServiceEngine::decodeReplyBody(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty() || body == " ")
        return {};
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.toLatin1().constData());
        if (named.isValid())
            decoder = std::move(named);
    }
    const QString text = decoder.decode(body);
    return decodeLenientJson(QStringView(text));
}

bool NetServiceEngine::isAcceptableContentType(const QString &mimeType)
{
    static const QStringList accepted = {
        QStringLiteral("application/json"), QStringLiteral("text/json"),  QStringLiteral("text/javascript"),
        QStringLiteral("text/html"),        QStringLiteral("text/plain"),
    };
    return accepted.contains(mimeType);
}

void NetServiceEngine::send(const QString &method, const QString &path, const QVariantMap &parameters,
                            ServiceSuccess success, ServiceFailure failure)
{
    requestAsked();
    buildAndStart(method, path, parameters, std::move(success), std::move(failure));
}

void NetServiceEngine::buildAndStart(const QString &method, const QString &path, const QVariantMap &parameters,
                                     ServiceSuccess success, ServiceFailure failure)
{
    QVariantMap prepared = parameters;
    if (isNeedEncryptKey(path))
        prepared = appendSignParameters(prepared);
    prepared = appendOtherParameters(prepared);

    // Built and logged on the calling thread; sent from the network thread.
    BuiltRequest built = requestWithMethod(method, path, prepared);
    qCInfo(lcService).noquote() << built.logLine;
    if (!handToNetwork(built, success, failure)) {
        // No callback: callbacks run on the main thread, whose event loop has ended for good,
        // and nothing left the process, so there is no outcome to tell.
        qCInfo(lcService).noquote() << "not sent, the application is ending:" << path;
        dropOnMainThread(std::move(success), std::move(failure));
        requestDropped();
    }
}

void NetServiceEngine::dropOnMainThread(ServiceSuccess success, ServiceFailure failure)
{
    // Once the application object is gone there is no main thread left to touch.
    if (!QCoreApplication::instance() || isMainThread())
        return;
    dispatchMain([success = std::move(success), failure = std::move(failure)] {});
}

void NetServiceEngine::sendBound(const QString &method, const QObject *context, const QString &path,
                                 const QVariantMap &parameters, ReplyHandler success, FailureHandler failure)
{
    Q_ASSERT_X(context, "NetServiceEngine", "a bound request needs a context");
    // Taken here, on the caller's thread, while context certainly exists.
    QPointer<const QObject> guard(context);
    auto replied = [guard, success = std::move(success)](const ServiceOperation &, const QVariant &decoded) {
        if (guard && success)
            success(ServiceEnvelope(decoded));
    };
    auto failed = [guard, failure = std::move(failure)](const ServiceOperation &, const ServiceError &error) {
        if (guard && failure)
            failure(error);
    };
    requestAsked();
    dispatchGlobal(
        [this, method, path, parameters, replied = std::move(replied), failed = std::move(failed)]() mutable {
            buildAndStart(method, path, parameters, std::move(replied), std::move(failed));
        });
}

void NetServiceEngine::requestAsked()
{
    m_activeRequests.ref();
    // Told on the main thread, with the count as it stands then.
    if (QCoreApplication::instance())
        dispatchMain([this] { tellActiveRequestCount(); });
}

void NetServiceEngine::requestAnswered()
{
    m_activeRequests.deref();
    tellActiveRequestCount();
}

void NetServiceEngine::requestDropped()
{
    m_activeRequests.deref();
    if (QCoreApplication::instance())
        dispatchMain([this] { tellActiveRequestCount(); });
}

void NetServiceEngine::tellActiveRequestCount()
{
    // Only changes are told: a callback that asks for the next request leaves the count where it
    // was, and an indicator bound to it stays on.
    const int count = m_activeRequests.loadAcquire();
    if (count == m_toldActiveRequests)
        return;
    m_toldActiveRequests = count;
    Q_EMIT activeRequestCountChanged(count);
}

bool NetServiceEngine::handToNetwork(BuiltRequest &built, ServiceSuccess &success, ServiceFailure &failure)
{
    QMutexLocker lock(&m_transfersMutex);
    // After the application object (the global queue drains after it is gone) nothing may start
    // the network threads again.
    if (m_ending || !QCoreApplication::instance())
        return false;
    startNetworkThreads();
    // Posted while the lock is held: the stop takes the transfers objects away under the same
    // lock before it destroys them, so this one is alive here.
    Transfers *network = m_transfers[int(built.kind)];
    QMetaObject::invokeMethod(
        network,
        [network, built = std::move(built), handlers = Handlers{std::move(success), std::move(failure)}]() mutable {
            network->start(std::move(built), std::move(handlers));
        },
        Qt::QueuedConnection);
    return true;
}

void NetServiceEngine::startNetworkThreads()
{
    // Never again once the application has begun to end.
    if (m_transfers[0] || m_ending || !QCoreApplication::instance())
        return;
    // Both at once: the first write then finds its manager made.
    for (const RequestKind kind : {RequestKind::Read, RequestKind::Write}) {
        auto *thread = new QThread;
        thread->setObjectName(kind == RequestKind::Read ? QStringLiteral("twk-network") : QStringLiteral("twk-writes"));
        // Maybe started from a thread of the global queue, which may end long before the thread
        // object does.
        thread->moveToThread(QCoreApplication::instance()->thread());
        auto *transfers = new Transfers(this, kind);
        transfers->moveToThread(thread);
        connect(thread, &QThread::finished, transfers, &QObject::deleteLater);
        QMetaObject::invokeMethod(
            transfers, [transfers] { transfers->prepare(); }, Qt::QueuedConnection);
        thread->start();
        m_networkThreads[int(kind)] = thread;
        m_transfers[int(kind)] = transfers;
    }
}

void NetServiceEngine::stopNetworkThread()
{
    NetServiceEngine *engine = sharedInstance();
    QThread *threads[2] = {};
    Transfers *transfers[2] = {};
    {
        QMutexLocker lock(&engine->m_transfersMutex);
        engine->m_ending = true;
        for (int kind = 0; kind < 2; ++kind) {
            threads[kind] = std::exchange(engine->m_networkThreads[kind], nullptr);
            transfers[kind] = std::exchange(engine->m_transfers[kind], nullptr);
        }
    }
    // Waited for without the lock: a request being built meanwhile finds the client ending and
    // leaves without waiting here.
    for (int kind = 0; kind < 2; ++kind) {
        if (!transfers[kind])
            continue;
        Transfers *network = transfers[kind];
        std::vector<Handlers> unanswered; // let go of here, on the main thread
        QMetaObject::invokeMethod(
            network, [network, &unanswered] { unanswered = network->shutDown(); }, Qt::BlockingQueuedConnection);
        threads[kind]->quit();
        threads[kind]->wait();
        delete threads[kind]; // the transfers object was deleted as its thread finished
    }
    decodingPool().drain();
}

std::vector<NetServiceEngine::Handlers> NetServiceEngine::Transfers::shutDown()
{
    m_closed = true;
    std::vector<Handlers> handlers;
    for (Lane &lane : m_lanes) {
        for (Waiting &waiting : lane.waiting)
            handlers.push_back(std::move(waiting.handlers));
    }
    m_lanes.clear(); // the waiting requests were never sent; nobody hears of them
    for (auto &[id, running] : m_running)
        handlers.push_back(std::move(running));
    m_running.clear();
    // With their replies, whose handlers now return at once.
    qDeleteAll(findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
    m_readManagers.clear();
    m_spareWriteManager = nullptr;
    return handlers;
}

void NetServiceEngine::Transfers::prepare()
{
    if (m_closed)
        return;
    if (m_kind == RequestKind::Write) {
        // Before the spare's HTTP thread, which inherits them.
        takeShortTurns();
        makeSpareWriteManager(false);
        return;
    }
    // Before its managers start their HTTP threads, which start at its priority.
    lowerToGlobalQueuePriority();
    while (m_readManagers.size() < size_t(kReadManagersAhead))
        m_readManagers.push_back(ReadManager{new QNetworkAccessManager(this), {}, false});
}

QNetworkAccessManager *NetServiceEngine::Transfers::takeWriteManager()
{
    QNetworkAccessManager *manager = std::exchange(m_spareWriteManager, nullptr);
    if (!manager)
        manager = new QNetworkAccessManager(this); // writes asked faster than spares are made
    return manager;
}

void NetServiceEngine::Transfers::noteWriteOrigin(const QUrl &wentTo)
{
    m_lastWriteOrigin =
        wentTo.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

void NetServiceEngine::Transfers::askSpareWriteManager()
{
    // Posted, so that the events waiting now (a write's own) do not wait for it.
    if (m_closed || m_spareWriteManager || m_makingSpare)
        return;
    m_makingSpare = true;
    QMetaObject::invokeMethod(
        this, [this] { makeSpareWriteManager(true); }, Qt::QueuedConnection);
}

void NetServiceEngine::Transfers::makeSpareWriteManager(bool openAhead)
{
    m_makingSpare = true;
    if (m_closed)
        return;
    const quint64 spare = ++m_spares;
    if (openAhead && m_lastWriteOrigin.scheme() == QLatin1String("http")) {
        // Writes come in runs (a form, then the next), mostly to the same host: the next one
        // finds its connection open, and a new connection's round trip is off its way. No request
        // has used that connection, so a write still never rides on one a server may be closing
        // after an answer. A server that closed it unused earlier is noticed by Qt, which opens
        // another for the write; one closing it just as a write goes would fail that write with
        // its outcome unknown, which is why the connection lives only kOpenedAheadMs. Not over
        // https: Qt would open it for HTTP/2, where a write must go over HTTP/1.1 on a connection
        // of its own. The request that opens it makes the HTTP thread too. It is what
        // connectToHost() sends, but with HTTP/2 not allowed, as for the write: Qt keeps
        // connections opened for HTTP/2 apart, and the write would open one of its own.
        auto *manager = new QNetworkAccessManager(this);
        QUrl opening;
        opening.setScheme(QStringLiteral("preconnect-http"));
        opening.setHost(m_lastWriteOrigin.host());
        opening.setPort(m_lastWriteOrigin.port(80));
        QNetworkRequest open(opening);
        open.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        manager->get(open);
        m_spareWriteManager = manager;
        m_makingSpare = false;
        QTimer::singleShot(kOpenedAheadMs, this, [this, spare] { retireOpenedAhead(spare); });
        return;
    }
    // Qt makes a manager's HTTP thread with its first request, and starting a thread on a busy
    // machine takes its time. So the spare makes its thread with a request that Qt gives up
    // before anything else, for want of a proxy it could use: no connection is opened, no name
    // looked up, and nothing the write could ride on is left behind. Once that request has
    // ended, the manager asks the system for its proxies again and is ready.
    auto *manager = new QNetworkAccessManager(this);
    manager->setProxyFactory(new NoSuitableProxy);
    QNetworkReply *threadMaker = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://spare.invalid/"))));
    connect(threadMaker, &QNetworkReply::finished, this, [this, manager, threadMaker] {
        threadMaker->deleteLater();
        manager->setProxyFactory(nullptr);
        m_makingSpare = false;
        if (m_closed)
            return;
        if (m_spareWriteManager)
            manager->deleteLater();
        else
            m_spareWriteManager = manager;
    });
}

void NetServiceEngine::Transfers::retireOpenedAhead(quint64 spare)
{
    if (m_closed || !m_spareWriteManager || spare != m_spares)
        return; // a write took it, or a later spare came
    // The connection goes with its manager; a spare without one takes its place.
    std::exchange(m_spareWriteManager, nullptr)->deleteLater();
    makeSpareWriteManager(false);
}

QString NetServiceEngine::Transfers::laneOf(const BuiltRequest &built)
{
    const QUrl url = built.request.url();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1 %2://%3:%4")
        .arg(built.kind == RequestKind::Read ? QLatin1String("read") : QLatin1String("write"), url.scheme(), url.host())
        .arg(url.port(defaultPort));
}

void NetServiceEngine::Transfers::report(const ServiceOperation &operation, const ServiceError &error,
                                         Handlers handlers)
{
    NetServiceEngine *engine = m_engine;
    dispatchMain([engine, operation, error, handlers = std::move(handlers)] {
        if (handlers.failure)
            handlers.failure(operation, error);
        engine->requestAnswered();
    });
}

void NetServiceEngine::Transfers::start(BuiltRequest built, Handlers handlers)
{
    if (m_closed)
        return;
    const QString name = laneOf(built);
    Lane &lane = m_lanes[name];
    const quint64 id = ++m_lastId;
    if (lane.running < kConnectionsPerHost && lane.waiting.empty()) {
        send(name, id, std::move(built), std::move(handlers));
        return;
    }
    // Waits no longer than it may run: Qt, too, counted the time in its queue.
    const int timeout = built.request.transferTimeout();
    lane.waiting.push_back(Waiting{id, std::move(built), std::move(handlers)});
    if (timeout > 0)
        QTimer::singleShot(timeout, this, [this, name, id] { expire(name, id); });
}

void NetServiceEngine::Transfers::startWaiting(const QString &name)
{
    for (;;) {
        Lane &lane = m_lanes[name];
        if (lane.running >= kConnectionsPerHost || lane.waiting.empty())
            return;
        Waiting next = std::move(lane.waiting.front());
        lane.waiting.pop_front();
        send(name, next.id, std::move(next.built), std::move(next.handlers));
    }
}

void NetServiceEngine::Transfers::expire(const QString &name, quint64 id)
{
    if (m_closed)
        return;
    std::deque<Waiting> &waiting = m_lanes[name].waiting;
    const auto it = std::find_if(waiting.begin(), waiting.end(), [id](const Waiting &w) { return w.id == id; });
    if (it == waiting.end())
        return; // sent meanwhile
    Waiting expired = std::move(*it);
    waiting.erase(it);
    ServiceError error{ServiceError::Kind::Timeout, 0,
                       QStringLiteral("no connection to the service became free; the request was not sent")};
    error.mayHaveReachedService = false;
    report(ServiceOperation{expired.built.method, expired.built.request.url(), 0, {}}, error,
           std::move(expired.handlers));
}

QNetworkAccessManager *NetServiceEngine::Transfers::takeReadManager(const QString &lane)
{
    // One whose kept-alive connection goes to this host first, then any that is free.
    auto free = std::find_if(m_readManagers.begin(), m_readManagers.end(),
                             [&lane](const ReadManager &m) { return !m.busy && m.lane == lane; });
    if (free == m_readManagers.end())
        free = std::find_if(m_readManagers.begin(), m_readManagers.end(), [](const ReadManager &m) { return !m.busy; });
    if (free == m_readManagers.end()) {
        m_readManagers.push_back(ReadManager{new QNetworkAccessManager(this), {}, false});
        free = std::prev(m_readManagers.end());
    }
    free->busy = true;
    free->lane = lane;
    return free->manager;
}

void NetServiceEngine::Transfers::releaseReadManager(QNetworkAccessManager *manager)
{
    for (ReadManager &m : m_readManagers) {
        if (m.manager == manager)
            m.busy = false;
    }
}

void NetServiceEngine::Transfers::send(const QString &name, quint64 id, BuiltRequest built, Handlers handlers)
{
    ++m_lanes[name].running;
    const ServiceOperation operation{built.method, built.request.url(), 0, {}};
    const QNetworkRequest request = networkRequestFor(built);
    const bool read = built.kind == RequestKind::Read;
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    if (read) {
        manager = takeReadManager(name);
        // Changes nothing at the service: Qt may send it again after a dropped connection.
        reply = manager->sendCustomRequest(request, built.method.toLatin1(), built.body);
    } else {
        // No request used a connection of it before this write, and they go with its answer.
        manager = takeWriteManager();
        reply = sendOnce(manager, request, built.method.toLatin1(), built.body);
        noteWriteOrigin(built.request.url());
        // The next write's manager is made once this one's body has been taken: Qt's HTTP thread
        // asks this thread for the body, and would wait for the making.
        if (built.body.isEmpty()) {
            askSpareWriteManager();
        } else {
            connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
                if (sent >= total)
                    askSpareWriteManager();
            });
        }
    }
    m_running.emplace(id, std::move(handlers));
    // What a redirect would send on: only a read by GET ever follows one.
    std::shared_ptr<BuiltRequest> sent;
    if (read && built.method == QLatin1String("GET"))
        sent = std::make_shared<BuiltRequest>(std::move(built));
    // The body is taken piece by piece as it arrives rather than copied out in one piece at the
    // end: a 1 MB copy into fresh memory is long even for this thread.
    auto received = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, received] {
        if (m_closed)
            return;
        if (received->isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            received->reserve(qsizetype(std::clamp<qint64>(announced, 0, 16 * 1024 * 1024)));
        }
        const qint64 available = reply->bytesAvailable();
        const qsizetype start = received->size();
        received->resize(start + available);
        const qint64 read = reply->read(received->data() + start, available);
        received->resize(start + std::max<qint64>(read, 0));
    });
    connect(reply, &QNetworkReply::finished, this, [this, name, id, reply, manager, read, operation, received, sent] {
        if (m_closed)
            return;
        if (reply->isOpen()) // an aborted transfer has nothing more to read
            *received += reply->readAll();
        --m_lanes[name].running;
        auto running = m_running.find(id);
        Handlers handlers = std::move(running->second);
        m_running.erase(running);
        if (read) {
            releaseReadManager(manager);
        } else {
            manager->deleteLater(); // and the write's connection with it
            askSpareWriteManager(); // when its body never went
        }
        if (!followRedirect(reply, sent, handlers))
            finished(reply, operation, *received, std::move(handlers));
        startWaiting(name);
    });
}

bool NetServiceEngine::Transfers::followRedirect(QNetworkReply *reply, const std::shared_ptr<BuiltRequest> &sent,
                                                 Handlers &handlers)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!sent || !isRedirect(status))
        return false;
    const QUrl target = redirectTarget(reply);
    if (!followsRedirect(*sent, target) || sent->redirects >= kMaxRedirects)
        return false;
    reply->deleteLater();
    BuiltRequest next = *sent;
    next.request.setUrl(target);
    ++next.redirects;
    qCInfo(lcService).noquote() << "the service sent the read on with" << status << "to"
                                << target.toString(QUrl::RemoveQuery);
    start(std::move(next), std::move(handlers));
    return true;
}

void NetServiceEngine::Transfers::finished(QNetworkReply *reply, const ServiceOperation &requested,
                                           const QByteArray &body, Handlers handlers)
{
    reply->deleteLater();
    NetServiceEngine *engine = m_engine;
    ServiceOperation operation = requested;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    operation.statusCode = status.isValid() ? status.toInt() : 0;
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    operation.contentType = contentType;

    auto fail = [&](ServiceError::Kind kind, const QString &message) {
        ServiceError error{kind, operation.statusCode, message};
        error.mayHaveReachedService = status.isValid() || !neverReachedTheService(reply->error());
        report(operation, error, std::move(handlers));
    };

    if (!status.isValid()) {
        const QNetworkReply::NetworkError code = reply->error();
        if (code == QNetworkReply::ContentReSendError) {
            // The connection dropped after the request went out and Qt would have sent it again:
            // a transport failure whose outcome is unknown, like any other lost answer.
            fail(ServiceError::Kind::Transport,
                 QStringLiteral("the connection closed before the answer; the request was not sent again"));
            return;
        }
        const bool timedOut = code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError;
        fail(timedOut ? ServiceError::Kind::Timeout : ServiceError::Kind::Transport, reply->errorString());
        return;
    }
    if (isRedirect(operation.statusCode)) {
        // Not followed: a POST sent on would arrive as a GET without its body, or twice; a read
        // sent to another host would carry the member's session there.
        const QUrl target = redirectTarget(reply);
        const QString address =
            target.isEmpty() ? QStringLiteral("no address") : target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        qCWarning(lcService).noquote() << operation.method << requested.url.toString(QUrl::RemoveQuery)
                                       << "was answered" << operation.statusCode << "from another address:" << address
                                       << "(is the service's base address right?)";
        fail(ServiceError::Kind::Status, QStringLiteral("the service answered from another address (%1)").arg(address));
        return;
    }
    if (operation.statusCode < 200 || operation.statusCode > 299) {
        fail(ServiceError::Kind::Status, reply->errorString());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(ServiceError::Kind::Transport, reply->errorString());
        return;
    }
    // A reply without a content type counts as application/octet-stream.
    const QString mimeType =
        contentType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeTypeOf(contentType);
    if (!isAcceptableContentType(mimeType)) {
        fail(ServiceError::Kind::ContentType, mimeType);
        return;
    }

    // The handlers are moved along, never copied: no copy of a capture ends on the pool.
    decodingPool().async([engine, body, contentType, operation, handlers = std::move(handlers)]() mutable {
        JsonDecodeResult decoded = decodeReplyBody(body, contentType);
        dispatchMain([engine, decoded = std::move(decoded), operation, handlers = std::move(handlers)]() mutable {
            if (!decoded.ok()) {
                ServiceError error{ServiceError::Kind::Parse, operation.statusCode,
                                   QStringLiteral("%1 at %2").arg(decoded.error).arg(decoded.errorOffset)};
                if (handlers.failure)
                    handlers.failure(operation, error);
            } else {
                engine->handOver(operation, decoded.value, handlers.success);
            }
            // The request counts as running until its callback has run (or was dropped).
            engine->requestAnswered();
            // A large reply is thousands of small allocations; freeing them here would stall the
            // main thread as long as a frame or more. A caller that kept the value holds its own
            // reference, so this only frees what nobody uses any more.
            decodingPool().async([value = std::move(decoded.value)] {});
        });
    });
}

void NetServiceEngine::handOver(const ServiceOperation &operation, const QVariant &decoded,
                                const ServiceSuccess &success)
{
    if (decoded.typeId() == QMetaType::QVariantMap) {
        const QVariant result = decoded.toMap().value(QStringLiteral("result"));
        if (result.typeId() == QMetaType::QString && result.toString() == QLatin1String("1000")) {
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("AnotherLoginNotiFication"));
            return;
        }
    }
    if (success)
        success(operation, decoded);
}
