#pragma once

#include "account/accountshell.h"

#include <QObject>
#include <QStringList>

// Records what the member state and the login paths ask of the application shell, in order:
// "showAnOtherLoginView", "badge:N", "error:TEXT", "dismiss", "mainViewAfter:SECONDS",
// "extendOperation".
class RecordingShell final : public AccountShell
{
public:
    RecordingShell() { AccountShell::setCurrent(this); }
    ~RecordingShell() override { AccountShell::setCurrent(nullptr); }

    void showAnOtherLoginView() override { calls.append(QStringLiteral("showAnOtherLoginView")); }
    void setMessageBadge(int count) override { calls.append(QStringLiteral("badge:%1").arg(count)); }
    void showErrorWithStatus(const QString &text) override { calls.append(QStringLiteral("error:") + text); }
    void dismissStatusOverlay() override { calls.append(QStringLiteral("dismiss")); }
    void setCurrentMainViewDisplayAfter(double seconds) override
    {
        calls.append(QStringLiteral("mainViewAfter:%1").arg(seconds));
    }
    void excuteExtendOperationWhileLoginSuccess() override { calls.append(QStringLiteral("extendOperation")); }

    QStringList calls;
};

// Records the member state's notifications by name, in order.
class NotificationRecorder final : public QObject
{
public:
    NotificationRecorder();
    ~NotificationRecorder() override;

    QStringList names;
    bool waitFor(const QString &name, int timeoutMs = 15000) const;
};
