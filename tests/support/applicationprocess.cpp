/*
 * Runs the application as a child process with its config, cache and data folders inside the
 * temporary home, offscreen rendering and the startup probe turned on, then reads its standard
 * output until it prints "exposed" or stops running. applicationSettingsFile gives the path that
 * is passed to the program as its settings file.
 */
#include "support/applicationprocess.h"

#include "support/testenvironment.h"

#include <QTemporaryDir>

bool startShownApplication(QProcess &app, const QString &program, const QTemporaryDir &home, const QUrl &base,
                           QString *failure)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWK_STARTUP_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    app.setProcessEnvironment(environment);
    app.start(program, {QStringLiteral("--api-base"), base.toString(), QStringLiteral("--web-host"), base.toString(),
                        QStringLiteral("--probe-host"), base.authority(), QStringLiteral("--settings"),
                        applicationSettingsFile(home)});
    // Allows 10 seconds for the process to start; in that case the failure text is fixed and no
    // error output is read.
    if (!app.waitForStarted(10000)) {
        if (failure)
            *failure = QStringLiteral("did not start");
        return false;
    }
    QByteArray out;
    // Output is added up across polls because readAllStandardOutput returns only the bytes that
    // are new, so the marker may arrive over several reads. The wait also ends early when the
    // process exits.
    waitUntil(
        [&] {
            out += app.readAllStandardOutput();
            return out.contains("exposed\n") || app.state() != QProcess::Running;
        },
        20000);
    // The marker is checked again because waitUntil may have timed out. Otherwise the failure
    // carries the program's error output.
    if (out.contains("exposed\n"))
        return true;
    if (failure)
        *failure = QString::fromLocal8Bit(app.readAllStandardError());
    return false;
}

QString applicationSettingsFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("twk-client.ini"));
}
