#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

class QWidget;

// Environment every test process needs before QApplication exists: offscreen platform, and
// WebEngine flags that let its helper processes end with the test.
void prepareTestProcess();

// Per process: a temporary settings file and config folder, application names.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static QString temporaryPath();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The stub service as a separate process on a free loopback port.
class StubServer
{
public:
    StubServer() = default;
    ~StubServer();

    // With a path prefix ("/api") it serves only under that path, and baseUrl() ends with it.
    bool start(const QString &pathPrefix = QString());
    void stop();
    bool isRunning() const;
    QUrl baseUrl() const { return m_baseUrl; }
    QUrl url(const QString &path) const;

    // Points the client (API base, web host and network probe) at this stub.
    void pointClientHere() const;

    // Control interface.
    bool reset();
    bool setFault(const QString &path, const QJsonObject &fault);
    bool clearFault(const QString &path);
    // Drops every connection a "hang" fault holds open.
    bool releaseHung();
    // Sends the answers that "hold" faults keep back.
    bool answerHeld();
    QJsonArray requests(const QString &path = {});
    QJsonObject lastRequest(const QString &path);
    QJsonObject setState(const QJsonObject &state);

    // What the stub saw since its last reset (or since the given time, the monotonic clock's
    // microseconds): each connection with the requests read on it and their answers, the test's
    // own control requests left out, under a first line that says which of "a connection that
    // never brought a request", "a request never answered" or "nothing at all" there was. A wait
    // that ran out puts it in its failure message.
    std::string saw(qint64 sinceUs = -1);
    static qint64 nowUs();

    // A plain synchronous request for tests (returns status and body).
    struct RawReply
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    RawReply rawRequest(const QByteArray &method, const QString &path, const QByteArray &body = {},
                        const QByteArray &contentType = "application/json");

private:
    std::unique_ptr<QProcess> m_process;
    QUrl m_baseUrl;
    qint64 m_resetUs = 0;
};

// One stub per test process, started on first use; each test resets it as it needs.
StubServer &sharedStub();

// A thread's turn on a core in nanoseconds as Linux lists it (task: a thread of this process, 0
// for the calling one), or -1 where it does not.
qint64 turnOfThread(qint64 task = 0);

// Spins the event loop until pred is true or the time is up; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 15000);

// Runs the disabled tests that filter names in a process of their own (this program, from its
// start, in the given environment) and expects them to pass: for what only the start or the end
// of a process shows.
// output, when given, receives what the child printed.
void runChildTests(const QString &filter, const QProcessEnvironment &environment, QByteArray *output = nullptr);

// Renders a widget to TWK_GALLERY_DIR/<name>.png, so a look shows what a user sees.
QString saveGallery(QWidget *widget, const QString &name);

// Lower-case hex MD5 computed by OpenSSL's command line: independent of the code under test.
QString externalMd5(const QByteArray &data);
