/*
 * Simulates the finance and invite routes for the stub member. Withdrawals and top-ups change the
 * service state: the balance under the "member" override's load_home, the monthly counters under
 * "recharge_info", and the request list under "finance_requests". The request list and the history
 * route reply with demo data until a state key replaces it; the invite routes do the same. Every
 * handler passes memberRefused first. recharge then checks the amount, the card (withdrawals
 * only), the quota and the balance, and writes to the state only after all of them pass. A refused
 * request therefore changes nothing.
 */
#include "stubmember.h"
#include "stubservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <initializer_list>

// Withdrawals and phone top-ups, the coin history and the apprentice rewards.
//
//   "/finance/get_recharge_info"     the month's quota and the amounts on offer
//   "/finance/bank_recharge"         a withdrawal to the member's bound card ("money" is the
//                                    amount with its 5% fee): checks the card, the quota and
//                                    the balance, lowers the balance (load_home.balance) and
//                                    keeps the request, waiting for review
//   "/finance/mobile_recharge"       the same for a phone top-up
//   "finance/finance_operate_list"   the requests, newest first, each with its step log
//   "/finance/show_detail"           income and expense by month ("202612") and day, with the
//                                    totals beside "data"
//   "/invite/invite_reward_detail"   apprentices and rewards by day, with their totals
//   "/invite/invite_order_list"      the apprentice ranking
//
// State keys a test may set: "recharge_info" (keys answered over the quota's defaults),
// "finance_requests" (the list of requests answered as it is, and added to), "show_detail"
// (top-level keys of the history's reply over the demo's: "data", "total_income",
// "total_expend"), "invite_reward_detail" (its "data"), "invite_order" (the ranking's list),
// and "loginTakenOver" (every route answers "5000").

