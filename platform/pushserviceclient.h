#pragma once

#include <QByteArray>
#include <QFlags>
#include <QVariantMap>

// The push-notification service's client. No push service reaches a desktop, so the client
// records what the application asked of it (PlatformRecorder, layer "PushServiceClient").
class PushServiceClient final
{
public:
    enum NotificationType {
        Badge = 0x1,
        Sound = 0x2,
        Alert = 0x4,
    };
    Q_DECLARE_FLAGS(NotificationTypes, NotificationType)

    static PushServiceClient &shared();

    void requestNotificationPermission(NotificationTypes types);
    void startPushService(const QVariantMap &launchOptions);
    void submitDeviceToken(const QByteArray &deviceToken);
    // Resets the badge that the push service keeps for this device.
    void clearServerBadge();

private:
    PushServiceClient() = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PushServiceClient::NotificationTypes)
