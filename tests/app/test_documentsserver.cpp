/*
 * These tests run DocumentsServer on a temporary folder and check it over raw HTTP sent on a
 * socket. They check which paths get a file and which get 404, including symbolic links, encoded
 * dots and slashes and methods other than GET and HEAD. A second test checks that starting again
 * replaces the listener, that a taken port is refused and that stop ends all answers.
 */
#include "app/documentsserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are created first, since "sub/page.html" needs "sub".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here returns from this helper only, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Sends the request line exactly as given (a client library would tidy "..").
QByteArray rawRequest(quint16 port, const QByteArray &method, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return {};
    // With "Connection: close", the server may end the connection after answering, which also ends
    // the wait below.
    socket.write(method + ' ' + target
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    // The answer is complete once its head and the body that Content-Length announces are in.
    QByteArray answer;
    const auto complete = [&] {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QByteArray head = answer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:"; for "content-length: 11\r" the part after it
        // trims to 11. With no such header the body counts as 0 bytes long.
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        return answer.size() >= headEnd + 4 + length;
    };
    // After 10 seconds, whatever has arrived is returned, complete or not.
    waitUntil(
        [&] {
            answer += socket.readAll();
            return complete() || socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    return answer;
}

int statusOf(const QByteArray &answer)
{
    // In "HTTP/1.1 200 OK" the status sits at bytes 9 to 11. An empty answer gives 0, which the
    // stopped-server check relies on.
    return answer.mid(9, 3).toInt();
}

TEST(DocumentsServerTest, ServesFilesInsideTheFolderAndNothingElse)
{
    QTemporaryDir outside;
    writeFile(outside.filePath("secret.txt"), "outside secret");
    QTemporaryDir documents;
    writeFile(documents.filePath("hello.txt"), "hello 你好");
    writeFile(documents.filePath("sub/page.html"), "<p>page</p>");
    // One link points outside the folder and one points to a file inside it: only the inside one
    // may be served.
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), documents.filePath("link-out.txt")));
    ASSERT_TRUE(QFile::link(documents.filePath("hello.txt"), documents.filePath("sub/link-in.txt")));

    DocumentsServer server(documents.path());
    // Port 0 lets the system pick a free port, which listeningPort then reports.
    ASSERT_TRUE(server.start(0)) << server.errorString().toStdString();
    const quint16 port = server.listeningPort();

    struct Case
    {
        const char *method;
        const char *target;
        int status;
        const char *body;
    };
    const Case cases[] = {
        {"GET", "/hello.txt", 200, "hello 你好"},
        {"GET", "/sub/page.html", 200, "<p>page</p>"},
        {"GET", "/sub/link-in.txt", 200, "hello 你好"},
        {"HEAD", "/hello.txt", 200, nullptr},
        {"GET", "/nothing.txt", 404, nullptr},
        {"GET", "/", 404, nullptr},
        {"GET", "/sub", 404, nullptr},
        {"GET", "/link-out.txt", 404, nullptr},
        {"GET", "/../secret.txt", 404, nullptr},
        {"GET", "/sub/../../secret.txt", 404, nullptr},
        {"GET", "/%2e%2e/secret.txt", 404, nullptr},
        {"GET", "/sub%2f..%2f..%2fsecret.txt", 404, nullptr},
        {"GET", "/..%5csecret.txt", 404, nullptr},
        {"GET", "/hello.txt%00.png", 404, nullptr},
        {"POST", "/hello.txt", 405, nullptr},
        {"DELETE", "/hello.txt", 405, nullptr},
        {"PUT", "/new.txt", 405, nullptr},
    };
    for (const Case &c : cases) {
        const QByteArray answer = rawRequest(port, c.method, c.target);
        EXPECT_EQ(statusOf(answer), c.status) << c.method << " " << c.target << "\n" << answer.constData();
        if (c.body) {
            EXPECT_TRUE(answer.endsWith(QByteArray(c.body))) << c.target;
        }
        // No answer may contain the outside file's text, whatever its status.
        EXPECT_FALSE(answer.contains("outside secret")) << c.target;
    }
    EXPECT_FALSE(QFile::exists(documents.filePath("new.txt")));
}

TEST(DocumentsServerTest, StartingAgainReplacesTheRunningServerAndABusyPortIsReported)
{
    QTemporaryDir documents;
    writeFile(documents.filePath("a.txt"), "a");
    DocumentsServer first(documents.path());
    ASSERT_TRUE(first.start(0));
    const quint16 busy = first.listeningPort();
    // Starting again on the same object still gives a working port.
    ASSERT_TRUE(first.start(0));
    EXPECT_NE(first.listeningPort(), 0);
    EXPECT_EQ(statusOf(rawRequest(first.listeningPort(), "GET", "/a.txt")), 200);

    DocumentsServer second(documents.path());
    const quint16 taken = first.listeningPort();
    // A second server can't take the first one's port; it stays stopped and reports why.
    EXPECT_FALSE(second.start(taken));
    EXPECT_FALSE(second.isRunning());
    EXPECT_FALSE(second.errorString().isEmpty());
    Q_UNUSED(busy)

    first.stop();
    EXPECT_FALSE(first.isRunning());
    // Once stopped, the connection fails, so the answer is empty and its status reads as 0.
    EXPECT_EQ(statusOf(rawRequest(taken, "GET", "/a.txt")), 0) << "nothing answers once stopped";
}

} // namespace
