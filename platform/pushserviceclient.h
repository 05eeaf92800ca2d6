#pragma once

#include "platform/localnotifications.h"

#include <QByteArray>
#include <QVariantMap>

// The push-notification service's client. No push service reaches a desktop, so the client
// records what the application asked of it (PlatformRecorder, layer "PushServiceClient").
class PushServiceClient final
{
public:
    static PushServiceClient &shared();

    void requestNotificationPermission(UserNotificationTypes types);
    void startPushService(const QVariantMap &launchOptions);
    void submitDeviceToken(const QByteArray &deviceToken);
    // Resets the badge that the push service keeps for this device.
    void clearServerBadge();

private:
    PushServiceClient() = default;
};
