#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QQSdk;
class WeChatSdk;

// The social-share package: QQ, QZone and WeChat connected at start, incoming addresses from
// those clients, and the share menu. No client of these services runs on a desktop unless the
// Launcher knows a handler for its scheme ("mqq" for QQ and QZone, "weixin" for WeChat); every
// call is recorded (PlatformRecorder, layer "ShareService").

enum class SharePlatform {
    QZone,
    QQ,
    WeChatSession,
    WeChatTimeline,
};

enum class ShareResponseState {
    Begin = 0,
    Success = 1,
    Fail = 2,
    Cancel = 3,
};

struct ShareError
{
    int code = 0;
    QString description;
};

// The content handed to the share menu.
struct SharePost
{
    QString text;
    QString defaultText;
    QImage image;
    QString title;
    QUrl url;
    QString description;
    int mediaType = 0;
    // WeChat Moments shows its own title; empty means the title above.
    QString weChatTimelineTitle;
};

class ShareService final
{
public:
    // The client is missing: the error codes the share result carries.
    static constexpr int QQNotInstalled = -24002;
    static constexpr int WeChatNotInstalled = -22003;
    static constexpr int QZoneNotInstalled = -6004;

    using ResultHandler = std::function<void(SharePlatform platform, ShareResponseState state,
                                             const QVariantMap &statusInfo, const ShareError &error, bool end)>;

    static ShareService &shared();

    void registerApp(const QString &appKey);
    void connectQZone(const QString &appKey, const QString &appSecret, QQSdk &qq);
    void connectQQ(const QString &appId, QQSdk &qq);
    void importQQClass(QQSdk &qq);
    void connectWeChat(const QString &appId, const QString &appSecret, WeChatSdk &weChat);

    // An address that one of the connected clients sent back to this application. True when it
    // belongs to a connected platform (its scheme is the WeChat app id or "tencent" with the
    // QQ app id).
    bool handleOpenURL(const QUrl &url, QObject *weChatDelegate);
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation,
                       QObject *weChatDelegate);

    // The share menu over every connected platform. The result arrives on the main thread:
    // first Begin, then Success, or Fail with the platform's "not installed" code when its
    // client is missing, or Cancel.
    void showShareMenu(const SharePost &content, ResultHandler handler);
    // The user's pick in the next menu; nullopt cancels. Without one, the first connected
    // platform is taken.
    void setNextMenuChoice(std::optional<SharePlatform> platform);

    QList<SharePlatform> connectedPlatforms() const { return m_platforms; }

private:
    ShareService() = default;
    void connectPlatform(SharePlatform platform);

    QString m_appKey;
    QString m_qqAppId;
    QString m_weChatAppId;
    QList<SharePlatform> m_platforms;
    bool m_hasNextChoice = false;
    std::optional<SharePlatform> m_nextChoice;
};

QString sharePlatformName(SharePlatform platform);
