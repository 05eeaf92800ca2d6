// How the client uses its connections: writes on connections of their own, reads reusing theirs,
// no more requests handed to Qt than it has connections.
#include "foundation/service/netserviceengine.h"
#include "platform/config.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A loopback HTTP server of the test's own, for what servers and proxies do with idle keep-alive
// connections (the stub service keeps them open). Every answer is {"code":"0000"}; a request
// that asks for "Connection: close" gets it, and is told so in the answer.
class StandInServer final : public QObject
{
public:
    enum class Closing {
        Never,
        // Closes a connection idle for idleMs since its last answer. A request that left the
        // client later than idleMs - roundTripMs after that answer crosses the close on the way
        // and is lost unread: the server has already decided to close.
        WhenIdle,
        // Closes each connection right after its answer, without saying so in the answer.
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

    int connections = 0;
    QList<QByteArray> bodies; // of the requests read in full, in order
    QList<QByteArray> connectionHeaders;

private:
    void accept(QTcpSocket *socket)
    {
        ++connections;
        auto buffer = std::make_shared<QByteArray>();
        auto idle = std::make_shared<QElapsedTimer>();
        auto *idleClose = new QTimer(socket);
        idleClose->setSingleShot(true);
        connect(idleClose, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, idle, idleClose] {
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
            bodies.append(buffer->mid(headEnd + 4, length));
            connectionHeaders.append(connection);
            buffer->remove(0, headEnd + 4 + length);

            const QByteArray body = R"({"code":"0000"})";
            const bool asked = connection == "close";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: " + (asked ? "close" : "keep-alive")
                          + "\r\n\r\n" + body);
            if (asked || m_closing == Closing::AfterEachAnswer) {
                socket->disconnectFromHost();
                return;
            }
            idle->start();
            if (m_closing == Closing::WhenIdle)
                idleClose->start(m_idleMs);
        });
    }

    QTcpServer m_server;
    Closing m_closing;
    int m_idleMs;
    int m_roundTripMs;
};

using ConnectionUseTest = StubServiceTest;

// Servers close keep-alive connections that stay idle (Apache after 5 s); a write that goes out
// on one as it closes is lost, and Qt cannot send its body again. Every write here is asked a
// little before the server's idle close, or after a server closed the last connection without a
// word: each reaches the server once and succeeds.
TEST_F(ConnectionUseTest, EveryWriteReachesAServerThatClosesConnectionsOnce)
{
    struct Case
    {
        const char *name;
        StandInServer::Closing closing;
        int idleMs;
        int roundTripMs;
        int pauseMs; // between an answer and the next write
    };
    const Case cases[] = {
        {"idle close after 200 ms, 100 ms round trip, written 150 ms after each answer",
         StandInServer::Closing::WhenIdle, 200, 100, 150},
        {"closes after each answer without the header", StandInServer::Closing::AfterEachAnswer, 0, 0, 0},
    };
    constexpr int kWrites = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInServer server(c.closing, c.idleMs, c.roundTripMs);
        Config::instance().setOverride(QLatin1String(Config::ApiBase), server.baseUrl());
        QList<QByteArray> expected;
        for (int i = 0; i < kWrites; ++i) {
            const auto outcome = requestAndWait("POST", "orders/place", {{"n", i}});
            EXPECT_TRUE(outcome->succeeded) << "write " << i << ": " << outcome->error.toString().toStdString();
            expected.append("n=" + QByteArray::number(i));
            if (c.pauseMs > 0)
                QTest::qWait(c.pauseMs);
        }
        EXPECT_EQ(server.bodies, expected) << "each write reached the server once, in order";
    }
}

// Reads keep one connection for one request after another; each write asks for a connection
// of its own, closed after its answer.
TEST_F(ConnectionUseTest, ReadsReuseTheirConnectionWritesCloseTheirs)
{
    StandInServer server(StandInServer::Closing::Never);
    Config::instance().setOverride(QLatin1String(Config::ApiBase), server.baseUrl());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(requestAndWait("GET", "orders/list", {{"n", i}})->succeeded);
    EXPECT_EQ(server.connections, 1) << "the reads shared a connection";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(requestAndWait("POST", "orders/place", {{"n", i}})->succeeded);
    EXPECT_EQ(server.connections, 4) << "each write had a connection of its own";
    EXPECT_EQ(server.connectionHeaders.mid(3), QList<QByteArray>(3, "close"));
}

// Many requests at once while one path's connections are reset by the service: Qt fails every
// request still waiting for a connection with the one whose connection failed. The client keeps
// the waiting requests itself, so only requests to the resetting path fail.
TEST_F(ConnectionUseTest, AResetConnectionFailsOnlyItsOwnRequest)
{
    ASSERT_TRUE(stub().setFault("__broken", {{"action", "reset"}}));
    // Kept small for the sanitizer build on two cores; each round starts its requests at once.
    constexpr int kRounds = 3;
    constexpr int kPerRound = 120;
    int healthy = 0;
    QStringList failedHealthy;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::pair<bool, std::shared_ptr<ServiceOutcome>>> outcomes;
        for (int i = 0; i < kPerRound; ++i) {
            // Every eighth request goes to the resetting path, reads and writes in turn.
            const bool broken = i % 8 == 3;
            const QString method = (broken ? i / 8 : i) % 2 ? QStringLiteral("POST") : QStringLiteral("GET");
            outcomes.emplace_back(broken,
                                  startRequest(method, broken ? "__broken" : "__echo", {{"r", round}, {"i", i}}));
        }
        ASSERT_TRUE(waitUntil(
            [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o.second->done; }); },
            60000));
        for (const auto &[broken, outcome] : outcomes) {
            if (broken)
                continue;
            ++healthy;
            if (!outcome->succeeded)
                failedHealthy.append(outcome->operation.method + ' ' + outcome->error.toString());
        }
    }
    EXPECT_TRUE(failedHealthy.isEmpty()) << failedHealthy.size() << " of " << healthy
                                         << " requests to a healthy path failed, e.g. "
                                         << failedHealthy.value(0).toStdString();
    EXPECT_EQ(stub().requests("__echo").size(), healthy);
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
