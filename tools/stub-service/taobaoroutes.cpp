/*
 * Answers "/user/bind_taobao" for one member. bindTaobao first runs the shared member check and
 * the login-takeover check, then dispatches on operate_type to bindAccount or deleteAccount. Each
 * handler reads load_home from stubMember, edits a copy of its accounts array and counters, and
 * writes the whole object back through storeMemberKey into the service state's "member" object.
 * Each reply carries accountsData built from the edited copy.
 */
#include "stubmember.h"
#include "stubservice.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

// The member's Taobao buyer accounts: "/user/bind_taobao" binds one (operate_type "1", with
// "taobao_account" and "lev_pic", the screenshot as Base64 text) or deletes a rejected one
// (operate_type "3", with "taobao_id"); those keys travel outside the signature, and each type
// must carry its own and no other. Both write into load_home.bind_taobao_data of the member, so
// the next "user/load_home" shows the change; a delete also drops the account's task in progress
// from task_manage.
//
// State keys a test may set: "taobaoReview" ({state, use_flag, reasons}: the review a new account
// starts in; under review and allowed to take tasks when unset) and "loginTakenOver" ("5000").

namespace {

const QString kBindKey = QStringLiteral("bind_taobao_data");

// Reads the "member" object from the service state; it is empty when unset, so a writer starts
// from whatever a test already put there.
QJsonObject memberOverrides(StubService &service)
{
    return service.state().value(QStringLiteral("member")).toObject();
}

// Re-reads the overrides on every call, so two writes in a row (load_home, then task_manage in
// deleteAccount) keep each other; only the named key is replaced.
void storeMemberKey(StubService &service, const QString &key, const QJsonObject &value)
{
    QJsonObject overrides = memberOverrides(service);
    overrides.insert(key, value);
    service.state().insert(QStringLiteral("member"), overrides);
}

// Reads a count stored as text or as a number the same way: "2" and 2 both give 2, and a missing
// value or non-numeric text gives 0.
int intOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt() : value.toInt();
}

// The reply's data: the flag only while one more account may be bound, and the whole list.
QJsonObject accountsData(const QJsonObject &home)
{
    QJsonObject data{{QStringLiteral("taobao_bind_info"), home.value(kBindKey).toArray()}};
    if (intOf(home.value(QStringLiteral("bind_taobao_flag"))) != 0)
        data.insert(QStringLiteral("flag"), 1);
    return data;
}

// True only when each of the three unsigned keys is present exactly when own names it. A bind that
// also carries taobao_id, or lacks lev_pic, fails.
bool carriesOnly(const StubRequest &request, const QStringList &own)
{
    static const QStringList unsignedKeys{QStringLiteral("taobao_account"), QStringLiteral("lev_pic"),
                                          QStringLiteral("taobao_id")};
    for (const QString &key : unsignedKeys) {
        if (request.params.contains(key) != own.contains(key))
            return false;
    }
    return true;
}

// Decoding is strict: any character outside Base64 fails, as does empty output, and the bytes must
// then load as an image in a format QImage can read.
bool isPicture(const QString &base64)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    return decoded && !decoded.decoded.isEmpty() && image.loadFromData(decoded.decoded);
}

// Ids continue above the highest seen, never below 301. No accounts gives "301"; ids "305" and
// "302" give "306". If the highest account was deleted, its id can come back.
QString nextAccountId(const QJsonArray &accounts)
{
    int highest = 300;
    for (const QJsonValue &account : accounts)
        highest = std::max(highest, intOf(account.toObject().value(QStringLiteral("id"))));
    return QString::number(highest + 1);
}

