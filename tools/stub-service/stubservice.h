#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

struct StubRequest
{
    QString method;
    QString path; // without a leading "/"
    QByteArray rawQuery;
    QByteArray body;
    QMap<QString, QString> params; // query and form body, decoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QString rest; // for a prefix route: what follows its prefix

    QByteArray header(const QByteArray &name) const;
    QString param(const QString &name) const { return params.value(name); }
};

struct StubResponse
{
    int status = 200;
    std::optional<QByteArray> contentType = QByteArrayLiteral("application/json;charset=utf-8");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra response headers

    static StubResponse envelope(const QString &code, const QString &message, const QJsonValue &data = QJsonValue());
    static StubResponse html(const QByteArray &page);
    static StubResponse withContent(const QByteArray &contentType, const QByteArray &body);
};

class StubService;
using StubHandler = std::function<StubResponse(StubService &, const StubRequest &)>;

struct StubRoute
{
    StubHandler handler;
    bool signedRoute = true;
    QStringList unsignedKeys; // keys the client adds after signing
};

// A scripted fault for one path: replaces the route's answer.
struct StubFault
{
    enum class Action { Respond, Reset, Hang, Hold };

    Action action = Action::Respond;
    int status = 200;
    std::optional<QByteArray> contentType = QByteArrayLiteral("application/json;charset=utf-8");
    std::optional<QByteArray> body; // the route's own body when unset
    QByteArray location;            // a Location header when set (with a status of the 3xx family)
    int delayMs = 0;
    int remaining = -1; // how many requests it applies to; -1 for all
    // The route's handler does not run: the request is lost before the service acted on it,
    // though the client may not know (a reset, a 500). Otherwise the handler runs first.
    bool unhandled = false;
};

// The loopback stand-in for the task-reward service: the reply envelope, sign_pwd checked with
// the shared key, a little state in memory, and a control interface under "__control/" through
// which tests script faults and read what was sent.
class StubService final : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit StubService(const QString &signKey, QObject *parent = nullptr);

    void route(const QString &path, StubHandler handler, bool signedRoute = true, const QStringList &unsignedKeys = {});
    // A family of paths: every path under prefix (a folder, "images/"; a missing final "/" is
    // added) that has no exact route of its own. Where families nest, the longest prefix wins.
    void routePrefix(const QString &prefix, StubHandler handler, bool signedRoute = false,
                     const QStringList &unsignedKeys = {});
    bool hasRoute(const QString &path) const;

    quint16 listenLocal(quint16 port = 0);
    // Serves only under this path ("/api": "/api/user/load_home" is the route "user/load_home",
    // the control interface is "/api/__control/"), as behind a proxy that passes on nothing else.
    // A request outside it is answered 404 and recorded with "outsidePrefix" set.
    void setPathPrefix(const QString &prefix);
    // With the path prefix, when there is one.
    QUrl baseUrl() const;

    bool verifySignature(const StubRequest &request, const StubRoute &route) const;

    // State that routes keep between requests; cleared by "__control/reset", which also drops
    // the connections that hang and hold faults keep.
    QJsonObject &state() { return m_state; }
    void resetState();

    static QString normalizedPath(const QString &path);

    // The machine's monotonic clock in microseconds (as steady_clock reads it in any process).
    static qint64 nowUs();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // The route that answers the path, exact or by prefix (the prefix's length in prefixLength,
    // 0 for an exact route); nullptr when none does.
    const StubRoute *findRoute(const QString &path, qsizetype *prefixLength = nullptr) const;
    StubResponse control(const StubRequest &request);
    // Drops the connections that hang and hold faults keep.
    void dropHung(const QString &note);
    void record(const StubRequest &request, bool outsidePrefix = false);
    void write(QTcpSocket *socket, const StubResponse &response);
    void answer(QTcpSocket *socket, const StubResponse &response, int delayMs);

    // What happened on each connection, from its acceptance to its end, so that a test whose
    // wait ran out can tell a connection that never brought a request from a request that was
    // never answered, or from nothing at all.
    void connectionAccepted(QTcpSocket *socket);
    void noteOnConnection(QTcpSocket *socket, const QString &what, const QJsonObject &details = {});
    QJsonArray traffic(qint64 sinceUs) const;

    QString m_signKey;
    quint16 m_port = 0;
    QString m_pathPrefix; // a folder ("api/"), empty for none
    QHash<QString, StubRoute> m_routes;
    QMap<QString, StubRoute> m_prefixRoutes;
    QHash<QString, StubFault> m_faults;
    // The connections a hang keeps open, until a "release" drops them.
    QList<QPointer<QTcpSocket>> m_hung;
    // The answers a hold keeps back, until an "answer" sends them.
    QList<std::pair<QPointer<QTcpSocket>, StubResponse>> m_held;
    QJsonArray m_requests;
    QJsonObject m_state;
    // The latest connections, oldest first, each {"id", "port", "acceptedUs", "events": [...]}.
    QList<QJsonObject> m_connections;
    int m_nextConnection = 1;
};

// Routes register themselves from their own source files.
using StubRouteRegistration = void (*)(StubService &);
QList<StubRouteRegistration> &stubRouteRegistrations();
void registerAllStubRoutes(StubService &service);

struct StubRoutesRegistrar
{
    explicit StubRoutesRegistrar(StubRouteRegistration registration) { stubRouteRegistrations().append(registration); }
};

#define TWK_STUB_ROUTES(function) \
    static void function(StubService &); \
    static const StubRoutesRegistrar function##Registrar(function); \
    static void function(StubService &service)

// A JSON filler of about the given size, for large-reply cases.
QByteArray stubFillerBody(int size);
