#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

class QTemporaryDir;

// The application program as a child process: its own folders under a temporary home, the
// settings file there, pointed at a stub service, offscreen, and reporting its first window
// (TWK_STARTUP_PROBE). Starts it and waits until that window is on screen; false, with what the
// program printed to its error output, when it ended or never showed one.
bool startShownApplication(QProcess &app, const QString &program, const QTemporaryDir &home, const QUrl &base,
                           QString *failure = nullptr);

// The settings file the started program uses.
QString applicationSettingsFile(const QTemporaryDir &home);