StubResponse bindAccount(StubService &service, const StubRequest &request)
{
    // The checks run in this order, so a request with a wrong key set and an empty name answers
    // 3101, not 3102.
    if (!carriesOnly(request, {QStringLiteral("taobao_account"), QStringLiteral("lev_pic")}))
        return StubResponse::envelope(QStringLiteral("3101"), QStringLiteral("参数错误"));
    const QString name = request.param(QStringLiteral("taobao_account")).trimmed();
    if (name.isEmpty())
        return StubResponse::envelope(QStringLiteral("3102"), QStringLiteral("淘宝账号不能为空"));
    if (!isPicture(request.param(QStringLiteral("lev_pic"))))
        return StubResponse::envelope(QStringLiteral("3103"), QStringLiteral("截图无法识别，请重新上传"));

    QJsonObject home = stubMember(service).value(QStringLiteral("load_home")).toObject();
    QJsonArray accounts = home.value(kBindKey).toArray();
    // Matches the trimmed name exactly against each stored name, so "abc" and "ABC" count as
    // different accounts.
    for (const QJsonValue &account : accounts) {
        if (account.toObject().value(QStringLiteral("taobao_account")).toString() == name)
            return StubResponse::envelope(QStringLiteral("3104"), QStringLiteral("该淘宝账号已绑定"));
    }
    int canBind = intOf(home.value(QStringLiteral("can_bind_num")));
    // Both the count and the flag must allow a bind. With can_bind_num "1" a bind succeeds and
    // leaves "0" with flag "0", so the next bind answers 3105.
    if (canBind <= 0 || intOf(home.value(QStringLiteral("bind_taobao_flag"))) == 0)
        return StubResponse::envelope(QStringLiteral("3105"), QStringLiteral("绑定的淘宝账号已达上限"));

    // The review fields are read as strings; a number set by a test falls back to the defaults
    // "0", "1" and empty.
    const QJsonObject review = service.state().value(QStringLiteral("taobaoReview")).toObject();
    accounts.append(QJsonObject{
        {QStringLiteral("id"), nextAccountId(accounts)},
        {QStringLiteral("taobao_account"), name},
        {QStringLiteral("state"), review.value(QStringLiteral("state")).toString(QStringLiteral("0"))},
        {QStringLiteral("use_flag"), review.value(QStringLiteral("use_flag")).toString(QStringLiteral("1"))},
        {QStringLiteral("reasons"), review.value(QStringLiteral("reasons")).toString()},
        {QStringLiteral("can_recevice_num"), QStringLiteral("0")},
        {QStringLiteral("bind_time"), QString::number(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("phone_num"), stubMember(service).value(QStringLiteral("phone")).toString()},
    });
    --canBind;
    home.insert(kBindKey, accounts);
    home.insert(QStringLiteral("can_bind_num"), QString::number(canBind));
    // The flag is recomputed from the new count, so accountsData sends "flag" only while canBind
    // stays above zero.
    home.insert(QStringLiteral("bind_taobao_flag"), canBind > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    storeMemberKey(service, QStringLiteral("load_home"), home);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("提交成功，请等待审核"), accountsData(home));
}

StubResponse deleteAccount(StubService &service, const StubRequest &request)
{
    if (!carriesOnly(request, {QStringLiteral("taobao_id")}))
        return StubResponse::envelope(QStringLiteral("3101"), QStringLiteral("参数错误"));
    const QString id = request.param(QStringLiteral("taobao_id"));
    const QJsonObject member = stubMember(service);
    QJsonObject home = member.value(QStringLiteral("load_home")).toObject();
    QJsonArray accounts = home.value(kBindKey).toArray();
    qsizetype found = -1;
    // There is no break, so when ids repeat, the last matching account is the one removed.
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (accounts.at(i).toObject().value(QStringLiteral("id")).toString() == id)
            found = i;
    }
    // Only a rejected account may go.
    if (found < 0 || intOf(accounts.at(found).toObject().value(QStringLiteral("state"))) != 2)
        return StubResponse::envelope(QStringLiteral("3106"), QStringLiteral("该账号不能删除"));
    accounts.removeAt(found);
    // A delete frees one slot, and the flag is set to "1" whatever it was; a missing can_bind_num
    // becomes "1".
    const int canBind = intOf(home.value(QStringLiteral("can_bind_num"))) + 1;
    home.insert(kBindKey, accounts);
    home.insert(QStringLiteral("can_bind_num"), QString::number(canBind));
    home.insert(QStringLiteral("bind_taobao_flag"), QStringLiteral("1"));
    storeMemberKey(service, QStringLiteral("load_home"), home);

    QJsonObject tasks = member.value(QStringLiteral("task_manage")).toObject();
    QJsonArray doing = tasks.value(QStringLiteral("task_manage_info")).toArray();
    // Walks backwards so removeAt never shifts an index not yet visited. Only tasks of this
    // account with state 0 are dropped.
    for (qsizetype i = doing.size() - 1; i >= 0; --i) {
        const QJsonObject task = doing.at(i).toObject();
        if (task.value(QStringLiteral("taobao_bind_id")).toString() == id
            && intOf(task.value(QStringLiteral("state"))) == 0)
            doing.removeAt(i);
    }
    tasks.insert(QStringLiteral("task_manage_info"), doing);
    storeMemberKey(service, QStringLiteral("task_manage"), tasks);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("删除成功"), accountsData(home));
}

StubResponse bindTaobao(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    // The member check comes before the takeover check, so a request it refuses never gets 5000.
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    const QString operation = request.param(QStringLiteral("operate_type"));
    if (operation == QLatin1String("1"))
        return bindAccount(service, request);
    if (operation == QLatin1String("3"))
        return deleteAccount(service, request);
    // Any other operate_type, including a missing one or "2", ends here.
    return StubResponse::envelope(QStringLiteral("3107"), QStringLiteral("操作类型错误"));
}

} // namespace

TWK_STUB_ROUTES(registerTaobaoRoutes)
{
    // Names the same three keys as unsignedKeys in carriesOnly.
    service.route(QStringLiteral("/user/bind_taobao"), bindTaobao, true,
                  {QStringLiteral("taobao_account"), QStringLiteral("lev_pic"), QStringLiteral("taobao_id")});
}
