// How the client uses its connections: each write alone on a connection of its own and sent
// once, reads keeping theirs, a failing connection failing only its own request.
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <sys/socket.h>

namespace {

// Paths the client treats as a read and as a write (the stand-in server answers any path).
const QString kRead = QStringLiteral("user/load_home");
const QString kWrite = QStringLiteral("user/bind_bank");

// A loopback HTTP server of the test's own, for what servers and proxies do with keep-alive
// connections (the stub service keeps them open). Every answer is {"code":"0000"}; it counts the
// requests read on each connection.
class StandInServer final : public QObject
{
public:
    enum class Closing {
        Never,
        // Closes a connection idle for idleMs since its last answer. A request that left the
        // client later than idleMs - roundTripMs after that answer crosses the close on the way
        // and is lost unread: the server has already decided to close.
        WhenIdle,
        // Closes each connection right after its answer, without saying so in the answer (HTTP/1.1
        // lets a server close at any time).
        AfterEachAnswer,
    };

    StandInServer(Closing closing, int idleMs = 0, int roundTripMs = 0)
        : m_closing(closing), m_idleMs(idleMs), m_roundTripMs(roundTripMs)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    int connections() const { return int(requestsPerConnection.size()); }
    // The counts of the connections that brought a request: the client also opens a write's
    // connection ahead, and one it never used carries nothing.
    QList<int> requestsPerUsedConnection() const
    {
        QList<int> used = requestsPerConnection;
        used.removeAll(0);
        return used;
    }
    // Closes every open connection that has brought no request yet, as a server does whose time
    // for the first request ran out: it says so (FIN) and waits for the client to let go.
    void closeUnusedConnections()
    {
        for (qsizetype i = 0; i < m_sockets.size(); ++i) {
            if (m_sockets.at(i) && requestsPerConnection.at(i) == 0)
                ::shutdown(int(m_sockets.at(i)->socketDescriptor()), SHUT_WR);
        }
    }
    // How many connections ended, by either side, without bringing a request.
    int unusedConnectionsEnded = 0;

    QList<int> requestsPerConnection; // in the order the connections were accepted
    QList<QByteArray> bodies;         // of the requests read in full, in order
    QList<QByteArray> connectionHeaders;

private:
    void accept(QTcpSocket *socket)
    {
        const qsizetype index = requestsPerConnection.size();
        requestsPerConnection.append(0);
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, index] {
            if (requestsPerConnection.at(index) == 0)
                ++unusedConnectionsEnded;
        });
        auto buffer = std::make_shared<QByteArray>();
        auto idle = std::make_shared<QElapsedTimer>();
        auto *idleClose = new QTimer(socket);
        idleClose->setSingleShot(true);
        connect(idleClose, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, idle, idleClose, index] {
            if (buffer->isEmpty() && idle->isValid() && m_closing == Closing::WhenIdle
                && idle->elapsed() >= m_idleMs - m_roundTripMs) {
                socket->abort(); // the close already on its way meets the request
                return;
            }
            idleClose->stop();
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer->left(headEnd).toLower();
            qsizetype length = 0;
            QByteArray connection;
            for (const QByteArray &line : head.split('\n')) {
                if (line.startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
                if (line.startsWith("connection:"))
                    connection = line.mid(11).trimmed();
            }
            if (buffer->size() < headEnd + 4 + length)
                return;
            ++requestsPerConnection[index];
            bodies.append(buffer->mid(headEnd + 4, length));
            connectionHeaders.append(connection);
            buffer->remove(0, headEnd + 4 + length);

            const QByteArray body = R"({"code":"0000"})";
            const bool close = connection == "close" || m_closing == Closing::AfterEachAnswer;
            const bool sayClose = close && m_closing != Closing::AfterEachAnswer;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: " + (sayClose ? "close" : "keep-alive")
                          + "\r\n\r\n" + body);
            if (close) {
                socket->disconnectFromHost();
                return;
            }
            idle->start();
            if (m_closing == Closing::WhenIdle)
                idleClose->start(m_idleMs);
        });
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets; // in the order they were accepted
    Closing m_closing;
    int m_idleMs;
    int m_roundTripMs;
};

