/*
 * Test process support: environment variables set before Qt starts, an environment object with the
 * application's identity and a temporary settings file, a stub service run as a child process and
 * driven over HTTP, and helpers for child test runs, waiting, screenshots and hashing. The stub is
 * a function-level static that sharedStub starts on first use and TestEnvironment's destructor
 * stops. Each control call (reset, faults, recorded requests, state, traffic) is a blocking HTTP
 * request made by rawRequest in its own event loop. saw turns the stub's traffic record into a
 * report that failing tests print.
 */
#include "support/testenvironment.h"

#include "platform/config.h"
#include "platform/settingsfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Empty until a TestEnvironment is constructed.
QString g_temporaryPath;
}

void prepareTestProcess()
{
    // Each variable is set only when the environment leaves it empty, so a value the caller gives
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // Each renderer is started on its own, not forked from Chromium's zygote as in the application
    // (at the price of loading and relocating the web engine again for each: nearly half the web
    // tests' processor time). Without its sandbox (as root), the zygote now and then stopped
    // reading its requests on a loaded machine: a fork request lay unread on its socket while the
    // browser waited for the answer, so a page that needed a new renderer (another site, or the
    // first page of a view) was answered by the server and never shown, and its view showed
    // nothing more. Chromium allows this only without its sandbox (as root the web engine loader
    // turns it off).
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The sandbox counts as off when running as root, when the disable variable is "1", or when
    // the flags carry --no-sandbox.
    const bool noSandbox =
        geteuid() == 0 || qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1" || flags.contains("--no-sandbox");
    // With the default flags set above, --no-sandbox is present, so the flags become
    // "--disable-gpu --no-sandbox --no-zygote".
    if (noSandbox && !flags.contains("--no-zygote"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --no-zygote");
}

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>())
{
    QApplication::setApplicationName(QStringLiteral("twk-client"));
    QApplication::setOrganizationName(QStringLiteral("twk"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // Test mode sends QStandardPaths to test locations, and the settings file below lives in the
    // temporary folder, so the user's own files stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    g_temporaryPath = m_dir->path();
    SettingsFile::instance().setPath(m_dir->filePath(QStringLiteral("settings/twk-client.ini")));
}

namespace {
StubServer &stubInstance()
{
    // Built on the first call; its destructor also stops the process at static destruction.
    static StubServer stub;
    return stub;
}
} // namespace

TestEnvironment::~TestEnvironment()
{
    // Stops the stub when the environment ends, ahead of static destruction.
    stubInstance().stop();
}

QString TestEnvironment::temporaryPath()
{
    return g_temporaryPath;
}

StubServer::~StubServer()
{
    stop();
}

bool StubServer::start(const QString &pathPrefix)
{
    // A running stub is left as it is and counts as started.
    if (isRunning())
        return true;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(TWK_STUB_SERVICE));
    // Port 0 leaves the choice of port to the stub; the address it ends up with is read from its
    // first output line below. The client's sign key is passed along.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sign-key"),
                          Config::instance().signKey()};
    if (!pathPrefix.isEmpty())
        arguments << QStringLiteral("--path-prefix") << pathPrefix;
    m_process->setArguments(arguments);
    // Its address comes on its output; what it reports on its error channel (a sanitizer's
    // finding) goes to the test's own, and so does an end before the test stops it, so that a
    // test whose requests are refused all at once says why.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends with the test process: a test that crashes or aborts (a sanitizer finding) would
    // otherwise leave it running, holding the error channel it shares with the test, and ctest
    // would wait for that channel to close until the test's time ran out instead of reporting
    // the failure. The signal comes when the thread that started it ends: the main thread.
    const pid_t testProcess = getpid();
    // The modifier runs in the child after the fork and before the stub's program starts.
    m_process->setChildProcessModifier([testProcess] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers the gap between the fork and prctl: a parent that ended in that gap is no longer
        // the child's parent.
        if (getppid() != testProcess) // the test ended before the signal was asked for
            _exit(1);
    });
    // Reports every end of the stub; stop() disconnects first, so a deliberate stop prints
    // nothing.
    QObject::connect(m_process.get(), &QProcess::finished, [](int code, QProcess::ExitStatus status) {
        std::fprintf(stderr, "the stub service ended: %s, exit code %d\n",
                     status == QProcess::CrashExit ? "crashed" : "exited", code);
    });
    m_process->start();
    if (!m_process->waitForStarted(10000))
        return false;
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    // Reads in 500 ms waits until a whole line has arrived or 15 s pass.
    while (!line.contains('\n') && timer.elapsed() < 15000) {
        m_process->waitForReadyRead(500);
        line += m_process->readAllStandardOutput();
    }
    // With no newline in time, indexOf gives -1 and left() keeps everything read; nothing read
    // gives an empty URL and start() returns false.
    m_baseUrl = QUrl(QString::fromUtf8(line.left(line.indexOf('\n')).trimmed()));
    return m_baseUrl.isValid() && !m_baseUrl.isEmpty();
}

