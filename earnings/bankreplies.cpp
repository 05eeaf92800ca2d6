/*
 * Turns the service's list replies into what the pickers show. Each reader takes the list under
 * one key of the reply's data object and keeps its object items. It then drops any item whose name
 * field is missing or rejected by OperatorCenter. Banks keep names and numbers at matching
 * indexes, branches copy every key into a bankCardModel, and cities keep only the name.
 */
#include "earnings/bankreplies.h"

#include "foundation/service/replyvalues.h"
#include "foundation/service/serviceenvelope.h"
#include "foundation/util/operatorcenter.h"

namespace {

// The objects of a list under "data"; anything else in the list is skipped.
QList<QVariantMap> dataObjects(const ServiceEnvelope &reply, const QString &key)
{
    QList<QVariantMap> objects;
    // A missing data object or key gives an empty value; anything that is not a list yields no
    // items.
    const QVariant list = reply.dataObject().value_or(QVariantMap()).value(key);
    if (list.typeId() != QMetaType::QVariantList)
        return objects;
    const QVariantList items = list.toList();
    for (const QVariant &item : items) {
        // Entries that are not objects are skipped: a list of [object, 5, object] gives two maps.
        if (std::optional<QVariantMap> object = replyObject(item))
            objects.append(std::move(*object));
    }
    return objects;
}

// A name fit for a row: present text (a number reads as its text), else nothing.
std::optional<QString> shownText(const QVariant &value)
{
    std::optional<QString> text = replyText(value);
    // A value counts as a name only if it reads as text and passes isCurrentStringAvailable.
    if (!text || !OperatorCenter::shareInstance()->isCurrentStringAvailable(*text))
        return std::nullopt;
    return text;
}

} // namespace

namespace BankReplies {

Banks banks(const ServiceEnvelope &reply)
{
    Banks banks;
    const QList<QVariantMap> items = dataObjects(reply, QStringLiteral("bank_info"));
    for (const QVariantMap &item : items) {
        const std::optional<QString> name = shownText(item.value(QStringLiteral("bank_name")));
        if (!name)
            continue;
        banks.names.append(*name);
        // The number is appended in step with its name, and a missing one becomes empty text, so
        // numbers[i] belongs to names[i].
        banks.numbers.append(replyText(item.value(QStringLiteral("bank_num"))).value_or(QString()));
    }
    return banks;
}

QList<bankCardModel> branches(const ServiceEnvelope &reply)
{
    QList<bankCardModel> branches;
    const QList<QVariantMap> items = dataObjects(reply, QStringLiteral("bank_info"));
    for (const QVariantMap &item : items) {
        if (!shownText(item.value(QStringLiteral("kid_bank_name"))))
            continue;
        bankCardModel branch;
        // Every key of the item, the name included, is offered to setValue; which keys it fills is
        // up to bankCardModel.
        for (auto it = item.cbegin(); it != item.cend(); ++it)
            branch.setValue(it.key(), it.value());
        branches.append(std::move(branch));
    }
    return branches;
}

QStringList cities(const ServiceEnvelope &reply)
{
    QStringList cities;
    const QList<QVariantMap> items = dataObjects(reply, QStringLiteral("city_list"));
    for (const QVariantMap &item : items) {
        if (const std::optional<QString> city = shownText(item.value(QStringLiteral("city"))))
            cities.append(*city);
    }
    return cities;
}

} // namespace BankReplies