// How a series of requests is asked.
enum class Timing {
    BackToBack, // each from the callback of the one before
    Burst,      // all at once
    IdleGaps,   // each a while after the answer of the one before
};

const char *nameOf(Timing timing)
{
    switch (timing) {
    case Timing::BackToBack:
        return "back to back";
    case Timing::Burst:
        return "in a burst";
    case Timing::IdleGaps:
        return "after idle gaps";
    }
    return "";
}

// Asks count requests to path, numbered in the parameter "n", as timing says; returns the
// failures' texts once all have called back.
QStringList askSeries(Timing timing, const QString &method, const QString &path, int count)
{
    auto failures = std::make_shared<QStringList>();
    auto answered = std::make_shared<int>(0);
    auto ask = std::make_shared<std::function<void(int)>>();
    *ask = [=](int n) {
        auto next = [=] {
            ++*answered;
            if (timing == Timing::BackToBack && n + 1 < count)
                (*ask)(n + 1);
            else if (timing == Timing::IdleGaps && n + 1 < count)
                QTimer::singleShot(60 + 40 * (n % 3), QCoreApplication::instance(), [=] { (*ask)(n + 1); });
        };
        auto success = [next](const ServiceOperation &, const QVariant &) { next(); };
        auto failure = [next, failures, n](const ServiceOperation &, const ServiceError &error) {
            failures->append(QStringLiteral("request %1: %2").arg(n).arg(error.toString()));
            next();
        };
        if (method == QLatin1String("GET"))
            NetServiceEngine::sharedInstance()->getPath(path, {{QStringLiteral("n"), n}}, success, failure);
        else
            NetServiceEngine::sharedInstance()->postPath(path, {{QStringLiteral("n"), n}}, success, failure);
    };
    if (timing == Timing::Burst) {
        for (int n = 0; n < count; ++n)
            (*ask)(n);
    } else {
        (*ask)(0);
    }
    EXPECT_TRUE(waitUntil([&] { return *answered == count; }, 60000)) << *answered << " of " << count << " answered";
    *ask = nullptr; // the series holds itself through its callbacks
    return *failures;
}

QList<QByteArray> numberedBodies(int count)
{
    QList<QByteArray> bodies;
    for (int n = 0; n < count; ++n)
        bodies.append("n=" + QByteArray::number(n));
    return bodies;
}

using ConnectionUseTest = StubServiceTest;

// A write goes on a connection that carried nothing before it and carries nothing after it,
// however it is asked, and reaches the server once: also against a server that closes each
// connection after its answer without a word, where a write on a connection left open would be
// lost (Qt cannot send its body again).
TEST_F(ConnectionUseTest, EachWriteIsAloneOnItsConnectionAndSentOnce)
{
    constexpr int kWrites = 20;
    for (const StandInServer::Closing closing :
         {StandInServer::Closing::AfterEachAnswer, StandInServer::Closing::Never}) {
        for (const Timing timing : {Timing::BackToBack, Timing::Burst, Timing::IdleGaps}) {
            for (const QString method : {"POST", "GET"}) {
                SCOPED_TRACE(std::string(nameOf(timing)) + ", " + method.toStdString()
                             + (closing == StandInServer::Closing::Never ? ", server keeps connections"
                                                                         : ", server closes after each answer"));
                StandInServer server(closing);
                Config::instance().setOverride(QLatin1String(Config::ApiBase), server.baseUrl());
                const QStringList failures = askSeries(timing, method, kWrite, kWrites);
                EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
                EXPECT_EQ(server.requestsPerUsedConnection(), QList<int>(kWrites, 1)) << "one write per connection";
                if (method == "POST") {
                    QList<QByteArray> bodies = server.bodies;
                    std::sort(bodies.begin(), bodies.end());
                    QList<QByteArray> expected = numberedBodies(kWrites);
                    std::sort(expected.begin(), expected.end());
                    EXPECT_EQ(bodies, expected) << "each write reached the server once";
                } else {
                    EXPECT_EQ(server.bodies.size(), kWrites) << "each write reached the server once";
                }
                EXPECT_EQ(server.connectionHeaders, QList<QByteArray>(kWrites, "close"));
                EXPECT_TRUE(waitForNoRequestRunning());
            }
        }
    }
}

