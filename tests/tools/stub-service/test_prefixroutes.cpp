/*
 * Tests how the stub HTTP service picks a handler: exact routes before the longest matching prefix
 * family, faults set on a single path, a path prefix that hides everything outside it, and the
 * stub's own picture and page folders. A raw client writes each request by hand over a TCP socket
 * and parses the status, content type and body, and expectAnswers runs tables of GET cases through
 * it. PrefixRoutesTest builds a fresh service with its own routes for each test and listens on a
 * local port in SetUp. The StubFolders tests instead use the shared stub from the test
 * environment, which must already be running.
 */
#include "stubservice.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

// Status 0 with empty fields means the socket never connected or no complete reply arrived before
// the wait ended.
struct HttpReply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// One request written by hand, so that the target reaches the service exactly as written
// (a client library would tidy "..", "//" and escapes away first).
HttpReply request(quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    HttpReply reply;
    // On a failed connect the empty reply is returned at once, so the caller's status check fails
    // instead of reading from a dead socket.
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return reply;
    // Content-Length is always sent, even as 0, and Connection: close asks the service to end the
    // exchange after one reply.
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray received;
    qsizetype headEnd = -1;
    qsizetype length = -1;
    // Bytes pile up in received until the blank line after the headers is seen and the declared
    // body length has arrived, with 5000 passed as the timeout. For example, headers ending at
    // index 100 with Content-Length 12 need received.size() >= 116.
    waitUntil(
        [&] {
            received += socket.readAll();
            // The assignment inside the test stores headEnd once; after that, headEnd >= 0
            // short-circuits, so the headers are never parsed twice.
            if (headEnd < 0 && (headEnd = received.indexOf("\r\n\r\n")) >= 0) {
                for (const QByteArray &line : received.left(headEnd).split('\n')) {
                    const QByteArray trimmed = line.trimmed();
                    if (trimmed.startsWith("HTTP/1.1 "))
                        reply.status = trimmed.mid(9, 3).toInt();
                    else if (trimmed.toLower().startsWith("content-type:"))
                        reply.contentType = trimmed.mid(13).trimmed();
                    else if (trimmed.toLower().startsWith("content-length:"))
                        length = trimmed.mid(15).trimmed().toLongLong();
                }
            }
            // A reply without Content-Length never satisfies this, so the wait runs to its
            // timeout.
            return headEnd >= 0 && length >= 0 && received.size() >= headEnd + 4 + length;
        },
        5000);
    // Without both the header end and a length, the body stays empty even if bytes arrived.
    if (headEnd >= 0 && length >= 0)
        reply.body = received.mid(headEnd + 4, length);
    return reply;
}

// Every test handler answers plain text, so its body alone shows which route was chosen.
StubResponse text(const QByteArray &body)
{
    return StubResponse::withContent(QByteArrayLiteral("text/plain"), body);
}

// GET of each target, answered with the status given and, for a 200, the body.
struct RouteCase
{
    const char *name;
    QByteArray target;
    int status;
    QByteArray body; // for a 200
};

// The body is compared only for a 200; for other statuses any body is accepted. SCOPED_TRACE tags
// each failure with the case name.
void expectAnswers(quint16 port, std::initializer_list<RouteCase> cases)
{
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = request(port, "GET", c.target);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(reply.body, c.body);
        }
    }
}

// A service of its own with exact routes and nested families, each answering with its name and
// the rest of the path.
class PrefixRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test below expects "/web/page" to reach this route even though it also falls inside
        // the web/ family.
        service.route(
            QStringLiteral("web/page"), [](StubService &, const StubRequest &) { return text("exact"); }, false);
        // Prefixes are given with and without a leading or trailing slash, and the cases below
        // expect "web/" and "/web/task/" to match the same kind of path.
        service.routePrefix(QStringLiteral("web/"),
                            [](StubService &, const StubRequest &r) { return text("web:" + r.rest.toUtf8()); });
        service.routePrefix(QStringLiteral("/web/task/"),
                            [](StubService &, const StubRequest &r) { return text("task:" + r.rest.toUtf8()); });
        // Registered without its slash, "images" still serves "/images/..." but, by the cases
        // below, neither "/images" alone nor "/imagesx/...".
        service.routePrefix(QStringLiteral("images"),
                            [](StubService &, const StubRequest &r) { return text("images:" + r.rest.toUtf8()); });
        // Registered with true, this family is expected to refuse an unsigned request with the
        // signature-error JSON while still answering 200.
        service.routePrefix(
            QStringLiteral("member/"), [](StubService &, const StubRequest &) { return text("member"); }, true);
        // A port of 0 means listening failed, and ASSERT_NE stops the test there.
        port = service.listenLocal();
        ASSERT_NE(port, 0);
    }

    StubService service{QStringLiteral("PrefixRoutesKey")};
    quint16 port = 0;
};

