/*
 * Builds the invitation a member shares: a 32-bit code computed from the member id and two
 * configured integers, the registration link that carries the code, the share post around both,
 * and the alert text for a failed share. invitationCode reads both settings on every call, so a
 * changed configuration affects the next code computed. invitationPost gets its link from
 * invitationLink with the same code, so the text and the link always name the same code.
 */
#include "tasks/invitationshare.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/util/stringadditions.h"
#include "platform/config.h"
#include "platform/serviceaddress.h"

#include <QUrl>

#include <algorithm>
#include <climits>

namespace {

// Parses the trimmed configured value as a 64-bit number and clamps it into 32-bit range, so
// "5000000000" gives INT_MAX. An empty or unparsable value falls back to the key's default value.
qint32 settingAsInt(const char *key)
{
    bool ok = false;
    const qlonglong value = Config::instance().value(QLatin1String(key)).trimmed().toLongLong(&ok);
    if (!ok)
        return Config::instance().defaultValue(QLatin1String(key)).toInt();
    return qint32(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
}

} // namespace

qint32 invitationCode(const QString &userId)
{
    // An id whose integer value does not fit 32 bits is clamped rather than wrapped, so any id
    // above INT_MAX gives INT_MAX.
    const qint32 id = qint32(std::clamp<qint64>(leadingInteger(userId), INT_MIN, INT_MAX));
    // Unsigned arithmetic wraps by definition; the conversion back is modular since C++20.
    const quint32 wrapped = quint32(id) * quint32(settingAsInt(Config::InviteCodeMultiplier))
                            + quint32(settingAsInt(Config::InviteCodeOffset));
    // For example, id 7, multiplier 3 and offset 100 give 121. Id 2^30 with multiplier 4 wraps to
    // 0, so the code is just the offset.
    return qint32(wrapped);
}

QString invitationLink(qint32 code)
{
    return webHostAddress(QStringLiteral("web/initReg_ios?invite_id=%1").arg(code));
}

SharePost invitationPost(qint32 code)
{
    const QString text = QStringLiteral("只要有手机会网购,每天半小时,轻松月入2000元;邀请码:%1").arg(code);
    SharePost post;
    post.text = text;
    post.defaultText = text;
    post.image = bundleImage(QStringLiteral("114")).toImage();
    post.title = QStringLiteral("无押金无风险,只要有手机随时随地赚零花钱！");
    // Strict parsing marks a link with invalid characters as invalid instead of correcting it.
    post.url = QUrl(invitationLink(code), QUrl::StrictMode);
    post.description = text;
    post.mediaType = 2;
    post.weChatTimelineTitle = text;
    return post;
}

QString shareFailureMessage(int errorCode)
{
    switch (errorCode) {
    case ShareService::QQNotInstalled:
        return QStringLiteral("您尚未安装QQ客户端，请选择其他分享方式。");
    case ShareService::WeChatNotInstalled:
        return QStringLiteral("您尚未安装微信客户端，请选择其他分享方式。");
    case ShareService::QZoneNotInstalled:
        return QStringLiteral("您尚未安装QQ空间客户端，请选择其他分享方式。");
    default:
        // Any other code, success included, gives an empty message, which means no alert.
        return QString();
    }
}
