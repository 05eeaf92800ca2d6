#pragma once

#include "foundation/service/lenientjson.h"
#include "foundation/service/requestkinds.h"
#include "foundation/service/serviceenvelope.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QMutex>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// What a callback learns of the request that ran. No handler needs more than the log.
struct ServiceOperation
{
    QString method;
    QUrl url;
    int statusCode = 0;
    QString contentType;
};

struct ServiceError
{
    enum class Kind { Transport, Timeout, Status, ContentType, Parse };

    Kind kind = Kind::Transport;
    int statusCode = 0;
    QString message;
    // False only when the request certainly never reached the service: no connection could be
    // made, or it was never handed to the network (it waited for a free connection too long, or
    // the application was ending). An answer with a status (kind Status) always reached it.
    // Otherwise the outcome is unknown: a write may have taken effect although its answer was
    // lost, so a screen loads again what the write may have changed. A redirect (a status of the
    // 3xx family, message naming the address the service gave) leaves it unknown too: a service
    // may send a client on after doing a POST.
    bool mayHaveReachedService = true;

    QString toString() const;
};

using ServiceSuccess = std::function<void(const ServiceOperation &, const QVariant &reply)>;
using ServiceFailure = std::function<void(const ServiceOperation &, const ServiceError &)>;

// The callbacks of a request bound to a context object.
using ReplyHandler = std::function<void(const ServiceEnvelope &reply)>;
using FailureHandler = std::function<void(const ServiceError &error)>;

// A request as the builder makes it: the network request and its body.
struct BuiltRequest
{
    QString method;
    RequestKind kind = RequestKind::Write;
    QNetworkRequest request;
    QByteArray body;
    QString logLine;
    int redirects = 0; // how many of the service's redirects it has followed
};

// The service's HTTP client: form-encoded requests against the root of the API host, replies
// accepted by status and content type, decoded leniently off the main thread, callbacks on the
// main thread. Requests may be started from any thread (they are built there); the network
// managers and their replies live on two network threads of the client's own, one for reads and
// one for writes, where the bodies are read, so only the decoded reply reaches the main thread
// and a burst of large replies never holds it. Replies are decoded on a pool of their own, and a
// write never waits for the bytes of large reads to be taken in, so a request never waits for the
// replies of others to be read or decoded: it only shares the processors with that work, which runs
// below the writes (the reads' thread and the decoding pool at the global queue's priority, a little
// below the main thread; the writes' thread at the main thread's, taking short turns on a core so
// that it and its HTTP threads wake at once where that work keeps the cores busy).
//
// How a request travels depends on its kind (requestkinds.h), not on its method. A read keeps
// its connection alive for the next read, and Qt sends it again when the connection closed under
// it. A write goes out at most once per call, on a connection of its own that no request used
// before and none uses after (a network manager made for it and dropped after its answer, over
// HTTP/1.1 also on https), so it never rides on a connection a server is just closing; when its
// connection drops after it was sent, it fails as a transport failure (its outcome unknown)
// instead of being sent again. A second write only ever comes from the caller asking again. The
// write's manager is made before it is asked, its HTTP thread running (one always waits, unused),
// and reads go on a small set of managers that lives on, so neither pays for making one on its
// way. Over plain http the waiting manager also opens its connection ahead, to the host of the
// write before, and lets it go unused after a few seconds: a write following another pays no round
// trip for its connection, which still carries nothing but that write.
//
// No request is sent again to another address by Qt. A read by GET follows a redirect that keeps
// its host (an upgrade to https included); any other redirect, and every redirect of a POST,
// fails as a status failure saying that the service answered from another address, and the log
// names the address it gave, so that a base address written wrong can be mended. A POST sent on
// would lose its body as a GET, or be sent twice.
//
// Qt fails every request waiting in a network manager's queue for a connection when another
// connection of that manager fails. So no request ever waits there beside another: a read goes
// on a manager that carries nothing else meanwhile (each keeps its own kept-alive connection),
// and the client hands Qt at most six requests of a kind per host, keeping the rest in its own
// queue. A connection that fails then fails only the request it carried, and a request that was
// never handed over is never reported as possibly sent.
class NetServiceEngine final : public QObject
{
    Q_OBJECT

public:
    static NetServiceEngine *sharedInstance();

    // The way screens and loaders talk to the service:
    //
    //     NetServiceEngine::sharedInstance()->postPath(
    //         this, QStringLiteral("user/load_home"), md5(parameters),
    //         [this](const ServiceEnvelope &reply) { ... switch on reply.isSuccess(), reply.kind() ... },
    //         [this](const ServiceError &error) { ... show the screen's network text ... });
    //
    // The request is started from the global queue, as every request of the application is;
    // both callbacks run on the main thread, and neither runs once context has been destroyed,
    // so a handler may use its screen without a guard. Effects that must happen whatever became
    // of the screen (a forced logout) belong to a context that lives on, such as the member
    // state. context must not be null.
    void postPath(const QObject *context, const QString &path, const QVariantMap &parameters, ReplyHandler success,
                  FailureHandler failure);
    void getPath(const QObject *context, const QString &path, const QVariantMap &parameters, ReplyHandler success,
                 FailureHandler failure);