TEST_F(PrefixRoutesTest, ExactRoutesFirstThenTheLongestPrefix)
{
    // For "/web/task/12", both web/ and web/task/ match and the longer one wins, giving "task:12";
    // "/web/tasks" misses web/task/ and falls back to "web:tasks". The query never reaches rest.
    expectAnswers(port, {
                            {"exact route inside a family", "/web/page", 200, "exact"},
                            {"exact route with a query", "/web/page?title=x", 200, "exact"},
                            {"family member", "/web/notice", 200, "web:notice"},
                            {"family member with a query", "/web/notice?id=1", 200, "web:notice"},
                            {"deeper member", "/web/a/b.html", 200, "web:a/b.html"},
                            {"nested family", "/web/task/12", 200, "task:12"},
                            {"nested family, deeper", "/web/task/12/detail", 200, "task:12/detail"},
                            {"nested family's own folder", "/web/task/", 200, "task:"},
                            {"a name that only begins like the nested family", "/web/tasks", 200, "web:tasks"},
                            {"family registered without its slash", "/images/auth_301.png", 200, "images:auth_301.png"},
                            {"the family's folder name alone", "/images", 404, {}},
                            {"a name that only begins like the family", "/imagesx/1.png", 404, {}},
                            {"no route at all", "/nowhere", 404, {}},
                            {"signed family, unsigned request", "/member/1", 200,
                             R"({"code":"1001","data":null,"message":"签名错误"})"},
                        });
    // hasRoute accepts paths with or without a leading slash and counts family members, but not a
    // family's bare folder name.
    EXPECT_TRUE(service.hasRoute(QStringLiteral("web/anything")));
    EXPECT_TRUE(service.hasRoute(QStringLiteral("/images/a.png")));
    EXPECT_FALSE(service.hasRoute(QStringLiteral("images")));
    EXPECT_FALSE(service.hasRoute(QStringLiteral("nowhere")));
}

TEST_F(PrefixRoutesTest, AFaultOnOneMemberLeavesItsFamilyAlone)
{
    // The fault names its path without a leading slash and replaces that path's answer with status
    // 503 and body "busy".
    const QByteArray fault = QJsonDocument(QJsonObject{{"path", "web/notice"}, {"status", 503}, {"body", "busy"}})
                                 .toJson(QJsonDocument::Compact);
    ASSERT_EQ(request(port, "POST", "/__control/fault", fault).status, 200);
    const HttpReply faulty = request(port, "GET", "/web/notice");
    EXPECT_EQ(faulty.status, 503);
    EXPECT_EQ(faulty.body, "busy");
    // A sibling in the same family still reaches the family handler.
    EXPECT_EQ(request(port, "GET", "/web/other").body, "web:other");
}