// Reads keep their connection for the next read; when a server closes it under them, Qt sends
// them again and none fails.
TEST_F(ConnectionUseTest, ReadsKeepTheirConnectionsAndSurviveTheirClosing)
{
    constexpr int kReads = 20;
    for (const Timing timing : {Timing::BackToBack, Timing::Burst, Timing::IdleGaps}) {
        for (const QString method : {"POST", "GET"}) {
            SCOPED_TRACE(std::string(nameOf(timing)) + ", " + method.toStdString());
            {
                StandInServer closing(StandInServer::Closing::AfterEachAnswer);
                Config::instance().setOverride(QLatin1String(Config::ApiBase), closing.baseUrl());
                const QStringList failures = askSeries(timing, method, kRead, kReads);
                EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
                EXPECT_GE(closing.bodies.size(), kReads) << "each read arrived (some twice)";
                EXPECT_TRUE(waitForNoRequestRunning());
            }
            if (timing == Timing::Burst)
                continue; // a burst opens as many connections as it runs reads at once
            StandInServer keeping(StandInServer::Closing::Never);
            Config::instance().setOverride(QLatin1String(Config::ApiBase), keeping.baseUrl());
            const QStringList failures = askSeries(timing, method, kRead, kReads);
            EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
            EXPECT_EQ(keeping.requestsPerConnection, QList<int>{kReads}) << "the reads shared one connection";
            EXPECT_TRUE(waitForNoRequestRunning());
        }
    }
}

// Servers close keep-alive connections that stay idle (Apache after 5 s). Every request here is
// asked a little before the server's idle close, when a request on the idle connection would
// cross the close: the writes never go on it, the reads are sent again; each succeeds.
TEST_F(ConnectionUseTest, RequestsAskedAsAServerClosesAnIdleConnectionSucceed)
{
    constexpr int kRequests = 8;
    for (const QString &path : {kWrite, kRead}) {
        SCOPED_TRACE(path.toStdString());
        StandInServer server(StandInServer::Closing::WhenIdle, 200, 100);
        Config::instance().setOverride(QLatin1String(Config::ApiBase), server.baseUrl());
        for (int i = 0; i < kRequests; ++i) {
            const auto outcome = requestAndWait("POST", path, {{"n", i}});
            EXPECT_TRUE(outcome->succeeded) << "request " << i << ": " << outcome->error.toString().toStdString();
            QTest::qWait(150);
        }
        if (path == kWrite) {
            EXPECT_EQ(server.bodies, numberedBodies(kRequests)) << "each write reached the server once, in order";
        }
    }
}

// Over plain http the next write's connection is opened ahead, while the write before it runs, so
// that it pays no round trip for it. A server may close such a connection before any request came
// on it: the client lets it go, and the next write goes on a new connection, once.
TEST_F(ConnectionUseTest, AWriteGoesOnAfterTheServerClosedTheConnectionOpenedForIt)
{
    StandInServer server(StandInServer::Closing::Never);
    Config::instance().setOverride(QLatin1String(Config::ApiBase), server.baseUrl());
    const auto first = requestAndWait("POST", kWrite, {{"n", 0}});
    ASSERT_TRUE(first->succeeded) << first->error.toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2; })) << "no connection was opened ahead";
    EXPECT_EQ(server.requestsPerConnection, (QList<int>{1, 0}));
    server.closeUnusedConnections();
    // Once the client has let it go (it may also have dropped it unused itself meanwhile).
    ASSERT_TRUE(waitUntil([&] { return server.unusedConnectionsEnded == 1; }));
    const auto second = requestAndWait("POST", kWrite, {{"n", 1}});
    EXPECT_TRUE(second->succeeded) << second->error.toString().toStdString();
    EXPECT_EQ(server.bodies, numberedBodies(2)) << "each write reached the server once";
    EXPECT_EQ(server.requestsPerUsedConnection(), (QList<int>{1, 1})) << "one write per connection";
    EXPECT_TRUE(waitForNoRequestRunning());
}

