#pragma once

#include "account/memberrecords.h"

#include <QList>
#include <QStringList>

class ServiceEnvelope;

// What the bank card pickers take from the service's lists. Each reads the list under the
// reply's "data" as it comes and leaves out what cannot be shown or chosen; the code is the
// caller's business.
namespace BankReplies {

// The banks of "data.bank_info": names and numbers side by side, so the row tapped hands back
// its own number. A bank without a name is left out; a bank without a number gets an empty one.
struct Banks
{
    QStringList names;
    QStringList numbers;
};
Banks banks(const ServiceEnvelope &reply);

// The branches of "data.bank_info", each filled from the keys of its own names (the branch's
// "id" is no binding and fills nothing). A branch without a name is left out.
QList<bankCardModel> branches(const ServiceEnvelope &reply);

// The cities of "data.city_list" (each item's "city"), in order; an item without one is left out.
QStringList cities(const ServiceEnvelope &reply);

} // namespace BankReplies
