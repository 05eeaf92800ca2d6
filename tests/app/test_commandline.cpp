// The application program itself, started as a child process: what its command line answers
// and how it ends on a termination signal.
#include "support/applicationprocess.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

namespace {

// The child's folders under a temporary home; no display unless OFFSCREEN.
QProcessEnvironment childEnvironment(const QTemporaryDir &home, bool offscreen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Without a display the default (xcb) platform fails at once: a program that answers must
    // not need one.
    if (offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return environment;
}

struct ProgramRun
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Runs the program to its end (it has no window to wait for in these cases).
ProgramRun runProgram(const QStringList &arguments, bool offscreen)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(childEnvironment(home, offscreen));
    program.start(QStringLiteral(TWK_CLIENT_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForStarted(10000) || !program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        run.err = QStringLiteral("did not end");
        return run;
    }
    run.exitCode = program.exitCode();
    run.status = program.exitStatus();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

TEST(CommandLineTest, HelpAndVersionAnswerWithoutADisplay)
{
    for (const char *option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = runProgram({QLatin1String(option)}, false);
        ASSERT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QLatin1String("Usage: "))) << run.out.toStdString();
        for (const char *listed : {"--api-base <URL>", "http://api.twk.example/", "--screen <WxH>", "375x667",
                                   "--settings <FILE>", "--version"})
            EXPECT_TRUE(run.out.contains(QLatin1String(listed))) << listed;
        // Qt's options need the window system to be told: none is listed.
        EXPECT_FALSE(run.out.contains(QLatin1String("--help-all"))) << run.out.toStdString();
    }
    const ProgramRun version = runProgram({QStringLiteral("--version")}, false);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QLatin1String("twk-client "))) << version.out.toStdString();
}

// Every option is checked before anything needs a display: the message and exit code 2 come
// without one, whatever option is at fault (and Qt's own, which the window system takes later,
// pass).
TEST(CommandLineTest, AMalformedOptionStopsTheStartWithItsMessageWithoutADisplay)
{
    struct Case
    {
        QStringList arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"--api-base", "127.0.0.1:8080"}, "twk-client: --api-base wants an http or https address"},
        {{"--api-base", "foo"}, "twk-client: --api-base wants an http or https address"},
        {{"--api-base", "ftp://x"}, "twk-client: --api-base wants an http or https address"},
        {{"--api-base", "http://"}, "twk-client: --api-base wants an http or https address"},
        {{"--api-base", "http://exa mple.com/"}, "twk-client: --api-base wants an http or https address"},
        {{"--web-host", "foo"}, "twk-client: --web-host wants an http or https address"},
        {{"--web-host", "ftp://web.example/"}, "twk-client: --web-host wants an http or https address"},
        {{"--screen", "big"}, "twk-client: --screen wants WIDTHxHEIGHT"},
        {{"--screen", "10x10"}, "twk-client: --screen wants WIDTHxHEIGHT"},
        {{"--no-such-option"}, "twk-client: Unknown option 'no-such-option'"},
        {{"--bogus"}, "twk-client: Unknown option 'bogus'"},
        {{"--help-all"}, "twk-client: Unknown option 'help-all'"},
        {{"--api-base"}, "twk-client: Missing value after '--api-base'"},
        {{"-platform", "offscreen", "-style", "fusion", "--screen", "big"}, "twk-client: --screen wants WIDTHxHEIGHT"},
        // The X11 window system's own, with their values.
        {{"-visual", "32", "-icon", "twk.png", "-display", ":0", "--screen", "big"},
         "twk-client: --screen wants WIDTHxHEIGHT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runProgram(c.arguments, false);
        ASSERT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
}

class TerminationTest : public StubServiceTest
{};

// A session ending (SIGTERM) or Ctrl+C (SIGINT) ends the application as closing its window does:
// its going to the background is written, and it exits normally.
TEST_F(TerminationTest, ATerminationSignalEndsTheApplicationAsAWindowCloseDoes)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess app;
        QString failure;
        ASSERT_TRUE(startShownApplication(app, QStringLiteral(TWK_CLIENT_PROGRAM), home, stub().baseUrl(), &failure))
            << failure.toStdString();

        ASSERT_EQ(::kill(pid_t(app.processId()), signalNumber), 0);
        ASSERT_TRUE(app.waitForFinished(30000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
        const QSettings written(applicationSettingsFile(home), QSettings::IniFormat);
        EXPECT_TRUE(written.contains(QStringLiteral("sleepTime"))) << "the background time was not written";
    }
}

} // namespace