void StubServer::stop()
{
    if (!m_process)
        return;
    m_process->disconnect();
    m_process->kill();
    // Up to 5 s for the killed process to end before the QProcess is destroyed.
    m_process->waitForFinished(5000);
    m_process.reset();
}

bool StubServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QUrl StubServer::url(const QString &path) const
{
    QString p = path;
    // Leading slashes are stripped so the path resolves against the base's path: with a base
    // ending in "/api/", "/__echo" becomes ".../api/__echo", while "/__echo" kept whole would
    // replace the base's path.
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return m_baseUrl.resolved(QUrl(p));
}

void StubServer::pointClientHere() const
{
    Config::instance().setOverride(QLatin1String(Config::ApiBase), m_baseUrl.toString());
    Config::instance().setOverride(QLatin1String(Config::WebHost), m_baseUrl.toString());
    // The probe host takes "host:port" with no scheme.
    Config::instance().setOverride(QLatin1String(Config::ProbeHost),
                                   QStringLiteral("%1:%2").arg(m_baseUrl.host()).arg(m_baseUrl.port()));
}

StubServer::RawReply StubServer::rawRequest(const QByteArray &method, const QString &path, const QByteArray &body,
                                            const QByteArray &contentType)
{
    // Blocks the caller: a local loop runs until the reply finishes, and the 10 s transfer timeout
    // bounds that wait.
    QNetworkAccessManager manager;
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    RawReply result;
    // A reply with no HTTP status (connection refused, timeout) reads as 0, so the callers
    // comparing against 200 return false.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    return result;
}

bool StubServer::reset()
{
    // Taken as the reset is asked for; saw() with no start time reports from here.
    m_resetUs = nowUs();
    return rawRequest("POST", QStringLiteral("__control/reset")).status == 200;
}