// Writes go over HTTP/1.1 also where Qt would offer HTTP/2 (https), so that each stays alone on
// its connection; reads may share an HTTP/2 connection.
TEST_F(ConnectionUseTest, WritesAskForHttp11AndACloseReadsDoNot)
{
    Config::instance().setOverride(QLatin1String(Config::ApiBase), QStringLiteral("https://api.twk.example/"));
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    const QNetworkRequest write = NetServiceEngine::networkRequestFor(engine->requestWithMethod("POST", kWrite, {}));
    EXPECT_EQ(write.url().scheme(), "https");
    EXPECT_FALSE(write.attribute(QNetworkRequest::Http2AllowedAttribute, true).toBool());
    EXPECT_EQ(write.rawHeader("Connection"), "close");
    for (const QString method : {"POST", "GET"}) {
        const QNetworkRequest read = NetServiceEngine::networkRequestFor(engine->requestWithMethod(method, kRead, {}));
        EXPECT_TRUE(read.attribute(QNetworkRequest::Http2AllowedAttribute, true).toBool()) << method.toStdString();
        EXPECT_FALSE(read.hasRawHeader("Connection")) << method.toStdString();
    }
}

// Many requests at once while the service resets the connections of some paths, a read's and a
// write's. Qt fails every request waiting in a manager's queue with the one whose connection
// failed, although it never left; no healthy request waits there beside another, so only the
// requests to the resetting paths fail.
TEST_F(ConnectionUseTest, AResetConnectionFailsOnlyItsOwnRequest)
{
    const QString brokenRead = QStringLiteral("user/sel_province");
    const QString healthyRead = QStringLiteral("user/sel_bank_info");
    const QString brokenWrite = QStringLiteral("__broken");
    const QString healthyWrite = QStringLiteral("__echo");
    ASSERT_TRUE(stub().setFault(brokenRead, {{"action", "reset"}}));
    ASSERT_TRUE(stub().setFault(brokenWrite, {{"action", "reset"}}));
    // Kept small for the sanitizer build on two cores; each round starts its requests at once.
    constexpr int kRounds = 3;
    constexpr int kPerRound = 120;
    int healthyReads = 0;
    int healthyWrites = 0;
    QStringList failedHealthy;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::tuple<bool, QString, std::shared_ptr<ServiceOutcome>>> outcomes;
        for (int i = 0; i < kPerRound; ++i) {
            // Every eighth request goes to a resetting path; reads and writes in turn, each by
            // POST and by GET.
            const bool broken = i % 8 == 3;
            const int turn = broken ? i / 8 : i;
            const bool read = turn % 2 == 0;
            const QString method = (turn / 2) % 2 ? QStringLiteral("POST") : QStringLiteral("GET");
            const QString path = broken ? (read ? brokenRead : brokenWrite) : (read ? healthyRead : healthyWrite);
            QVariantMap parameters{{"r", round}, {"i", i}};
            outcomes.emplace_back(broken, path, startRequest(method, path, md5(parameters)));
            if (!broken)
                ++(read ? healthyReads : healthyWrites);
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::all_of(outcomes.begin(), outcomes.end(),
                                   [](const auto &o) { return std::get<2>(o)->done; });
            },
            60000));
        for (const auto &[broken, path, outcome] : outcomes) {
            if (!broken && !outcome->succeeded)
                failedHealthy.append(outcome->operation.method + ' ' + path + ": " + outcome->error.toString());
        }
    }
    EXPECT_TRUE(failedHealthy.isEmpty()) << failedHealthy.size() << " of " << healthyReads + healthyWrites
                                         << " requests to a healthy path failed, e.g. "
                                         << failedHealthy.value(0).toStdString();
    EXPECT_EQ(stub().requests(healthyWrite).size(), healthyWrites);
    EXPECT_EQ(stub().requests(healthyRead).size(), healthyReads);
    EXPECT_TRUE(waitForNoRequestRunning());
}

