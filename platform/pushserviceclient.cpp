/*
 * Stands in for the push service. Each method only records one call on the shared
 * PlatformRecorder, under the "PushServiceClient" layer, with the method's name as the operation
 * and its arguments as a map. Nothing leaves the process, and the order of calls can be checked
 * afterwards.
 */
#include "platform/pushserviceclient.h"

#include "platform/platformrecorder.h"

namespace {

const QString kPushServiceClientLayer = QStringLiteral("PushServiceClient");

} // namespace

PushServiceClient &PushServiceClient::shared()
{
    static PushServiceClient client;
    return client;
}

void PushServiceClient::requestNotificationPermission(UserNotificationTypes types)
{
    // The types are recorded as the names userNotificationTypeNames gives for them, not as raw
    // flag bits.
    PlatformRecorder::shared().record(kPushServiceClientLayer, QStringLiteral("requestNotificationPermission"),
                                      {{QStringLiteral("types"), userNotificationTypeNames(types)}});
}

void PushServiceClient::startPushService(const QVariantMap &launchOptions)
{
    PlatformRecorder::shared().record(kPushServiceClientLayer, QStringLiteral("startPushService"),
                                      {{QStringLiteral("launchOptions"), launchOptions}});
}

void PushServiceClient::submitDeviceToken(const QByteArray &deviceToken)
{
    PlatformRecorder::shared().record(kPushServiceClientLayer, QStringLiteral("submitDeviceToken"),
                                      {{QStringLiteral("deviceToken"), deviceToken}});
}

void PushServiceClient::clearServerBadge()
{
    PlatformRecorder::shared().record(kPushServiceClientLayer, QStringLiteral("clearServerBadge"));
}