qint64 StubServer::nowUs()
{
    // Microseconds on the steady clock; saw() subtracts its start time from the times the stub
    // reports.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string StubServer::saw(qint64 sinceUs)
{
    if (!isRunning())
        return "the stub service is not running";
    // A negative start means "since the last reset".
    const qint64 since = sinceUs < 0 ? m_resetUs : sinceUs;
    const QJsonArray connections =
        QJsonDocument::fromJson(rawRequest("GET", QStringLiteral("__control/traffic?since=%1").arg(since)).body)
            .array();
    // An offset from the start in seconds: a time 1,234,000 µs after since prints "+1.234 s".
    const auto at = [since](const QJsonObject &object, const char *key) {
        return QStringLiteral("+%1 s").arg((object.value(QLatin1String(key)).toDouble() - double(since)) / 1e6, 0, 'f',
                                           3);
    };
    QStringList lines;
    int silent = 0;
    int partial = 0;
    int unanswered = 0;
    for (const QJsonValue &value : connections) {
        const QJsonObject connection = value.toObject();
        const QJsonArray events = connection.value(QStringLiteral("events")).toArray();
        bool control = false;
        bool read = false;
        int requests = 0;
        bool waiting = false; // a request read and not answered yet
        QStringList steps;
        for (const QJsonValue &eventValue : events) {
            const QJsonObject event = eventValue.toObject();
            const QString what = event.value(QStringLiteral("what")).toString();
            QString step = what;
            if (what == QLatin1String("request")) {
                control = control || event.value(QStringLiteral("control")).toBool();
                ++requests;
                waiting = true;
                const QString query = event.value(QStringLiteral("query")).toString();
                step = event.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
                       + event.value(QStringLiteral("path")).toString()
                       + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
            } else if (what == QLatin1String("read")) {
                read = true;
                step = QStringLiteral("read %1 bytes").arg(event.value(QStringLiteral("bytes")).toInt());
            } else if (what == QLatin1String("answered")) {
                waiting = false;
                step = QStringLiteral("answered %1 (%2 bytes)")
                           .arg(event.value(QStringLiteral("status")).toInt())
                           .arg(event.value(QStringLiteral("bytes")).toInt());
            } else if (what == QLatin1String("reset by a fault") || what.startsWith(QLatin1String("dropped at"))) {
                waiting = false; // ended as the test scripted it (a hang or a delay stays unanswered)
            }
            steps.append(step + QLatin1Char(' ') + at(event, "atUs"));
        }
        // A connection that carried a control request is left out, as these are this helper's own
        // calls.
        if (control)
            continue;
        // A connection with no request counts as partial if it read any bytes, else as silent.
        if (requests == 0)
            ++(read ? partial : silent);
        // Counts each connection once, by whether its last request is still waiting.
        if (waiting)
            ++unanswered;
        lines.append(QStringLiteral("  #%1 (port %2) accepted %3: %4")
                         .arg(connection.value(QStringLiteral("id")).toInt())
                         .arg(connection.value(QStringLiteral("port")).toInt())
                         .arg(at(connection, "acceptedUs"),
                              steps.isEmpty() ? QStringLiteral("nothing read") : steps.join(QStringLiteral("; "))));
    }
    QString summary;
    if (lines.isEmpty()) {
        summary = QStringLiteral("the stub saw nothing at all");
    } else {
        summary = QStringLiteral("the stub saw %1 connection(s): %2 never brought a request, %3 brought part of "
                                 "one, %4 request(s) never answered")
                      .arg(lines.size())
                      .arg(silent)
                      .arg(partial)
                      .arg(unanswered);
    }
    // The times' origin and how long ago it was, both in the report's first line.
    summary += QStringLiteral(" (times from %1, now +%2 s)")
                   .arg(sinceUs < 0 ? QStringLiteral("its last reset") : QStringLiteral("the wait's start"))
                   .arg((nowUs() - since) / 1e6, 0, 'f', 3);
    lines.prepend(summary);
    return lines.join(QLatin1Char('\n')).toStdString();
}

bool StubServer::setFault(const QString &path, const QJsonObject &fault)
{
    QJsonObject args = fault;
    // The path is added to the fault; clearFault sends {"clear": true} the same way.
    args.insert(QStringLiteral("path"), path);
    return rawRequest("POST", QStringLiteral("__control/fault"), QJsonDocument(args).toJson()).status == 200;
}

bool StubServer::clearFault(const QString &path)
{
    return setFault(path, {{QStringLiteral("clear"), true}});
}

bool StubServer::releaseHung()
{
    return rawRequest("POST", QStringLiteral("__control/release")).status == 200;
}

bool StubServer::answerHeld()
{
    return rawRequest("POST", QStringLiteral("__control/answer")).status == 200;
}

QJsonArray StubServer::requests(const QString &path)
{
    // The path is percent-encoded as the query value; an empty path asks for every recorded
    // request.
    const QString query =
        path.isEmpty() ? QString() : QStringLiteral("?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    return QJsonDocument::fromJson(rawRequest("GET", QStringLiteral("__control/requests") + query).body).array();
}

QJsonObject StubServer::lastRequest(const QString &path)
{
    const QJsonArray all = requests(path);
    // The most recent request, or an empty object when none was recorded or the reply was not an
    // array.
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

QJsonObject StubServer::setState(const QJsonObject &state)
{
    return QJsonDocument::fromJson(
               rawRequest("POST", QStringLiteral("__control/state"), QJsonDocument(state).toJson()).body)
        .object();
}

StubServer &sharedStub()
{
    StubServer &stub = stubInstance();
    // A failed start is not reported here; the caller sees isRunning() false, and useCleanStub
    // asserts on it.
    if (!stub.isRunning())
        stub.start();
    return stub;
}

void runChildTests(const QString &filter, const QProcessEnvironment &environment, QByteArray *printed)
{
    QProcess child;
    QProcessEnvironment childEnvironment = environment;
    // The sharding variables go, so the child runs its filter whole instead of a share of it that
    // might leave the test out.
    childEnvironment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    childEnvironment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test program, with disabled tests allowed, so a test disabled in
    // normal runs can run in its own process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    // Up to 120 s; a child still running then is killed and the test fails with its output.
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray output = child.readAll();
    if (printed)
        *printed = output;
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // "[  PASSED  ] 1 test" does not match "10 tests" or "11 tests", so the filter must select
    // exactly one test and it must pass.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

qint64 turnOfThread(qint64 task)
{
    // Task 0 means the calling thread; otherwise the given thread id of this process.
    QFile sched(task == 0 ? QStringLiteral("/proc/thread-self/sched")
                          : QStringLiteral("/proc/self/task/%1/sched").arg(task));
    if (!sched.open(QIODevice::ReadOnly))
        return -1;
    // The se.slice value from the scheduler file; -1 when the file cannot be read or has no such
    // line.
    for (const QByteArray &line : sched.readAll().split('\n')) {
        if (line.startsWith("se.slice"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

QString saveGallery(QWidget *widget, const QString &name)
{
    // The gallery folder is made on each call; the picture is saved as "<name>.png" there.
    QDir().mkpath(QStringLiteral(TWK_GALLERY_DIR));
    const QString path = QStringLiteral(TWK_GALLERY_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

QString externalMd5(const QByteArray &data)
{
    QProcess openssl;
    // With -r the output starts with the hexadecimal digest, whose 32 characters are taken; if
    // openssl does not run, the result is empty.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-r")});
    openssl.waitForStarted();
    openssl.write(data);
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QString::fromLatin1(openssl.readAllStandardOutput().left(32));
}
