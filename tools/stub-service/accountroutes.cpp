/*
 * Answers the stub's account calls. Each handler reads request parameters, checks them in a fixed
 * order, and returns either a refusal envelope from refuse or a "0000" envelope. Accounts are
 * looked up by phone or id through the stubaccounts.h helpers. sendMessage records a code with
 * stubSendSmsCode, and registerMember and findPassword check it with stubTakeSmsCode, so a test
 * sends the message before registering or recovering. registerAccountRoutes binds each handler to
 * its path.
 */
#include "stubaccounts.h"
#include "stubservice.h"

#include <QJsonObject>
#include <QRegularExpression>

// Registration, password recovery and password change. The SMS code is always the one in
// stubaccounts.h; registration and recovery take it only for the number and purpose it was
// sent to. The state key "loginTakenOver" makes the password change answer "5000".

namespace {

// Every refusal goes through here; the code literals are plain ASCII, so reading them as Latin-1
// keeps them unchanged.
StubResponse refuse(const char *code, const QString &message)
{
    return StubResponse::envelope(QString::fromLatin1(code), message);
}

bool isMobileNumber(const QString &text)
{
    // Eleven digits, the first 1 and the second 3 to 9: 13800138000 matches, 12800138000 and
    // 1380013800 do not.
    static const QRegularExpression pattern(QStringLiteral("^1[3-9][0-9]{9}$"));
    return pattern.match(text).hasMatch();
}

bool isPasswordLength(const QString &password)
{
    // Both bounds are inclusive and count QString characters: 6 and 20 pass, 5 and 21 fail.
    return password.size() >= 6 && password.size() <= 20;
}

StubResponse sendMessage(StubService &service, const StubRequest &request)
{
    const QString mobile = request.param(QStringLiteral("mobile"));
    const QString operateType = request.param(QStringLiteral("operate_type"));
    if (!isMobileNumber(mobile))
        return refuse("2001", QStringLiteral("手机号格式不正确"));
    // Checking for a number that is already registered comes before checking the purpose.
    const bool known = stubAccountWithPhone(service, mobile).has_value();
    // Because the purpose is checked last, any operate_type other than "1" or "2", including an
    // empty one, ends in the "参数不完整" refusal whether or not the number is known.
    if (operateType == QLatin1String("1") && known)
        return refuse("2004", QStringLiteral("该手机号已注册"));
    if (operateType == QLatin1String("2") && !known)
        return refuse("2002", QStringLiteral("该手机号尚未注册"));
    if (operateType != QLatin1String("1") && operateType != QLatin1String("2"))
        return refuse("2001", QStringLiteral("参数不完整"));
    // The code is stored only after every check has passed; a refused request leaves earlier codes
    // as they were.
    stubSendSmsCode(service, mobile, operateType);
    return StubResponse::envelope(QStringLiteral("0000"),
                                  QStringLiteral("验证码已发送（测试验证码：%1）").arg(kStubSmsCode));
}

StubResponse registerMember(StubService &service, const StubRequest &request)
{
    const QString phone = request.param(QStringLiteral("phone_num"));
    const QString password = request.param(QStringLiteral("password"));
    const QString qq = request.param(QStringLiteral("qq"));
    if (!isMobileNumber(phone))
        return refuse("2001", QStringLiteral("手机号格式不正确"));
    if (stubAccountWithPhone(service, phone))
        return refuse("2004", QStringLiteral("该手机号已注册"));
    // Only the length is checked: "123" is refused, "1234" or any four characters pass.
    if (qq.size() < 4)
        return refuse("2007", QStringLiteral("请填写正确的QQ号"));
    if (!isPasswordLength(password))
        return refuse("2006", QStringLiteral("密码格式为6-20位"));
    // The SMS code is checked last, so a request refused for its phone, QQ or password never
    // reaches stubTakeSmsCode.
    if (!stubTakeSmsCode(service, phone, QStringLiteral("1"), request.param(QStringLiteral("check_code"))))
        return refuse("2005", QStringLiteral("验证码错误"));
    const qint64 userId =
        stubRegisterAccount(service, {
                                         {QStringLiteral("phone"), phone},
                                         {QStringLiteral("password"), password},
                                         {QStringLiteral("qq"), qq},
                                         {QStringLiteral("invite_id"), request.param(QStringLiteral("invite_id"))},
                                         {QStringLiteral("phonemodel"), request.param(QStringLiteral("phonemodel"))},
                                     });
    // The id as a number, as the service writes it.
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("注册成功"),
                                  QJsonObject{{QStringLiteral("user_id"), userId}});
}

StubResponse findPassword(StubService &service, const StubRequest &request)
{
    const QString phone = request.param(QStringLiteral("phone_num"));
    const QString password = request.param(QStringLiteral("new_pwd"));
    // The number's format is not checked here; a number with no account is refused with 2002.
    const std::optional<QJsonObject> account = stubAccountWithPhone(service, phone);
    if (!account)
        return refuse("2002", QStringLiteral("该手机号尚未注册"));
    if (!isPasswordLength(password))
        return refuse("2006", QStringLiteral("密码格式为6-20位"));
    if (!stubTakeSmsCode(service, phone, QStringLiteral("2"), request.param(QStringLiteral("check_code"))))
        return refuse("2005", QStringLiteral("验证码错误"));
    stubSetAccountPassword(service, account->value(QStringLiteral("user_id")).toString(), password);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("密码已重置，请用新密码登录"));
}

StubResponse resetPassword(StubService &service, const StubRequest &request)
{
    const std::optional<QJsonObject> account = stubAccountWithId(service, request.param(QStringLiteral("userid")));
    if (!account)
        return refuse("2001", QStringLiteral("用户不存在"));
    // The taken-over state is checked before the old password, so while it is set even a correct
    // change is answered "5000".
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return refuse("5000", QStringLiteral("您的帐号已在其他手机登录"));
    const QString password = request.param(QStringLiteral("new_pwd"));
    // The old password is compared as plain text with the stored one, before the new password's
    // confirmation or length.
    if (request.param(QStringLiteral("old_pwd")) != account->value(QStringLiteral("password")).toString())
        return refuse("2008", QStringLiteral("旧密码错误"));
    if (password != request.param(QStringLiteral("confirm_pwd")))
        return refuse("2009", QStringLiteral("两次密码输入不一致"));
    // Length comes after the confirmation, so a too-short pair that differs is refused with 2009,
    // not 2006.
    if (!isPasswordLength(password))
        return refuse("2006", QStringLiteral("密码格式为6-20位"));
    stubSetAccountPassword(service, account->value(QStringLiteral("user_id")).toString(), password);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("密码修改成功"));
}

StubResponse agreementPage(StubService &, const StubRequest &)
{
    return StubResponse::html(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                             "<title>Tarnwick注册协议</title></head><body><h3>Tarnwick注册协议</h3>"
                                             "<p>这是测试服务的注册协议页。</p></body></html>")
                                  .toUtf8());
}

} // namespace

TWK_STUB_ROUTES(registerAccountRoutes)
{
    service.route(QStringLiteral("/message/sendMessage"), sendMessage, true);
    service.route(QStringLiteral("/userreg/register"), registerMember, true);
    service.route(QStringLiteral("/user/find_passwd"), findPassword, true);
    service.route(QStringLiteral("user/reset_passwd"), resetPassword, true);
    service.route(QStringLiteral("static/html/protocol.html"), agreementPage, false);
}