// Behind a path prefix the routes, the families and the control interface answer only under
// it; a request that misses it is refused and recorded as such.
TEST_F(PrefixRoutesTest, UnderAPathPrefixOnlyThePrefixedPathsAnswer)
{
    // The prefix is set after listening, and baseUrl then carries it with a trailing slash.
    service.setPathPrefix(QStringLiteral("/api"));
    EXPECT_EQ(service.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port)));
    expectAnswers(port, {
                            {"exact route", "/api/web/page", 200, "exact"},
                            {"family member", "/api/web/notice?id=1", 200, "web:notice"},
                            {"nested family", "/api/web/task/12", 200, "task:12"},
                            {"exact route without the prefix", "/web/page", 404, {}},
                            {"family member without the prefix", "/images/a.png", 404, {}},
                            {"the prefix alone", "/api", 404, {}},
                            {"a name that only begins like the prefix", "/apiweb/page", 404, {}},
                            {"control without the prefix", "/__control/requests", 404, {}},
                        });
    // The log lists requests in order; each one that missed the prefix is flagged outsidePrefix
    // and keeps its whole path, while the others are recorded without the prefix.
    const QJsonArray recorded = QJsonDocument::fromJson(request(port, "GET", "/api/__control/requests").body).array();
    QStringList inside;
    QStringList outside;
    for (const QJsonValue &value : recorded) {
        const QJsonObject entry = value.toObject();
        (entry.value("outsidePrefix").toBool() ? outside : inside).append(entry.value("path").toString());
    }
    EXPECT_EQ(inside, (QStringList{"web/page", "web/notice", "web/task/12"}));
    EXPECT_EQ(outside, (QStringList{"web/page", "images/a.png", "api", "apiweb/page", "__control/requests"}));
}

// The stub's own families, as the application reaches them.
TEST(StubFolders, ServeTheDemoPicturesAndPages)
{
    // The shared stub is started by the test environment; these tests only read its port from
    // baseUrl.
    ASSERT_TRUE(sharedStub().isRunning());
    const quint16 port = quint16(sharedStub().baseUrl().port());

    const HttpReply head = request(port, "GET", "/images/head_10086.png");
    ASSERT_EQ(head.status, 200);
    EXPECT_EQ(head.contentType, "image/png");
    // Decoding the body as PNG checks real image bytes, not just the header, at 120 by 120.
    const QImage picture = QImage::fromData(head.body, "PNG");
    EXPECT_EQ(picture.size(), QSize(120, 120));

    const struct
    {
        const char *name;
        QByteArray target;
        QByteArray contains;
    } pages[] = {
        {"a page by name", "/web/notice", "<title>通知</title>"},
        {"a page with a query", "/web/notice?id=1", "<title>通知</title>"},
        {"a page with its suffix", "/web/notice.html", "<title>通知</title>"},
        {"an exact route among the pages", "/web/page?title=abc", "<h2 style=\"margin:16px 12px\">abc</h2>"},
    };
    for (const auto &c : pages) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = request(port, "GET", c.target);
        EXPECT_EQ(reply.status, 200);
        // The content type is compared as an exact string, so spacing and case matter.
        EXPECT_EQ(reply.contentType, "text/html;charset=utf-8");
        // On failure, the first 200 bytes of the body are printed to show which page came back.
        EXPECT_TRUE(reply.body.contains(c.contains)) << reply.body.left(200).constData();
    }
}

// Only plain names inside a folder are served; nothing else is read from anywhere.
TEST(StubFolders, RefuseEverythingButPlainNames)
{
    ASSERT_TRUE(sharedStub().isRunning());
    const quint16 port = quint16(sharedStub().baseUrl().port());
    const struct
    {
        const char *name;
        QByteArray target;
    } cases[] = {
        {"missing picture", "/images/auth_999.png"},
        {"missing page", "/web/nosuch"},
        {"the folder itself", "/images/"},
        {"up and out", "/images/../web/notice.html"},
        {"up and out, escaped", "/images/%2e%2e/web/notice.html"},
        {"up and out, escaped slash", "/web/..%2fimages%2fhead_10086.png"},
        {"hidden name", "/images/.head_10086.png"},
        {"empty segment", "/images//head_10086.png"},
        {"a resource path", "/images/:/stub/images/head_10086.png"},
        {"a file of the machine", "/web/%2fetc%2fpasswd"},
        {"a name with a zero byte", "/images/head_10086.png%00.txt"},
        {"a folder as a page", "/web/images"},
    };
    // Each variant must be refused with 404, and the body must not carry the PNG file signature,
    // so no picture leaks through a refused path.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = request(port, "GET", c.target);
        EXPECT_EQ(reply.status, 404) << reply.body.left(120).constData();
        EXPECT_FALSE(reply.body.contains("\x89PNG"));
    }
}

} // namespace
