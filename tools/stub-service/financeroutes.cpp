#include "stubmember.h"
#include "stubservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

// Withdrawals and phone top-ups.
//
//   "/finance/get_recharge_info"     the month's quota and the amounts on offer
//   "/finance/bank_recharge"         a withdrawal to the member's bound card ("money" is the
//                                    amount with its 5% fee): checks the card, the quota and
//                                    the balance, lowers the balance (load_home.balance) and
//                                    keeps the request, waiting for review
//   "/finance/mobile_recharge"       the same for a phone top-up
//   "finance/finance_operate_list"   the requests, newest first, each with its step log
//
// State keys a test may set: "recharge_info" (keys answered over the quota's defaults),
// "finance_requests" (the list of requests answered as it is, and added to), and
// "loginTakenOver" (every route answers "5000").

namespace {

const QString kRequestsKey = QStringLiteral("finance_requests");
const QString kQuotaKey = QStringLiteral("recharge_info");

QString stubTime(qint64 secondsAgo)
{
    return QDateTime::currentDateTime().addSecs(-secondsAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject step(const char *state, const QString &time, const QString &reason = QString())
{
    QJsonObject object{{QStringLiteral("state"), QLatin1String(state)}, {QStringLiteral("operate_time"), time}};
    if (!reason.isNull())
        object.insert(QStringLiteral("reason"), reason);
    return object;
}

// The demo member's earlier requests: one paid out, one rejected, a top-up under review.
QJsonArray demoRequests()
{
    const QJsonObject paid{
        {"userid", "10086"},
        {"type", "1"},
        {"state", "0"},
        {"money", "105.00"},
        {"ordersn", "TX202611020001"},
        {"account", "6222020200112233445"},
        {"bank_name", QStringLiteral("中国工商银行")},
        {"realname", QStringLiteral("张三")},
        {"expend_log",
         QJsonArray{step("0", stubTime(864000)), step("1", stubTime(860000)), step("3", stubTime(800000))}},
    };
    const QJsonObject rejected{
        {"userid", "10086"},
        {"type", "1"},
        {"state", "0"},
        {"money", "52.50"},
        {"ordersn", "TX202611150002"},
        {"account", "6222020200112233445"},
        {"bank_name", QStringLiteral("中国工商银行")},
        {"realname", QStringLiteral("张三")},
        {"expend_log", QJsonArray{step("0", stubTime(400000)), step("1", stubTime(390000)),
                                  step("4", stubTime(380000), QStringLiteral("银行卡户名与实名信息不符"))}},
    };
    const QJsonObject topUp{
        {"userid", "10086"},
        {"type", "2"},
        {"state", "0"},
        {"money", "52.50"},
        {"ordersn", "HF202612010003"},
        {"account", "13800138000"},
        {"expend_log", QJsonArray{step("0", stubTime(7200)), step("1", stubTime(3600))}},
    };
    return {topUp, rejected, paid};
}

QJsonArray requestList(StubService &service)
{
    const QJsonValue kept = service.state().value(kRequestsKey);
    return kept.isArray() ? kept.toArray() : demoRequests();
}

QJsonObject quota(StubService &service)
{
    QJsonObject info{
        {"latter_bank_num", "3"},
        {"used_bank_num", "1"},
        {"latter_mobile_num", "2"},
        {"used_mobile_num", "0"},
        {"recharge_bank_money", QJsonArray{"50", "100", "300", "500"}},
        {"recharge_mobile_money", QJsonArray{"50", "100"}},
    };
    const QJsonObject overrides = service.state().value(kQuotaKey).toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        info.insert(it.key(), it.value());
    return info;
}

bool memberRefused(StubService &service, const StubRequest &request, StubResponse *refusal)
{
    if (!stubIsMemberRequest(service, request, refusal))
        return true;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool()) {
        *refusal = StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
        return true;
    }
    return false;
}

StubResponse rechargeInfo(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    return StubResponse::envelope(QStringLiteral("0000"), QString(), quota(service));
}

// A withdrawal (bank) or a top-up: the checks a real service makes, then the balance falls by
// what was sent and the request waits for review.
StubResponse recharge(StubService &service, const StubRequest &request, bool bank)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    bool isNumber = false;
    const double sent = request.param(QStringLiteral("money")).toDouble(&isNumber);
    if (!isNumber || !(sent > 0))
        return StubResponse::envelope(QStringLiteral("3100"), QStringLiteral("提现金额有误"));

    QJsonObject member = stubMember(service);
    QJsonObject home = member.value(QStringLiteral("load_home")).toObject();
    const QJsonObject card = home.value(QStringLiteral("bind_bank_info")).toObject();
    if (bank) {
        const QString bindId = request.param(QStringLiteral("bind_bank_id"));
        if (card.isEmpty() || bindId.isEmpty() || bindId != card.value(QStringLiteral("id")).toString()
            || card.value(QStringLiteral("state")).toString() == QLatin1String("2"))
            return StubResponse::envelope(QStringLiteral("3102"), QStringLiteral("银行卡信息有误，请重新绑定"));
    }
    QJsonObject info = quota(service);
    const QString leftKey = bank ? QStringLiteral("latter_bank_num") : QStringLiteral("latter_mobile_num");
    const QString usedKey = bank ? QStringLiteral("used_bank_num") : QStringLiteral("used_mobile_num");
    const int left = info.value(leftKey).toVariant().toInt();
    if (left <= 0)
        return StubResponse::envelope(QStringLiteral("3103"), QStringLiteral("本月次数已用完"));
    const double balance = home.value(QStringLiteral("balance")).toVariant().toDouble();
    if (balance + 1e-9 < sent)
        return StubResponse::envelope(QStringLiteral("3101"), QStringLiteral("余额不足"));

    home.insert(QStringLiteral("balance"), QString::asprintf("%.2f", balance - sent));
    QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
    overrides.insert(QStringLiteral("load_home"), home);
    service.state().insert(QStringLiteral("member"), overrides);

    QJsonObject counts = service.state().value(kQuotaKey).toObject();
    counts.insert(leftKey, QString::number(left - 1));
    counts.insert(usedKey, QString::number(info.value(usedKey).toVariant().toInt() + 1));
    service.state().insert(kQuotaKey, counts);

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonObject record{
        {"userid", member.value(QStringLiteral("user_id"))},
        {"type", bank ? "1" : "2"},
        {"state", "0"},
        {"money", request.param(QStringLiteral("money"))},
        {"ordersn", QString((bank ? QStringLiteral("TX") : QStringLiteral("HF")) + QString::number(now))},
        {"account", bank ? card.value(QStringLiteral("card_id")) : member.value(QStringLiteral("phone"))},
        {"expend_log", QJsonArray{step("0", stubTime(0))}},
    };
    if (bank) {
        record.insert(QStringLiteral("bank_name"), card.value(QStringLiteral("bank_name")));
        record.insert(QStringLiteral("realname"), card.value(QStringLiteral("realname")));
    }
    QJsonArray requests = requestList(service);
    requests.prepend(record);
    service.state().insert(kRequestsKey, requests);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("申请已提交，请等待审核"));
}

StubResponse operateList(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    return StubResponse::envelope(QStringLiteral("0000"), QString(),
                                  QJsonObject{{QStringLiteral("expend_result"), requestList(service)}});
}

} // namespace

TWK_STUB_ROUTES(registerFinanceRoutes)
{
    service.route(QStringLiteral("/finance/get_recharge_info"), rechargeInfo);
    service.route(QStringLiteral("/finance/bank_recharge"),
                  [](StubService &s, const StubRequest &r) { return recharge(s, r, true); });
    service.route(QStringLiteral("/finance/mobile_recharge"),
                  [](StubService &s, const StubRequest &r) { return recharge(s, r, false); });
    service.route(QStringLiteral("finance/finance_operate_list"), operateList);
}
