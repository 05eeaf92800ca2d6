/*
 * Builds the demo member's full data and layers test overrides on top. stubDemoMember returns a
 * fresh object on each call, with picture and page addresses resolved against the service's base
 * address and one task timestamped from the current time. stubMember applies the state's member
 * object key by key, and stubStoreMemberKey is how handlers change one such key.
 * stubIsMemberRequest gates member routes on the request's userid.
 */
#include "stubmember.h"

#include "stubaccounts.h"
#include "stubservice.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

QString address(const StubService &service, const QString &path)
{
    // Relative paths resolve against the base address, so the addresses follow whatever port the
    // service was given.
    return service.baseUrl().resolved(QUrl(path)).toString();
}

} // namespace

QJsonObject stubDemoMember(const StubService &service)
{
    // The same id appears in the avatar's name head_10086.png and in the auth key.
    const QString userId = QStringLiteral("10086");
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    // Three accounts in states "1", "0" and "2". 301 has full details and pictures, 302 only a
    // bind time, and 303 refusal reasons joined by a semicolon plus its pictures.
    const QJsonArray taobaoAccounts{
        QJsonObject{
            {"id", "301"},
            {"taobao_account", QStringLiteral("演示买家一号")},
            {"state", "1"},
            {"use_flag", "1"},
            {"can_recevice_num", "5"},
            {"address", QStringLiteral("浙江省杭州市西湖区")},
            {"auth_pic", address(service, "images/auth_301.png")},
            {"lev_pic", address(service, "images/lev_301.png")},
            {"bind_time", "1700000000"},
            {"check_time", "1700003600"},
            {"city", QStringLiteral("杭州")},
            {"last_received_time", "1700090000"},
            {"phone_num", "13800138000"},
            {"realname", QStringLiteral("张三")},
            {"reasons", ""},
        },
        QJsonObject{
            {"id", "302"},
            {"taobao_account", QStringLiteral("演示买家二号")},
            {"state", "0"},
            {"use_flag", "1"},
            {"can_recevice_num", "3"},
            {"bind_time", "1700100000"},
        },
        QJsonObject{
            {"id", "303"},
            {"taobao_account", QStringLiteral("演示买家三号")},
            {"state", "2"},
            {"use_flag", "0"},
            {"can_recevice_num", "0"},
            {"reasons", QStringLiteral("截图不清晰;信誉等级不符")},
            {"auth_pic", address(service, "images/auth_303.png")},
            {"lev_pic", address(service, "images/lev_303.png")},
        },
    };

    // Amounts, counts and times are all strings. bindQQ and updateUserInfo replace bind_qq_info
    // and user_info inside this object.
    const QJsonObject home{
        {"balance", "128.50"},
        {"account_data",
         QJsonObject{
             {"cur_day_income", "3.50"},
             {"cur_day_invite", "1.00"},
             {"cur_day_reward", "0.50"},
             {"cur_month_income", "56.80"},
             {"cur_month_invite", "12.00"},
             {"cur_month_reward", "6.40"},
         }},
        {"bind_taobao_flag", "1"},
        {"can_bind_num", "2"},
        {"can_receive_num", "5"},
        {"bind_taobao_data", taobaoAccounts},
        {"alipay_data",
         QJsonObject{
             {"alipay_account", "demo@alipay.example"},
             {"bind_time", "1700000000"},
             {"check_time", "1700003600"},
             {"realname", QStringLiteral("张三")},
             {"reasons", ""},
             {"state", "1"},
         }},
        {"idcard_data",
         QJsonObject{
             {"bind_time", "1700000000"},
             {"check_time", "1700003600"},
             {"idc_pic1", address(service, "images/idc_1.png")},
             {"idc_pic2", address(service, "images/idc_2.png")},
             {"idcard_num", "330106199001011234"},
             {"realname", QStringLiteral("张三")},
             {"reasons", ""},
             {"state", "1"},
         }},
        {"bind_qq_info",
         QJsonObject{
             {"bind_time", "1700000000"},
             {"check_time", "1700003600"},
             {"qq", "12345678"},
             {"reasons", ""},
             {"state", "1"},
         }},
        {"bind_bank_info",
         QJsonObject{
             {"id", "501"},
             {"bank_id", "102"},
             {"bank_name", QStringLiteral("中国工商银行")},
             {"bank_num", "102"},
             {"bind_time", "1700000000"},
             {"card_id", "6222020200112233445"},
             {"check_time", "1700003600"},
             {"city", QStringLiteral("杭州")},
             {"kid_bank_name", QStringLiteral("中国工商银行杭州西湖支行")},
             {"province", QStringLiteral("浙江")},
             {"realname", QStringLiteral("张三")},
             {"state", "1"},
             {"reasons", ""},
             {"county", QStringLiteral("西湖区")},
         }},
        {"user_info",
         QJsonObject{
             {"head_pic", address(service, "images/head_10086.png")},
             {"sex", QStringLiteral("男")},
             {"address", QStringLiteral("浙江省 杭州市")},
         }},
    };

    // The one task's create_time is set ten minutes before now, recomputed on every call, so it
    // moves with the clock.
    const QJsonObject tasks{
        {"is_doing_task_count", "1"},
        {"is_doing_task_money", "12.34"},
        {"is_checking_count", "2"},
        {"is_checking_money", "20.00"},
        {"is_pay_count", "3"},
        {"is_pay_money", "30.50"},
        {"wait_check_url", address(service, "web/wait_check")},
        {"wait_pay_url", address(service, "web/wait_pay")},
        {"no_pass_url", address(service, "web/no_pass")},
        {"no_pass_count", "1"},
        {"no_pass_money", "5.00"},
        {"height", "120"},
        {"do_task_time", "2"},
        {"punish_money", "0.5"},
        {"pre_check_time", "2"},
        {"pre_pay_time", "3"},
        {"task_manage_info", QJsonArray{QJsonObject{
                                 {"task_id", "9001"},
                                 {"money", "12.34"},
                                 {"order_id", "7001"},
                                 {"taobao_account", QStringLiteral("演示买家一号")},
                                 {"taobao_bind_id", "301"},
                                 {"user_price", "12.34"},
                                 {"userid", userId},
                                 {"task_classify", "1"},
                                 {"task_type", "2"},
                                 {"state", "0"},
                                 {"create_time", QString::number(now - 600)},
                             }}},
    };

    // Overrides replace these top-level keys whole: storing load_home replaces the entire home
    // object.
    return {
        {"user_id", userId},
        {"phone", "13800138000"},
        {"password", "demo1234"},
        {"load_home", home},
        {"task_manage", tasks},
        {"isnoread_num", "3"},
        {"auth_key", "TWKAuth-10086-7f3a9c"},
    };
}

QJsonObject stubMember(StubService &service)
{
    // The member is rebuilt from the demo on every call. An override key the demo lacks is added
    // as well.
    QJsonObject member = stubDemoMember(service);
    const QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        member.insert(it.key(), it.value());
    return member;
}

bool stubIsMemberRequest(StubService &service, const StubRequest &request, StubResponse *refusal)
{
    // Any known account passes, a registered one as well as the demo member.
    if (stubAccountWithId(service, request.param(QStringLiteral("userid"))))
        return true;
    // refusal may be null when the caller only needs the answer.
    if (refusal)
        *refusal = StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("用户不存在"));
    return false;
}

void stubStoreMemberKey(StubService &service, const QString &key, const QJsonValue &value)
{
    // Only this key changes; other overrides, such as a password set by stubSetAccountPassword,
    // stay as they are.
    QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
    overrides.insert(key, value);
    service.state().insert(QStringLiteral("member"), overrides);
}
