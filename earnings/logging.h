#pragma once

#include <QLoggingCategory>

// The log categories of the earnings screens, one per area, named "twk.earnings.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcBankCard)
Q_DECLARE_LOGGING_CATEGORY(lcBankPicker)
Q_DECLARE_LOGGING_CATEGORY(lcCityPicker)
Q_DECLARE_LOGGING_CATEGORY(lcDetails)
Q_DECLARE_LOGGING_CATEGORY(lcExchange)
Q_DECLARE_LOGGING_CATEGORY(lcExchangeRecords)
Q_DECLARE_LOGGING_CATEGORY(lcRanking)
