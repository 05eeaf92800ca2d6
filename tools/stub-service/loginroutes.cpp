#include "stubservice.h"

#include <QJsonObject>

// Login and the single-device check.
//
// Accounts: the demo member (the README names it) and any that a test or a later route puts
// under the state key "accounts": {"<phone>": {"password": "...", "user_id": "..."}}.
// The state key "loginTakenOver" (true, or a list of member ids) makes the single-device check
// answer "5000", as when the account was logged in on another phone.

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("twk123456");
const QString kDemoUserId = QStringLiteral("10086");

QJsonObject accountFor(StubService &service, const QString &phone)
{
    const QJsonObject accounts = service.state().value(QStringLiteral("accounts")).toObject();
    if (accounts.contains(phone))
        return accounts.value(phone).toObject();
    if (phone == kDemoPhone)
        return {{QStringLiteral("password"), kDemoPassword}, {QStringLiteral("user_id"), kDemoUserId}};
    return {};
}

bool knownMember(StubService &service, const QString &userId)
{
    if (userId == kDemoUserId)
        return true;
    const QJsonObject accounts = service.state().value(QStringLiteral("accounts")).toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("user_id")).toVariant().toString() == userId)
            return true;
    }
    return false;
}

bool takenOver(StubService &service, const QString &userId)
{
    const QJsonValue value = service.state().value(QStringLiteral("loginTakenOver"));
    if (value.isBool())
        return value.toBool();
    const QJsonArray ids = value.toArray();
    for (const QJsonValue &id : ids) {
        if (id.toVariant().toString() == userId)
            return true;
    }
    return false;
}

StubResponse login(StubService &service, const StubRequest &request)
{
    const QString phone = request.param(QStringLiteral("phone_num"));
    const QString password = request.param(QStringLiteral("password"));
    if (phone.isEmpty() || password.isEmpty())
        return StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("手机号和密码不能为空"));
    const QJsonObject account = accountFor(service, phone);
    if (account.isEmpty())
        return StubResponse::envelope(QStringLiteral("2002"), QStringLiteral("该手机号尚未注册"));
    if (account.value(QStringLiteral("password")).toString() != password)
        return StubResponse::envelope(QStringLiteral("2003"), QStringLiteral("手机号或密码错误"));
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("登录成功"),
                                  QJsonObject{{QStringLiteral("user_id"), account.value(QStringLiteral("user_id"))}});
}

StubResponse checkLoginLog(StubService &service, const StubRequest &request)
{
    const QString userId = request.param(QStringLiteral("userid"));
    if (userId.isEmpty() || request.param(QStringLiteral("phone_id")).isEmpty())
        return StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("参数不完整"));
    if (!knownMember(service, userId))
        return StubResponse::envelope(QStringLiteral("2004"), QStringLiteral("用户不存在"));
    if (takenOver(service, userId))
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    return StubResponse::envelope(QStringLiteral("0000"), QString());
}

} // namespace

TWK_STUB_ROUTES(registerLoginRoutes)
{
    service.route(QStringLiteral("userreg/login"), login, true);
    service.route(QStringLiteral("/userreg/check_login_log"), checkLoginLog, true);
}
