#include "stubaccounts.h"
#include "stubmember.h"
#include "stubservice.h"

#include <QJsonObject>

// Login and the single-device check, for the stub's member (stubmember.h: its "phone",
// "password" and "user_id") and the members registered on the stub (stubaccounts.h). The state
// key "loginTakenOver" set to true makes the single-device check answer "5000", as when the
// account was logged in on another phone.

namespace {

StubResponse login(StubService &service, const StubRequest &request)
{
    const QString phone = request.param(QStringLiteral("phone_num"));
    const QString password = request.param(QStringLiteral("password"));
    if (phone.isEmpty() || password.isEmpty())
        return StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("手机号和密码不能为空"));
    const std::optional<QJsonObject> found = stubAccountWithPhone(service, phone);
    if (!found)
        return StubResponse::envelope(QStringLiteral("2002"), QStringLiteral("该手机号尚未注册"));
    const QJsonObject &member = *found;
    if (password != member.value(QStringLiteral("password")).toString())
        return StubResponse::envelope(QStringLiteral("2003"), QStringLiteral("手机号或密码错误"));
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("登录成功"),
                                  QJsonObject{{QStringLiteral("user_id"), member.value(QStringLiteral("user_id"))}});
}

StubResponse checkLoginLog(StubService &service, const StubRequest &request)
{
    if (request.param(QStringLiteral("userid")).isEmpty() || request.param(QStringLiteral("phone_id")).isEmpty())
        return StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("参数不完整"));
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    return StubResponse::envelope(QStringLiteral("0000"), QString());
}

} // namespace

TWK_STUB_ROUTES(registerLoginRoutes)
{
    service.route(QStringLiteral("userreg/login"), login, true);
    service.route(QStringLiteral("/userreg/check_login_log"), checkLoginLog, true);
}
