#pragma once

#include "earnings/exchangereplies.h"

#include <QString>
#include <QStringList>

// The rules and texts of the withdrawal form and the request records, apart from the screens.
namespace ExchangeTexts {

// The form's kinds: a withdrawal to the bound bank card, or a phone top-up.
enum ExchangeType : int { BankCard = 0, PhoneTopUp = 1 };

// The withdrawal fee: 5% on top of the amount, paid in coins.
inline constexpr double kFeeFactor = 1.05;

// Whether an amount of the service's list can be offered. The form reads an amount twice, as a
// whole number (the balance test, the result page) and as a single-precision number (the money
// sent): it is offered only when its whole text is a decimal number ("50", "050", "50.00") that
// both readings take as the same whole number of yuan, 1 or more. A negative, zero, fractional,
// unreadable or partly readable entry ("-50", "00", "50.5", "abc", "<b>9</b>", "50元") is not.
bool isOfferedAmount(const QString &amount);
// The amounts of the list that can be offered, in the list's order.
QStringList offeredAmounts(const QStringList &amounts);

// A card number as the form shows it: the first four characters, "****", the last three. A text
// too short to keep seven characters apart is shown as it is.
QString maskedAccount(const QString &account);

// The amount of the fee line for an amount button's title ("100元" gives "105.0").
QString feeAmount(const QString &buttonTitle);

// The "money" sent for an amount: the amount read as a single-precision number, times 1.05,
// with six decimals ("50" gives "52.500000").
QString sentMoney(const QString &amount);

// Whether the balance covers the amount (read as a whole number) with its fee.
bool balanceCovers(double balance, const QString &amount);

// The rules under the amount buttons, with the month's counts.
QString rulesText(int exchangeType, qint64 used, qint64 can);

// The end of a card or phone number in the records: from its eighth character on (the last four
// digits of a phone number). A number without an eighth character is shown whole.
QString accountTail(const QString &account);

// The list row of a request: its title ("提现到银行卡%d元" / "充值话费%d元", empty for
// another type) and its state ("待审核", "审核中", "提现成功" ...; empty where none).
QString recordTitle(const exChangeModel &record);
QString recordStateText(const exChangeModel &record);

// The detail page of a request.
QString detailTitle(const exChangeModel &record);
// The progress picture: "ready" waiting, "wait" under review, "pass" ended.
QString progressImageName(const exChangeModel &record);
QString applicationStepTitle(const exChangeModel &record);
QString applicationStepDetail(const exChangeModel &record);
QString endStepTitle(const exChangeModel &record);
// The text of the last step; isWarning for a rejection, which is shown in red.
QString outcomeText(const exChangeModel &record, bool *isWarning = nullptr);

} // namespace ExchangeTexts
