/*
 * Holds the rules and display texts of the withdrawal form and of the exchange records. Record
 * texts read the type and state fields as integers and switch on them: type 1 is a bank
 * withdrawal, type 2 a phone top-up, and state 4 a rejection. Form helpers check offered amounts,
 * compute the fee-inclusive figures and build the monthly rules line.
 */
#include "earnings/exchangetexts.h"

#include "foundation/service/lenienttext.h"
#include "foundation/service/replyvalues.h"

#include <QRegularExpression>

namespace {

constexpr int kBankType = 1;
constexpr int kPhoneType = 2;
constexpr int kRejected = 4;

// A missing field is passed on as an empty text.
QString field(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

int recordType(const exChangeModel &record)
{
    return replyInt(field(record.type));
}

int recordState(const exChangeModel &record)
{
    return replyInt(field(record.state));
}

int wholeMoney(const exChangeModel &record)
{
    return replyInt(field(record.money));
}

} // namespace

namespace ExchangeTexts {

bool isOfferedAmount(const QString &amount)
{
    // The expression is compiled once and admits only digits with an optional dotted fraction, so
    // signs, units and markup fail here before any number is read.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(amount).hasMatch())
        return false;
    const int whole = replyInt(amount);
    // The single-precision reading keeps every whole number up to 2^24 exactly; beyond it, or
    // with a fraction, the money sent would not be the amount shown.
    return whole >= 1 && double(replyFloat(amount)) == double(whole);
}

QStringList offeredAmounts(const QStringList &amounts)
{
    QStringList offered;
    for (const QString &amount : amounts) {
        // The input order is kept; entries that fail the check are dropped without a trace.
        if (isOfferedAmount(amount))
            offered.append(amount);
    }
    return offered;
}

QString maskedAccount(const QString &account)
{
    if (account.size() < 7)
        return account;
    // A text of exactly seven characters is shown whole around the stars: "ABCDEFG" gives
    // "ABCD****EFG".
    return account.left(4) + QStringLiteral("****") + account.right(3);
}

QString feeAmount(const QString &buttonTitle)
{
    // The amount goes through its one-decimal text and back, as the line always showed it.
    const QString once = QString::asprintf("%.1f", double(replyFloat(buttonTitle)) * kFeeFactor);
    // Example: "100元" times 1.05 prints as "105.0", which read back and printed again stays
    // "105.0".
    return QString::asprintf("%.1f", double(replyFloat(once)));
}

QString sentMoney(const QString &amount)
{
    // With "%f" six decimals are always printed: "50" gives 52.5 and so "52.500000".
    return QString::asprintf("%f", double(replyFloat(amount)) * kFeeFactor);
}

bool balanceCovers(double balance, const QString &amount)
{
    // Written as not-less-than so that an exact match passes: a balance of 52.5 covers "50", since
    // 50 × 1.05 is 52.5.
    return !(balance < replyInt(amount) * kFeeFactor);
}

QString rulesText(int exchangeType, qint64 used, qint64 can)
{
    const bool bank = exchangeType == BankCard;
    const QString act = bank ? QStringLiteral("转账") : QStringLiteral("充值");
    const QString end = bank ? QStringLiteral("提现") : QStringLiteral("充值");
    // Placeholders %1, %2 and %4 take the verb, %3 and %5 the used and remaining counts, and %6
    // the closing verb.
    return QStringLiteral("%1操作平台将收取5%的手续费,本月已%2%3次，还可%4%5次;申请后,平台会在2个工作日内%6")
        .arg(act, act, QString::number(used), act, QString::number(can), end);
}

QString accountTail(const QString &account)
{
    if (account.size() <= 7)
        return account;
    // Dropping the first seven characters leaves the last four of an 11-character number.
    return account.mid(7);
}

QString recordTitle(const exChangeModel &record)
{
    switch (recordType(record)) {
    case kBankType:
        return QStringLiteral("提现到银行卡%1元").arg(wholeMoney(record));
    case kPhoneType:
        return QStringLiteral("充值话费%1元").arg(wholeMoney(record));
    default:
        return QString();
    }
}

QString recordStateText(const exChangeModel &record)
{
    switch (recordState(record)) {
    case 0:
        return QStringLiteral("待审核");
    case 1:
    case 2:
        return QStringLiteral("审核中");
    case 3:
        // A finished record of neither known type has no state text.
        if (recordType(record) == kBankType)
            return QStringLiteral("提现成功");
        if (recordType(record) == kPhoneType)
            return QStringLiteral("充值成功");
        return QString();
    case kRejected:
        return QStringLiteral("不通过");
    default:
        return QString();
    }
}

QString detailTitle(const exChangeModel &record)
{
    switch (recordType(record)) {
    case kBankType:
        return QStringLiteral("提现到银行卡%1元").arg(wholeMoney(record));
    case kPhoneType:
        return QStringLiteral("充值手机话费%1元").arg(wholeMoney(record));
    default:
        return QString();
    }
}

QString progressImageName(const exChangeModel &record)
{
    const int state = recordState(record);
    // State 0 is waiting; anything else below 3 counts as under review, and 3 or more as ended.
    if (state == 0)
        return QStringLiteral("ready");
    if (state < 3)
        return QStringLiteral("wait");
    return QStringLiteral("pass");
}

QString applicationStepTitle(const exChangeModel &record)
{
    switch (recordType(record)) {
    case kBankType:
        return QStringLiteral("申请提现到银行卡");
    case kPhoneType:
        return QStringLiteral("申请充值手机话费");
    default:
        return QString();
    }
}

QString applicationStepDetail(const exChangeModel &record)
{
    const QString tail = accountTail(field(record.account));
    switch (recordType(record)) {
    case kBankType:
        return QStringLiteral("%1(尾号%2)").arg(field(record.bank_name), tail);
    case kPhoneType:
        return QStringLiteral("充值到手机(尾号%1)").arg(tail);
    default:
        return QString();
    }
}

QString endStepTitle(const exChangeModel &record)
{
    // Only a rejection reads as failed; any other state, even one still under review, gets the
    // completed title.
    return recordState(record) == kRejected ? QStringLiteral("提现失败") : QStringLiteral("提现完成");
}

QString outcomeText(const exChangeModel &record, bool *isWarning)
{
    const int state = recordState(record);
    // The flag is optional; callers that do not need the colour pass nothing.
    if (isWarning)
        *isWarning = state == kRejected;
    if (state == kRejected) {
        const QString reason = field(record.reason);
        // A rejection without a usable reason shows a fixed no-data text.
        return isPresentText(reason) ? reason : QStringLiteral("原因:暂无数据");
    }
    switch (recordType(record)) {
    case kBankType:
        if (state >= 0 && state <= 2)
            return QStringLiteral("提现到银行卡预计在审核通过后1-2个工作日到账，请耐心等待");
        if (state == 3)
            return QStringLiteral("提现到银行卡已完成，交易流水号%1，预计1-2工作日内到账，请耐心等待")
                .arg(field(record.ordersn));
        // A bank record in a state outside 0 to 3 gets no outcome text.
        return QString();
    case kPhoneType:
        // For a phone top-up every state up to 2 reads as pending and every other non-rejected
        // state as done.
        if (state <= 2)
            return QStringLiteral("充值手机话费预计在审核通过后2小时内到账，请耐心等待");
        return QStringLiteral("充值手机话费已完成，预计2小时内到账，请耐心等待");
    default:
        return QString();
    }
}

} // namespace ExchangeTexts
