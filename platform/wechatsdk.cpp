/*
 * Keeps the last app id passed to registerApp and records each call; success means only that the
 * id was not empty.
 */
#include "platform/wechatsdk.h"

#include "platform/platformrecorder.h"

WeChatSdk &WeChatSdk::shared()
{
    static WeChatSdk sdk;
    return sdk;
}

bool WeChatSdk::registerApp(const QString &appId)
{
    m_appId = appId;
    PlatformRecorder::shared().record(QStringLiteral("WeChatSdk"), QStringLiteral("registerApp"),
                                      {{QStringLiteral("appId"), appId}});
    return !appId.isEmpty();
}
