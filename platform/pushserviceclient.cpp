#include "platform/pushserviceclient.h"

#include "platform/platformrecorder.h"

#include <QStringList>

namespace {

const QString kLayer = QStringLiteral("PushServiceClient");

QStringList typeNames(PushServiceClient::NotificationTypes types)
{
    QStringList names;
    if (types.testFlag(PushServiceClient::Badge))
        names.append(QStringLiteral("badge"));
    if (types.testFlag(PushServiceClient::Sound))
        names.append(QStringLiteral("sound"));
    if (types.testFlag(PushServiceClient::Alert))
        names.append(QStringLiteral("alert"));
    return names;
}

} // namespace

PushServiceClient &PushServiceClient::shared()
{
    static PushServiceClient client;
    return client;
}

void PushServiceClient::requestNotificationPermission(NotificationTypes types)
{
    PlatformRecorder::shared().record(kLayer, QStringLiteral("requestNotificationPermission"),
                                      {{QStringLiteral("types"), typeNames(types)}});
}

void PushServiceClient::startPushService(const QVariantMap &launchOptions)
{
    PlatformRecorder::shared().record(kLayer, QStringLiteral("startPushService"),
                                      {{QStringLiteral("launchOptions"), launchOptions}});
}

void PushServiceClient::submitDeviceToken(const QByteArray &deviceToken)
{
    PlatformRecorder::shared().record(kLayer, QStringLiteral("submitDeviceToken"),
                                      {{QStringLiteral("deviceToken"), deviceToken}});
}

void PushServiceClient::clearServerBadge()
{
    PlatformRecorder::shared().record(kLayer, QStringLiteral("clearServerBadge"));
}
