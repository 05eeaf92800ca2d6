/*
 * Keeps each scheduled local notification in a list while a single-shot timer waits for its fire
 * date. On firing it leaves the list, sets the badge number, shows as a tray message where a
 * system tray exists, and didReceiveLocalNotification is emitted. Registration, scheduling and
 * badge changes are recorded under layer "LocalNotifications". The delay is read from
 * Clock::current() once, at scheduling, so a clock changed later does not move it.
 */
#include "platform/localnotifications.h"

#include "platform/clock.h"
#include "platform/platformrecorder.h"
#include "platform/sharedinstance.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <limits>

namespace {

const QString kLocalNotificationsLayer = QStringLiteral("LocalNotifications");

} // namespace

// Names come in the fixed order badge, sound, alert whatever the flags; no flags give an empty
// list.
QStringList userNotificationTypeNames(UserNotificationTypes types)
{
    QStringList names;
    if (types.testFlag(UserNotificationTypeBadge))
        names.append(QStringLiteral("badge"));
    if (types.testFlag(UserNotificationTypeSound))
        names.append(QStringLiteral("sound"));
    if (types.testFlag(UserNotificationTypeAlert))
        names.append(QStringLiteral("alert"));
    return names;
}

LocalNotifications::~LocalNotifications() = default;

LocalNotifications &LocalNotifications::shared()
{
    return sharedInstance<LocalNotifications>([] { return std::make_unique<LocalNotifications>(); });
}

void LocalNotifications::setShared(std::unique_ptr<LocalNotifications> instance)
{
    replaceSharedInstance(std::move(instance));
}

// Only records the requested types; nothing here asks the desktop for permission.
void LocalNotifications::registerUserNotificationSettings(UserNotificationTypes types)
{
    PlatformRecorder::shared().record(kLocalNotificationsLayer, QStringLiteral("registerUserNotificationSettings"),
                                      {{QStringLiteral("types"), userNotificationTypeNames(types)}});
}

void LocalNotifications::scheduleLocalNotification(const LocalNotification &notification)
{
    m_scheduled.append(notification);
    PlatformRecorder::shared().record(
        kLocalNotificationsLayer, QStringLiteral("scheduleLocalNotification"),
        {{QStringLiteral("fireDate"), notification.fireDate},
         {QStringLiteral("alertBody"), notification.alertBody},
         {QStringLiteral("applicationIconBadgeNumber"), notification.applicationIconBadgeNumber},
         {QStringLiteral("userInfo"), notification.userInfo}});
    // A fire date in the past gives 0, so it fires at the next turn of the event loop; the delay
    // is capped at the largest int of milliseconds, about 24.8 days.
    const qint64 delayMs = qMax<qint64>(0, Clock::current().now().msecsTo(notification.fireDate));
    // With this as the timer's context, destroying the instance drops every pending firing.
    QTimer::singleShot(static_cast<int>(qMin<qint64>(delayMs, std::numeric_limits<int>::max())), this,
                       [this, notification] { fire(notification); });
}

void LocalNotifications::fire(const LocalNotification &notification)
{
    // Entries match on date, body and userInfo, not the badge number, so the first firing removes
    // every entry equal in those three.
    m_scheduled.removeIf([&](const LocalNotification &n) {
        return n.fireDate == notification.fireDate && n.alertBody == notification.alertBody
               && n.userInfo == notification.userInfo;
    });
    // Scheduling a notification with a badge number sets the icon badge when it fires.
    m_badgeNumber = notification.applicationIconBadgeNumber;
    present(notification);
    Q_EMIT didReceiveLocalNotification(notification);
}

void LocalNotifications::setApplicationIconBadgeNumber(int number)
{
    m_badgeNumber = number;
    PlatformRecorder::shared().record(kLocalNotificationsLayer, QStringLiteral("setApplicationIconBadgeNumber"),
                                      {{QStringLiteral("number"), number}});
}

void LocalNotifications::present(const LocalNotification &notification)
{
    // Without a system tray nothing is shown, but the signal is still emitted.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The tray icon is made once, on the first notification shown, as a child of this object.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_tray->show();
    }
    m_tray->showMessage(QApplication::applicationDisplayName(), notification.alertBody);
}
