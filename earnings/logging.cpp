/*
 * Defines the earnings log categories declared in the header, each bound to its dotted name so
 * logging rules can filter them.
 */
#include "earnings/logging.h"

Q_LOGGING_CATEGORY(lcBankCard, "twk.earnings.bankcard")
Q_LOGGING_CATEGORY(lcBankPicker, "twk.earnings.bankpicker")
Q_LOGGING_CATEGORY(lcCityPicker, "twk.earnings.citypicker")
Q_LOGGING_CATEGORY(lcDetails, "twk.earnings.details")
Q_LOGGING_CATEGORY(lcExchange, "twk.earnings.exchange")
Q_LOGGING_CATEGORY(lcExchangeRecords, "twk.earnings.records")
Q_LOGGING_CATEGORY(lcRanking, "twk.earnings.ranking")
