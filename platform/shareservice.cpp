/*
 * Stands in for the social-share package. The connect calls store app ids and add platforms to an
 * ordered list without repeats, and handleOpenURL matches incoming schemes against those ids.
 * showShareMenu picks a platform (a pending choice first, else the first connected one) and judges
 * success by whether the Launcher can open that platform's client scheme. It then records the
 * attempt and reports to the handler through dispatchMain. Every entry point records a call under
 * the "ShareService" layer.
 */
#include "platform/shareservice.h"

#include "platform/dispatch.h"
#include "platform/launcher.h"
#include "platform/platformrecorder.h"
#include "platform/qqsdk.h"
#include "platform/wechatsdk.h"

namespace {

const QString kShareServiceLayer = QStringLiteral("ShareService");

// QQ and QZone share the QQ client's scheme. The result is used with "://" appended for
// Launcher::canOpenURL.
QString clientScheme(SharePlatform platform)
{
    switch (platform) {
    case SharePlatform::QZone:
    case SharePlatform::QQ:
        return QStringLiteral("mqq");
    case SharePlatform::WeChatSession:
    case SharePlatform::WeChatTimeline:
        return QStringLiteral("weixin");
    }
    return {};
}

// Gives the error code that a Fail result carries when the chosen platform's client is missing.
// WeChat Session and Timeline share one code.
int notInstalledCode(SharePlatform platform)
{
    switch (platform) {
    case SharePlatform::QZone:
        return ShareService::QZoneNotInstalled;
    case SharePlatform::QQ:
        return ShareService::QQNotInstalled;
    case SharePlatform::WeChatSession:
    case SharePlatform::WeChatTimeline:
        return ShareService::WeChatNotInstalled;
    }
    return 0;
}

} // namespace

QString sharePlatformName(SharePlatform platform)
{
    switch (platform) {
    case SharePlatform::QZone:
        return QStringLiteral("qzone");
    case SharePlatform::QQ:
        return QStringLiteral("qq");
    case SharePlatform::WeChatSession:
        return QStringLiteral("wechatSession");
    case SharePlatform::WeChatTimeline:
        return QStringLiteral("wechatTimeline");
    }
    return {};
}

ShareService &ShareService::shared()
{
    static ShareService service;
    return service;
}

void ShareService::connectPlatform(SharePlatform platform)
{
    // Keeps the list free of repeats, so connecting WeChat twice still leaves one entry each, in
    // first-connected order.
    if (!m_platforms.contains(platform))
        m_platforms.append(platform);
}

void ShareService::registerApp(const QString &appKey)
{
    m_appKey = appKey;
    // The key is named as a secret argument for the recorder.
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("registerApp"),
                                      {{QStringLiteral("appKey"), appKey}}, {QStringLiteral("appKey")});
}

void ShareService::connectQZone(const QString &appKey, const QString &appSecret, QQSdk &)
{
    // The QZone key becomes the QQ app id, so handleOpenURL then accepts "tencent" followed by it.
    // A later connectQQ overwrites it.
    m_qqAppId = appKey;
    connectPlatform(SharePlatform::QZone);
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("connectQZone"),
                                      {{QStringLiteral("appKey"), appKey}, {QStringLiteral("appSecret"), appSecret}},
                                      {QStringLiteral("appSecret")});
}

void ShareService::connectQQ(const QString &appId, QQSdk &qq)
{
    m_qqAppId = appId;
    connectPlatform(SharePlatform::QQ);
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("connectQQ"),
                                      {{QStringLiteral("appId"), appId}});
    // The QQ SDK's authorisation class, handed over here, is what registers the app with QQ.
    qq.registerApp(appId);
}

void ShareService::importQQClass(QQSdk &)
{
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("importQQClass"));
}

void ShareService::connectWeChat(const QString &appId, const QString &appSecret, WeChatSdk &)
{
    m_weChatAppId = appId;
    connectPlatform(SharePlatform::WeChatSession);
    // Both WeChat targets join the list, Session before Timeline.
    connectPlatform(SharePlatform::WeChatTimeline);
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("connectWeChat"),
                                      {{QStringLiteral("appId"), appId}, {QStringLiteral("appSecret"), appSecret}},
                                      {QStringLiteral("appSecret")});
}

bool ShareService::handleOpenURL(const QUrl &url, QObject *weChatDelegate)
{
    return handleOpenURL(url, QString(), QVariant(), weChatDelegate);
}

bool ShareService::handleOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation,
                                 QObject *weChatDelegate)
{
    Q_UNUSED(annotation)
    Q_UNUSED(weChatDelegate) // no WeChat client answers on a desktop, so it is never called back
    const QString scheme = url.scheme().toLower();
    const bool handled = (!m_weChatAppId.isEmpty() && scheme == m_weChatAppId.toLower())
                         || (!m_qqAppId.isEmpty() && scheme == QStringLiteral("tencent") + m_qqAppId);
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("handleOpenURL"),
                                      {{QStringLiteral("url"), url},
                                       {QStringLiteral("sourceApplication"), sourceApplication},
                                       {QStringLiteral("handled"), handled}});
    return handled;
}

void ShareService::setNextMenuChoice(std::optional<SharePlatform> platform)
{
    m_hasNextChoice = true;
    m_nextChoice = platform;
}

void ShareService::showShareMenu(const SharePost &content, ResultHandler handler)
{
    std::optional<SharePlatform> choice;
    // A pending choice is used once and then cleared, so the following menu falls back to the
    // first connected platform. A pending nullopt leaves choice empty and so cancels.
    if (m_hasNextChoice) {
        choice = m_nextChoice;
        m_hasNextChoice = false;
        m_nextChoice.reset();
    } else if (!m_platforms.isEmpty()) {
        choice = m_platforms.first();
    }

    // With no choice (nothing connected and nothing pending), the state stays Cancel and the error
    // stays empty.
    ShareResponseState state = ShareResponseState::Cancel;
    ShareError error;
    if (choice) {
        if (Launcher::shared().canOpenURL(clientScheme(*choice) + QStringLiteral("://"))) {
            state = ShareResponseState::Success;
        } else {
            state = ShareResponseState::Fail;
            error.code = notInstalledCode(*choice);
            error.description = QStringLiteral("client not installed");
        }
    }
    // The handler always gets a platform: the choice, else the first connected one, else QQ.
    const SharePlatform platform = choice.value_or(m_platforms.isEmpty() ? SharePlatform::QQ : m_platforms.first());
    PlatformRecorder::shared().record(kShareServiceLayer, QStringLiteral("showShareMenu"),
                                      {{QStringLiteral("title"), content.title},
                                       {QStringLiteral("text"), content.text},
                                       {QStringLiteral("url"), content.url},
                                       {QStringLiteral("mediaType"), content.mediaType},
                                       {QStringLiteral("platform"), choice ? sharePlatformName(*choice) : QString()},
                                       {QStringLiteral("state"), static_cast<int>(state)}});
    if (!handler)
        return;
    // The results are captured by value, so the handler can run after this call returns. Cancel
    // sends only the final call. Success and Fail send Begin with end false first, then the final
    // state with end true.
    dispatchMain([handler, platform, state, error] {
        if (state != ShareResponseState::Cancel)
            handler(platform, ShareResponseState::Begin, {}, {}, false);
        handler(platform, state, {}, error, true);
    });
}