namespace {

// Shared by requestList, quota and the writes in recharge. A value under kRequestsKey that is not
// an array makes requestList fall back to the demo list.
const QString kRequestsKey = QStringLiteral("finance_requests");
const QString kQuotaKey = QStringLiteral("recharge_info");

// Local time secondsAgo before now, so the demo timestamps move with each call. For example,
// 864000 seconds is ten days ago.
QString stubTime(qint64 secondsAgo)
{
    return QDateTime::currentDateTime().addSecs(-secondsAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject step(const char *state, const QString &time, const QString &reason = QString())
{
    QJsonObject object{{QStringLiteral("state"), QLatin1String(state)}, {QStringLiteral("operate_time"), time}};
    // The default reason is a null string and leaves the key out. An empty but non-null string
    // would add "reason": "".
    if (!reason.isNull())
        object.insert(QStringLiteral("reason"), reason);
    return object;
}

// The demo member's earlier requests: one paid out, one rejected, a top-up under review.
QJsonArray demoRequests()
{
    // Each demo money value already includes the 5% fee: 105.00 is 100 × 1.05, and 52.50 is 50 ×
    // 1.05, both amounts on offer in quota. Every request's own state is "0"; the outcome shows
    // only in expend_log.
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
    // Newest first (two hours, then 4.6 days, then ten days ago), the same order recharge keeps by
    // prepending.
    return {topUp, rejected, paid};
}

QJsonArray requestList(StubService &service)
{
    const QJsonValue kept = service.state().value(kRequestsKey);
    // Until recharge stores a list, each call builds the demo list afresh with timestamps relative
    // to the moment of the call.
    return kept.isArray() ? kept.toArray() : demoRequests();
}

// Defaults first, then each state key replaces its whole value; arrays are not merged. With state
// {"latter_bank_num": "0"}, withdrawals are refused with "3103" while the other defaults stay.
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

// Returns true when the request is refused, the opposite sense of stubIsMemberRequest, and leaves
// the answer in *refusal.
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
    // !(sent > 0) also rejects NaN, since every comparison with NaN is false. Text such as "abc"
    // fails through isNumber.
    if (!isNumber || !(sent > 0))
        return StubResponse::envelope(QStringLiteral("3100"), QStringLiteral("提现金额有误"));

    QJsonObject member = stubMember(service);
    QJsonObject home = member.value(QStringLiteral("load_home")).toObject();
    const QJsonObject card = home.value(QStringLiteral("bind_bank_info")).toObject();
    if (bank) {
        const QString bindId = request.param(QStringLiteral("bind_bank_id"));
        // The card must exist, its id must match bind_bank_id, and its state must not be "2". A
        // card still under review ("0") is accepted.
        if (card.isEmpty() || bindId.isEmpty() || bindId != card.value(QStringLiteral("id")).toString()
            || card.value(QStringLiteral("state")).toString() == QLatin1String("2"))
            return StubResponse::envelope(QStringLiteral("3102"), QStringLiteral("银行卡信息有误，请重新绑定"));
    }
    QJsonObject info = quota(service);
    const QString leftKey = bank ? QStringLiteral("latter_bank_num") : QStringLiteral("latter_mobile_num");
    const QString usedKey = bank ? QStringLiteral("used_bank_num") : QStringLiteral("used_mobile_num");
    // Going through QVariant reads both "3" and 3. A missing key reads as 0, which is refused.
    const int left = info.value(leftKey).toVariant().toInt();
    if (left <= 0)
        return StubResponse::envelope(QStringLiteral("3103"), QStringLiteral("本月次数已用完"));
    const double balance = home.value(QStringLiteral("balance")).toVariant().toDouble();
    // The 1e-9 margin lets a balance that exactly equals the amount pass despite rounding: balance
    // "105.00" with money "105" passes and leaves "0.00".
    if (balance + 1e-9 < sent)
        return StubResponse::envelope(QStringLiteral("3101"), QStringLiteral("余额不足"));

    // The balance is stored back as a two-decimal string, written the same way bindBank writes the
    // card.
    home.insert(QStringLiteral("balance"), QString::asprintf("%.2f", balance - sent));
    QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
    overrides.insert(QStringLiteral("load_home"), home);
    service.state().insert(QStringLiteral("member"), overrides);

    // The counters start from the raw state override, not from info, so only these two keys are
    // written. With the defaults 3 and 1, one withdrawal leaves "2" and "2".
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
    // The first write copies the demo requests into the state. From then on they keep fixed
    // timestamps and sit behind each new request.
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

QJsonArray detailDays(std::initializer_list<std::array<const char *, 3>> days)
{
    QJsonArray list;
    for (const auto &day : days)
        list.append(QJsonObject{{"td_date", day[0]}, {"td_income", day[1]}, {"td_expend", day[2]}});
    return list;
}

// Three months of the demo member's coins, each month's days oldest first as the service sends
// them.
QJsonObject demoShowDetail()
{
    const QJsonObject months{
        {"202610",
         detailDays(
             {{{"2026-10-08", "12.50", "0"}}, {{"2026-10-15", "8.00", "0"}}, {{"2026-10-28", "6.30", "100.00"}}})},
        {"202611", detailDays({{{"2026-11-02", "15.00", "0"}},
                               {{"2026-11-09", "9.80", "50.00"}},
                               {{"2026-11-17", "21.40", "0"}},
                               {{"2026-11-30", "4.00", "0"}}})},
        {"202612",
         detailDays(
             {{{"2026-12-01", "3.50", "0"}}, {{"2026-12-05", "12.00", "50.00"}}, {{"2026-12-12", "7.25", "0"}}})},
    };
    // The totals match the ten days: income 26.80 + 50.20 + 22.75 = 99.75, and expense 100 + 50 +
    // 50 = 200.00.
    return {{"total_income", "99.75"}, {"total_expend", "200.00"}, {"data", months}};
}

QJsonObject rewardDay(const char *date, const char *apprentices, const char *reward)
{
    return {{"date_time", date}, {"invite_num", apprentices}, {"total_reward", reward}};
}

// The demo member's apprentices by day, in no particular order (the client sorts them).
QJsonObject demoRewardDetail()
{
    const QJsonArray days{
        rewardDay("2026-11-20", "1", "2.50"), rewardDay("2026-12-03", "2", "4.00"),
        rewardDay("2026-10-11", "1", "1.00"), rewardDay("2026-12-10", "1", "3.20"),
        rewardDay("2026-11-05", "2", "5.30"), rewardDay("2026-10-25", "0", "2.50"),
    };
    // The totals match the days: 1 + 2 + 1 + 1 + 2 + 0 = 7 apprentices, and 2.50 + 4.00 + 1.00 +
    // 3.20 + 5.30 + 2.50 = 18.50.
    return {{"total_invite_num", "7"}, {"total_invite_reward", "18.50"}, {"list", days}};
}

QJsonArray demoRanking()
{
    QJsonArray ranking;
    // The entries are sorted by invite_num, descending; each triple is the count, the reward and
    // parent_id.
    const std::array<std::array<const char *, 3>, 6> members{{{"356", "1280.00", "20311"},
                                                              {"211", "845.50", "10477"},
                                                              {"178", "702.30", "20986"},
                                                              {"96", "318.00", "11245"},
                                                              {"41", "120.60", "10086"},
                                                              {"12", "3.50", "12002"}}};
    for (const auto &member : members)
        ranking.append(QJsonObject{{"invite_num", member[0]}, {"invite_reward", member[1]}, {"parent_id", member[2]}});
    return ranking;
}

StubResponse showDetail(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    // The body is built by hand rather than with envelope so the totals sit at the top level
    // beside "data". Overrides replace whole top-level keys, so a test's "data" drops every demo
    // month.
    QJsonObject body = demoShowDetail();
    const QJsonObject overrides = service.state().value(QStringLiteral("show_detail")).toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        body.insert(it.key(), it.value());
    // code and message are inserted after the overrides, so a test's show_detail cannot change
    // them.
    body.insert(QStringLiteral("code"), QStringLiteral("0000"));
    body.insert(QStringLiteral("message"), QString());
    StubResponse response;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return response;
}

StubResponse rewardDetail(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    const QJsonValue kept = service.state().value(QStringLiteral("invite_reward_detail"));
    // Only a missing key selects the demo. Any stored value, even null or an array, is answered as
    // the data as it stands.
    return StubResponse::envelope(QStringLiteral("0000"), QString(), kept.isUndefined() ? demoRewardDetail() : kept);
}

StubResponse rankingList(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (memberRefused(service, request, &refusal))
        return refusal;
    const QJsonValue kept = service.state().value(QStringLiteral("invite_order"));
    // The stored list or the demo list goes into the data under "invite_order".
    return StubResponse::envelope(
        QStringLiteral("0000"), QString(),
        QJsonObject{{QStringLiteral("invite_order"), kept.isUndefined() ? demoRanking() : kept}});
}

} // namespace

TWK_STUB_ROUTES(registerFinanceRoutes)
{
    service.route(QStringLiteral("/finance/get_recharge_info"), rechargeInfo);
    // The two recharge routes share recharge through lambdas that fix the bank flag.
    service.route(QStringLiteral("/finance/bank_recharge"),
                  [](StubService &s, const StubRequest &r) { return recharge(s, r, true); });
    service.route(QStringLiteral("/finance/mobile_recharge"),
                  [](StubService &s, const StubRequest &r) { return recharge(s, r, false); });
    service.route(QStringLiteral("finance/finance_operate_list"), operateList);
    service.route(QStringLiteral("/finance/show_detail"), showDetail);
    service.route(QStringLiteral("/invite/invite_reward_detail"), rewardDetail);
    service.route(QStringLiteral("/invite/invite_order_list"), rankingList);
}
