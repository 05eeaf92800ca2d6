// The details tab's and the ranking's replies as the service (or anything pretending to be it)
// may send them: whatever the body, grouping the months and days and making every text a row or
// a total shows must not crash, and no day may come from nothing or get lost in the grouping.
#include "fuzzsupport.h"

#include "earnings/detailreplies.h"
#include "earnings/detailtexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const auto income = DetailReplies::incomeMonths(reply.data());
    FUZZ_CHECK(income.aryMonth.size() == income.aryDetails.size(), QStringLiteral("months and day lists differ"));
    for (qsizetype i = 0; i < income.aryMonth.size(); ++i) {
        (void)DetailTexts::incomeMonthRow(income.aryMonth.at(i), income.aryDetails.at(i));
        for (const detailInfo &day : income.aryDetails.at(i))
            (void)DetailTexts::incomeDayRow(day);
    }
    (void)DetailTexts::amountTotal(DetailReplies::incomeTotal(reply, QStringLiteral("total_income")));
    (void)DetailTexts::amountTotal(DetailReplies::incomeTotal(reply, QStringLiteral("total_expend")));

    const QList<apprenticeDetailInfo> days = DetailReplies::apprenticeDays(reply.data());
    const auto apprentices = DetailReplies::apprenticeMonths(days);
    qsizetype grouped = 0;
    for (qsizetype i = 0; i < apprentices.aryMonth.size(); ++i) {
        FUZZ_CHECK(!apprentices.aryDetails.at(i).isEmpty(), QStringLiteral("an apprentice month without days"));
        grouped += apprentices.aryDetails.at(i).size();
        (void)DetailTexts::apprenticeMonthRow(apprentices.aryMonth.at(i), apprentices.aryDetails.at(i));
        for (const apprenticeDetailInfo &day : apprentices.aryDetails.at(i))
            (void)DetailTexts::apprenticeDayRow(day);
    }
    FUZZ_CHECK(grouped == days.size(), QStringLiteral("days lost or made up in the grouping"));
    (void)DetailReplies::apprenticeTotal(reply.data(), QStringLiteral("total_invite_num"));
    (void)DetailTexts::amountTotal(DetailReplies::apprenticeTotal(reply.data(), QStringLiteral("total_invite_reward")));

    const QList<ApprenticeMdel> ranking = DetailReplies::ranking(reply);
    for (qsizetype i = 0; i < ranking.size(); ++i) {
        (void)DetailTexts::rankTitle(int(i));
        (void)DetailTexts::rankCount(ranking.at(i));
        (void)DetailTexts::rankReward(ranking.at(i));
    }
    (void)DetailModel::fromReply(reply.data());
    return 0;
}