    // The calls as the request package offers them: started from the calling thread, the
    // decoded reply and the operation handed over as they are, no context. For the client's own
    // tests and tools; screens use the calls above.
    void postPath(const QString &path, const QVariantMap &parameters, ServiceSuccess success, ServiceFailure failure);
    void getPath(const QString &path, const QVariantMap &parameters, ServiceSuccess success, ServiceFailure failure);

    // Request hooks run before every request is built.
    bool isNeedEncryptKey(const QString &path) const;
    QVariantMap appendSignParameters(const QVariantMap &parameters) const;
    QVariantMap appendOtherParameters(const QVariantMap &parameters) const;

    QString sessionKey() const;
    void setSessionKey(const QString &sessionKey);
    QString sessionid() const;
    void setSessionid(const QString &sessionid);

    // The request builder, public for tests and benchmarks.
    BuiltRequest requestWithMethod(const QString &method, const QString &path, const QVariantMap &parameters) const;
    static QByteArray queryStringFromParameters(const QVariantMap &parameters);
    static QString maskedQueryString(const QVariantMap &parameters);
    // The network request as it is handed to Qt, with what its kind asks of the connection.
    static QNetworkRequest networkRequestFor(const BuiltRequest &built);
    // What makes a request a write on the wire: "Connection: close", HTTP/1.1, no redirect
    // followed, and a body of bodySize bytes streamed as sendOnce() sends it. For the client and
    // the other senders of writes (the file upload), each on a network manager made for it.
    static QNetworkRequest asWrite(QNetworkRequest request, qint64 bodySize);
    // Sends a request made by asWrite() with a body that cannot be rewound: when the connection
    // drops after it went out, Qt fails it (ContentReSendError) instead of sending it again.
    static QNetworkReply *sendOnce(QNetworkAccessManager *manager, const QNetworkRequest &request,
                                   const QByteArray &method, const QByteArray &body);
    // Whether the request follows a redirect to target: only a read by GET does, and only where
    // target keeps its host (and its scheme, or upgrades http to https).
    static bool followsRedirect(const BuiltRequest &built, const QUrl &target);
    QUrl baseUrl() const;
    // Names the application, the device and the primary screen's scale. The scale is read on the
    // main thread, when the client is made and again when the primary screen or its geometry
    // changes; building a request only reads the value kept.
    QByteArray defaultUserAgent() const;
    QByteArray defaultAcceptLanguage() const;

    static bool isAcceptableContentType(const QString &mimeType);
    // A reply body as the client decodes it: nothing for an empty or single-space body, else
    // the lenient JSON read in the charset the content type names (UTF-8 when none).
    static JsonDecodeResult decodeReplyBody(const QByteArray &body, const QString &contentType);
    // How many requests are running (the phone showed a network-activity indicator): counted
    // from the call that asks for a request until its callback has run (or was dropped), so a
    // callback that asks for the next request keeps the count above zero.
    int activeRequestCount() const { return m_activeRequests.loadAcquire(); }

Q_SIGNALS:
    void activeRequestCountChanged(int count);

private:
    explicit NetServiceEngine(QObject *parent = nullptr);

    void send(const QString &method, const QString &path, const QVariantMap &parameters, ServiceSuccess success,
              ServiceFailure failure);
    void buildAndStart(const QString &method, const QString &path, const QVariantMap &parameters,
                       ServiceSuccess success, ServiceFailure failure);
    void sendBound(const QString &method, const QObject *context, const QString &path, const QVariantMap &parameters,
                   ReplyHandler success, FailureHandler failure);
    void handOver(const ServiceOperation &operation, const QVariant &decoded, const ServiceSuccess &success);
    // Lets the last reference to a caller's handlers go on the main thread, where their captures
    // may touch widgets.
    static void dropOnMainThread(ServiceSuccess success, ServiceFailure failure);
    void requestAsked();
    void requestAnswered();
    void requestDropped();
    void tellActiveRequestCount();
    void watchScreen();
    void readScreenScale();

    // The network thread's side: the network managers and the replies.
    class Transfers;
    struct Handlers
    {
        ServiceSuccess success;
        ServiceFailure failure;
    };
    // Hands a built request to the network thread of its kind, starting both if the main thread
    // has not yet. False once the application has begun to end: the request is then not sent.
    bool handToNetwork(BuiltRequest &built, ServiceSuccess &success, ServiceFailure &failure);
    // Starts both network threads unless they run or the application is ending; with
    // m_transfersMutex held.
    void startNetworkThreads();
    static void stopNetworkThread();

    // The network threads, their transfers objects (by kind: reads, writes) and whether they may
    // start.
    QMutex m_transfersMutex;
    QThread *m_networkThreads[2] = {};
    Transfers *m_transfers[2] = {};
    bool m_ending = false;
    mutable QMutex m_mutex;
    QString m_sessionKey;
    QString m_sessionid;
    double m_screenScale = 1.0;
    QAtomicInt m_activeRequests = 0;
    int m_toldActiveRequests = 0; // main thread only
};
