// The withdrawal screens' replies as the service (or anything pretending to be it) may send
// them: whatever the body, reading the quota and the request records and making every text the
// list and the detail page show must not crash, every request gives one record, and a record
// keeps the request's amount unless a step of its log carries an amount of its own (a step's
// keys overwrite the record's, a null one clearing it).
#include "fuzzsupport.h"

#include "earnings/exchangereplies.h"
#include "earnings/exchangetexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/replyvalues.h"
#include "foundation/service/serviceenvelope.h"

namespace {

bool aStepCarriesMoney(const QVariantMap &request)
{
    const QVariant steps = request.value(QStringLiteral("expend_log"));
    if (steps.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = steps.toList();
    return std::any_of(list.cbegin(), list.cend(), [](const QVariant &step) {
        const std::optional<QVariantMap> object = replyObject(step);
        return object && object->contains(QStringLiteral("money"));
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const ExchangeReplies::RechargeInfo info = ExchangeReplies::rechargeInfo(reply);
    if (info.recharge_bank_money) {
        for (const QString &amount : *info.recharge_bank_money) {
            (void)ExchangeTexts::feeAmount(amount + QStringLiteral("元"));
            (void)ExchangeTexts::sentMoney(amount);
            (void)ExchangeTexts::balanceCovers(128.5, amount);
        }
        // Whatever the list, an amount the form offers sends a positive sum and means whole yuan.
        for (const QString &amount : ExchangeTexts::offeredAmounts(*info.recharge_bank_money)) {
            FUZZ_CHECK(ExchangeTexts::sentMoney(amount).toDouble() > 0,
                       QStringLiteral("an offered amount sends nothing"));
            FUZZ_CHECK(ExchangeTexts::feeAmount(amount + QStringLiteral("元")).toDouble() >= 1.0,
                       QStringLiteral("an offered amount below one yuan"));
        }
    }

    const QList<exChangeModel> records = ExchangeReplies::records(reply);
    const QVariant requests = reply.dataObject().value_or(QVariantMap()).value(QStringLiteral("expend_result"));
    QList<QVariantMap> objects;
    if (requests.typeId() == QMetaType::QVariantList) {
        for (const QVariant &request : requests.toList()) {
            if (const std::optional<QVariantMap> object = replyObject(request))
                objects.append(*object);
        }
    }
    FUZZ_CHECK(records.size() == objects.size(), QStringLiteral("records and requests differ in number"));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const exChangeModel &record = records.at(i);
        FUZZ_CHECK(record.money.has_value() || aStepCarriesMoney(objects.at(i)),
                   QStringLiteral("a record lost its amount though no step carries one"));
        (void)ExchangeTexts::recordTitle(record);
        (void)ExchangeTexts::recordStateText(record);
        (void)ExchangeTexts::detailTitle(record);
        (void)ExchangeTexts::progressImageName(record);
        (void)ExchangeTexts::applicationStepTitle(record);
        (void)ExchangeTexts::applicationStepDetail(record);
        (void)ExchangeTexts::endStepTitle(record);
        (void)ExchangeTexts::outcomeText(record);
        (void)ExchangeTexts::maskedAccount(record.account.value_or(QString()));
    }
    return 0;
}
