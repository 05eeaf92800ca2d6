/*
 * Handles the member's profile edits and serves uploaded avatars back. Both edit routes share
 * profileRefusal, which checks the account first and the loginTakenOver flag second. Each edit
 * stores its result by rewriting the whole load_home key through stubStoreMemberKey, so later
 * load_home answers show it. Uploaded avatars are kept as Base64 text in the state's avatars
 * object, named by count, and uploadedAvatar decodes one by the path after avatars/.
 */
#include "stubmember.h"
#include "stubservice.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <optional>

// The member's QQ binding and profile.
//
//   "/user/bind_qq"           operate_type "1" (a first binding) or "2" (a replacement) with a
//                             "qq" of 4 to 11 digits; the new record, under review, becomes
//                             load_home.bind_qq_info and the reply's data.qq_bind_info
//   "/user/update_user_info"  exactly one of "head_pic" (a picture as Base64 text), "address"
//                             (not blank) or "sex" ("男" or "女"), outside the signature; it
//                             becomes load_home.user_info's field. A picture is served back under
//                             "avatars/<n>", whose address the reply gives as
//                             data.userinfo_new.head_pic
//
// State keys a test may set: "loginTakenOver" (both answer "5000").

namespace {

// Used both to find which field was sent and, at registration, to keep these parameters out of the
// signature.
const QStringList kProfileFields{QStringLiteral("head_pic"), QStringLiteral("address"), QStringLiteral("sex")};

// A valid number is 4 to 11 ASCII digits: 12345 passes, while 123 and 12a45 fail.
bool isQQNumber(const QString &qq)
{
    if (qq.size() < 4 || qq.size() > 11)
        return false;
    return std::all_of(qq.cbegin(), qq.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Returns the response to send when the request is refused, or nullopt to carry on.
std::optional<StubResponse> profileRefusal(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    return std::nullopt;
}

StubResponse bindQQ(StubService &service, const StubRequest &request)
{
    if (auto refusal = profileRefusal(service, request))
        return *refusal;
    const QString operation = request.param(QStringLiteral("operate_type"));
    if (operation != QLatin1String("1") && operation != QLatin1String("2"))
        return StubResponse::envelope(QStringLiteral("4001"), QStringLiteral("操作类型错误"));
    const QString qq = request.param(QStringLiteral("qq"));
    if (!isQQNumber(qq))
        return StubResponse::envelope(QStringLiteral("4002"), QStringLiteral("QQ号格式不正确"));
    // A new binding starts in state "0" with a blank reason and check time. bind_time is the
    // current epoch seconds as text, matching the shape of the demo record.
    const QJsonObject record{
        {QStringLiteral("qq"), qq},
        {QStringLiteral("state"), QStringLiteral("0")},
        {QStringLiteral("reasons"), QString()},
        {QStringLiteral("bind_time"), QString::number(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("check_time"), QString()},
    };
    // Overrides replace top-level keys whole, so the entire load_home object is read, changed and
    // stored back.
    QJsonObject home = stubMember(service).value(QStringLiteral("load_home")).toObject();
    home.insert(QStringLiteral("bind_qq_info"), record);
    stubStoreMemberKey(service, QStringLiteral("load_home"), home);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("绑定成功"),
                                  QJsonObject{{QStringLiteral("qq_bind_info"), record}});
}

StubResponse updateUserInfo(StubService &service, const StubRequest &request)
{
    if (auto refusal = profileRefusal(service, request))
        return *refusal;
    // Counts which of the three fields arrived; none, two or three are all refused the same way.
    QStringList sent;
    for (const QString &field : kProfileFields) {
        if (request.params.contains(field))
            sent.append(field);
    }
    if (sent.size() != 1)
        return StubResponse::envelope(QStringLiteral("4101"), QStringLiteral("每次只能修改一项资料"));
    const QString field = sent.first();
    QString value = request.param(field);
    if (field == QLatin1String("sex") && value != QStringLiteral("男") && value != QStringLiteral("女"))
        return StubResponse::envelope(QStringLiteral("4102"), QStringLiteral("性别不正确"));
    if (field == QLatin1String("address") && value.trimmed().isEmpty())
        return StubResponse::envelope(QStringLiteral("4103"), QStringLiteral("地区不能为空"));
    if (field == QLatin1String("head_pic")) {
        // The picture must decode under strict Base64 rules and load as an image QImage can read.
        // The Base64 text is what gets kept, not the decoded bytes.
        const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || QImage::fromData(decoded.decoded).isNull())
            return StubResponse::envelope(QStringLiteral("4104"), QStringLiteral("头像图片格式不正确"));
        QJsonObject avatars = service.state().value(QStringLiteral("avatars")).toObject();
        // Names run 1, 2, 3 and so on from the number already stored, so the third upload becomes
        // avatars/3.
        const QString name = QString::number(avatars.size() + 1);
        avatars.insert(name, value);
        service.state().insert(QStringLiteral("avatars"), avatars);
        // The field is set to the served picture's absolute address, base plus avatars/3 for
        // example, and that address is what user_info and the reply carry.
        value = service.baseUrl().resolved(QUrl(QStringLiteral("avatars/") + name)).toString();
    }
    QJsonObject home = stubMember(service).value(QStringLiteral("load_home")).toObject();
    QJsonObject user = home.value(QStringLiteral("user_info")).toObject();
    user.insert(field, value);
    home.insert(QStringLiteral("user_info"), user);
    stubStoreMemberKey(service, QStringLiteral("load_home"), home);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("修改成功"),
                                  QJsonObject{{QStringLiteral("userinfo_new"), user}});
}

StubResponse uploadedAvatar(StubService &service, const StubRequest &request)
{
    // request.rest is the path left after the avatars/ prefix, which is the name given at upload.
    const QString picture = service.state().value(QStringLiteral("avatars")).toObject().value(request.rest).toString();
    if (picture.isEmpty()) {
        StubResponse missing =
            StubResponse::withContent(QByteArrayLiteral("text/plain"), QByteArrayLiteral("no such avatar"));
        missing.status = 404;
        return missing;
    }
    const QByteArray bytes = QByteArray::fromBase64(picture.toLatin1());
    // Bytes starting with FF D8 are served as JPEG, and everything else as PNG.
    const bool jpeg = bytes.startsWith("\xff\xd8");
    return StubResponse::withContent(jpeg ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png"), bytes);
}

} // namespace

TWK_STUB_ROUTES(registerProfileRoutes)
{
    service.route(QStringLiteral("/user/bind_qq"), bindQQ);
    service.route(QStringLiteral("/user/update_user_info"), updateUserInfo, true, kProfileFields);
    service.routePrefix(QStringLiteral("avatars/"), uploadedAvatar);
}