// Records where each of its copies ends (a moved-from copy holds nothing and counts for nothing).
class EndRecorder
{
public:
    struct Log
    {
        std::atomic<int> alive = 0;
        QMutex mutex;
        QList<QThread *> endedOn;
    };

    explicit EndRecorder(std::shared_ptr<Log> log) : m_log(std::move(log)) { ++m_log->alive; }
    EndRecorder(const EndRecorder &other) : m_log(other.m_log) { ++m_log->alive; }
    EndRecorder(EndRecorder &&other) noexcept : m_log(other.m_log), m_holds(std::exchange(other.m_holds, false)) {}
    EndRecorder &operator=(const EndRecorder &) = delete;
    ~EndRecorder()
    {
        if (!m_holds)
            return;
        QMutexLocker lock(&m_log->mutex);
        m_log->endedOn.append(QThread::currentThread());
        --m_log->alive;
    }

private:
    std::shared_ptr<Log> m_log;
    bool m_holds = true;
};

// A handler's captures may touch widgets when they end: whatever became of the request, the
// client lets go of the last copy on the main thread, never on the network thread or a pool.
TEST_F(ConnectionUseTest, HandlersEndOnTheMainThread)
{
    struct Case
    {
        const char *name;
        QJsonObject fault; // on __echo; none when empty
        bool bound;        // through the screens' call, with a context
    };
    const Case cases[] = {
        {"success", {}, false},
        {"success, bound", {}, true},
        {"status failure", {{"status", 500}}, false},
        {"unreadable body", {{"body", "{"}}, false},
        {"unreadable body, bound", {{"body", "{"}}, true},
        {"reset connection", {{"action", "reset"}}, false},
        {"reset connection, bound", {{"action", "reset"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault.isEmpty())
            ASSERT_TRUE(stub().clearFault("__echo"));
        else
            ASSERT_TRUE(stub().setFault("__echo", c.fault));
        auto log = std::make_shared<EndRecorder::Log>();
        int called = 0;
        QObject context;
        {
            EndRecorder recorder(log);
            if (c.bound) {
                NetServiceEngine::sharedInstance()->postPath(
                    &context, QStringLiteral("__echo"), {}, [&called, recorder](const ServiceEnvelope &) { ++called; },
                    [&called, recorder](const ServiceError &) { ++called; });
            } else {
                NetServiceEngine::sharedInstance()->postPath(
                    QStringLiteral("__echo"), {},
                    [&called, recorder](const ServiceOperation &, const QVariant &) { ++called; },
                    [&called, recorder](const ServiceOperation &, const ServiceError &) { ++called; });
            }
        }
        ASSERT_TRUE(waitUntil([&] { return called == 1 && log->alive == 0; }, 15000))
            << called << " callbacks, " << log->alive << " copies still held";
        QMutexLocker lock(&log->mutex);
        EXPECT_FALSE(log->endedOn.isEmpty());
        for (QThread *thread : std::as_const(log->endedOn))
            EXPECT_EQ(thread, QCoreApplication::instance()->thread()) << "a copy ended off the main thread";
    }
    EXPECT_TRUE(waitForNoRequestRunning());
}

// The user agent names the primary screen's scale, read on the main thread; a request built on
// the global queue sends the value read there.
TEST_F(ConnectionUseTest, TheUserAgentNamesTheScreensScale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    runChildTests(QStringLiteral("ConnectionUseScale.DISABLED_*"), environment);
}

using ConnectionUseScale = ConnectionUseTest;

TEST_F(ConnectionUseScale, DISABLED_AgentOfARequestBuiltOnTheGlobalQueue)
{
    QObject context;
    bool answered = false;
    NetServiceEngine::sharedInstance()->postPath(
        &context, QStringLiteral("__echo"), {}, [&](const ServiceEnvelope &) { answered = true; },
        [&](const ServiceError &error) { ADD_FAILURE() << error.toString().toStdString(); });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    const QString agent = stub().lastRequest("__echo").value("headers").toObject().value("user-agent").toString();
    EXPECT_TRUE(agent.endsWith("Scale/2.00)")) << agent.toStdString();
}

} // namespace
