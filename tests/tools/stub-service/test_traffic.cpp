// What the stub tells of a test's connections when a wait runs out: a connection that never
// brought a request, one that brought part of one, a request never answered, or nothing at all.
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <string>

namespace {

struct TrafficCase
{
    const char *name;
    QByteArray sent;       // written on a connection of its own; nothing connects when null
    bool hang = false;     // the page's answer is held back
    const char *summary;   // how the first line counts it
    const char *step = ""; // what the connection's line tells
};

void PrintTo(const TrafficCase &c, std::ostream *os)
{
    *os << c.name;
}

const TrafficCase kTraffic[] = {
    {"Nothing", QByteArray(), false, "the stub saw nothing at all"},
    {"ConnectionWithoutARequest", QByteArray(""), false,
     "1 connection(s): 1 never brought a request, 0 brought part of one, 0 request(s) never answered", "nothing read"},
    {"PartOfARequest", QByteArray("GET /web/page?title=a HTTP/1.1\r\nHost: 127"), false,
     "1 connection(s): 0 never brought a request, 1 brought part of one, 0 request(s) never answered", "read 41 bytes"},
    {"RequestNeverAnswered", QByteArray("GET /web/page?title=a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), true,
     "1 connection(s): 0 never brought a request, 0 brought part of one, 1 request(s) never answered",
     "GET web/page?title=a"},
    {"Answered", QByteArray("GET /web/page?title=a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), false,
     "1 connection(s): 0 never brought a request, 0 brought part of one, 0 request(s) never answered", "answered 200"},
};

class StubTrafficTest : public StubServiceTest, public ::testing::WithParamInterface<TrafficCase>
{
protected:
    void TearDown() override
    {
        stub().releaseHung();
        StubServiceTest::TearDown();
    }
};

TEST_P(StubTrafficTest, SaysWhatReachedIt)
{
    const TrafficCase &c = GetParam();
    if (c.hang) {
        ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"), {{"action", "hang"}}));
    }
    QTcpSocket socket;
    if (!c.sent.isNull()) {
        socket.connectToHost(stub().baseUrl().host(), quint16(stub().baseUrl().port()));
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(c.sent);
    }
    std::string told;
    // Until the stub has taken in what was sent; the time of the wait is no part of the case.
    EXPECT_TRUE(waitUntil([&] {
        told = stub().saw();
        return told.find(c.summary) != std::string::npos && told.find(c.step) != std::string::npos;
    })) << told;
    EXPECT_EQ(told.find("__control"), std::string::npos) << "the test's own control requests are left out";
}

INSTANTIATE_TEST_SUITE_P(EachWay, StubTrafficTest, ::testing::ValuesIn(kTraffic),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

// A hold keeps the answer back until the test asks for it; a reset drops it with its connection.
class StubHoldTest : public StubServiceTest
{
protected:
    // A connection that has asked for the page, with the hold in place.
    void ask(QTcpSocket &socket)
    {
        ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"), {{"action", "hold"}, {"times", 1}}));
        socket.connectToHost(stub().baseUrl().host(), quint16(stub().baseUrl().port()));
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write("GET /web/page?title=a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return !stub().requests(QStringLiteral("web/page")).isEmpty(); }));
    }
};

TEST_F(StubHoldTest, AnswersWhenTold)
{
    QTcpSocket socket;
    ask(socket);
    if (HasFatalFailure())
        return;
    // The stub has read the request: nothing comes while the answer is held.
    QTest::qWait(100);
    EXPECT_EQ(socket.bytesAvailable(), 0);
    ASSERT_TRUE(stub().answerHeld());
    QByteArray answer;
    EXPECT_TRUE(waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(40).toStdString();
}

TEST_F(StubHoldTest, AResetDropsTheHeldAnswer)
{
    QTcpSocket socket;
    ask(socket);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(stub().reset());
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(stub().answerHeld());
    EXPECT_FALSE(socket.readAll().startsWith("HTTP/1.1"));
}
