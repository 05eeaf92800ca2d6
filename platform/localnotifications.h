#pragma once

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>

class QSystemTrayIcon;

// What the application may do to get the user's attention: the icon badge, a sound, an alert.
enum UserNotificationType {
    UserNotificationTypeBadge = 0x1,
    UserNotificationTypeSound = 0x2,
    UserNotificationTypeAlert = 0x4,
};
Q_DECLARE_FLAGS(UserNotificationTypes, UserNotificationType)
Q_DECLARE_OPERATORS_FOR_FLAGS(UserNotificationTypes)
QStringList userNotificationTypeNames(UserNotificationTypes types);

struct LocalNotification
{
    QDateTime fireDate;
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    int repeatInterval = 0; // 0: no repeat
    QString soundName;
    QString alertBody;
    int applicationIconBadgeNumber = 0;
    QVariantMap userInfo;

    static QString defaultSoundName() { return QStringLiteral("default"); }
};

// Local notifications and the application icon's badge number. A notification fires at its
// date (measured on the Clock): it is shown as a tray message where the desktop has a tray, and
// didReceiveLocalNotification reaches the application. Every call is recorded
// (PlatformRecorder, layer "LocalNotifications").
class LocalNotifications : public QObject
{
    Q_OBJECT

public:
    LocalNotifications() = default;
    ~LocalNotifications() override;

    static LocalNotifications &shared();
    // Replaces the shared instance (tests install a RecordingLocalNotifications).
    static void setShared(std::unique_ptr<LocalNotifications> instance);

    // Asks the user for the kinds of notification the application will use.
    void registerUserNotificationSettings(UserNotificationTypes types);
    void scheduleLocalNotification(const LocalNotification &notification);
    QList<LocalNotification> scheduledLocalNotifications() const { return m_scheduled; }

    int applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(int number);

Q_SIGNALS:
    void didReceiveLocalNotification(const LocalNotification &notification);

protected:
    // Shows a fired notification to the user: a tray message where the desktop has a tray.
    virtual void present(const LocalNotification &notification);

private:
    void fire(const LocalNotification &notification);

    QPointer<QSystemTrayIcon> m_tray;

    QList<LocalNotification> m_scheduled;
    int m_badgeNumber = 0;
};

// Fires like the real one but shows nothing.
class RecordingLocalNotifications final : public LocalNotifications
{
    Q_OBJECT

public:
    RecordingLocalNotifications() = default;

protected:
    void present(const LocalNotification &) override {}
};
