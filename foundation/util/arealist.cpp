/*
 * Builds a three-level province, city and district list from a property-list tree whose every
 * level is a dictionary keyed by decimal texts. The constructor orders each level with
 * valuesInKeyOrder, unwraps each entry with namedEntry into a name and its contents, and keeps a
 * city's districts as the string items of its value. The lookups then address provinces and cities
 * by row and return empty lists for rows out of range, so callers can pass a picker's rows
 * unchecked.
 */
#include "foundation/util/arealist.h"

#include "foundation/util/logging.h"
#include "foundation/util/propertylist.h"

#include <algorithm>
#include <optional>

namespace {

// One level of the list: a dictionary whose first key (in text order) is the name and whose
// value holds what lies below it.
std::optional<std::pair<QString, QVariant>> namedEntry(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    // A QVariantMap iterates its keys in text order, so firstKey is the smallest one; an empty map
    // or an empty name rejects the entry.
    if (map.isEmpty() || map.firstKey().isEmpty())
        return std::nullopt;
    return std::make_pair(map.firstKey(), map.first());
}

QStringList textsOf(const QVariant &value)
{
    QStringList texts;
    const QVariantList list = value.toList();
    for (const QVariant &item : list) {
        // Items that are not strings are dropped, so a district list can be shorter than the list
        // it came from.
        if (item.typeId() == QMetaType::QString)
            texts.append(item.toString());
    }
    return texts;
}

} // namespace

QVariantList AreaList::valuesInKeyOrder(const QVariantMap &map)
{
    QStringList keys = map.keys();
    // toInt gives 0 for a key that is not decimal, so such keys sort together with "0". Example:
    // keys "0", "1", "10", "2" arrive in that text order and leave as 0, 1, 2, 10.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QVariantList values;
    values.reserve(keys.size());
    for (const QString &key : std::as_const(keys))
        values.append(map.value(key));
    return values;
}

AreaList::AreaList(const QVariant &root)
{
    const QVariantList provinces = valuesInKeyOrder(root.toMap());
    for (const QVariant &provinceEntry : provinces) {
        const auto province = namedEntry(provinceEntry);
        if (!province)
            continue;
        Province next{province->first, {}};
        const QVariantList cities = valuesInKeyOrder(province->second.toMap());
        for (const QVariant &cityEntry : cities) {
            if (const auto city = namedEntry(cityEntry))
                next.cities.append({city->first, textsOf(city->second)});
        }
        m_provinces.append(std::move(next));
    }
}

AreaList AreaList::bundle()
{
    const PropertyListResult read = bundlePropertyList(QStringLiteral("area"));
    if (!read.ok()) {
        qCWarning(lcArea).noquote() << "the province list cannot be read:" << read.error;
        return {};
    }
    return AreaList(read.value);
}

QStringList AreaList::provinces() const
{
    QStringList names;
    names.reserve(m_provinces.size());
    for (const Province &province : m_provinces)
        names.append(province.name);
    return names;
}

QStringList AreaList::cities(qsizetype province) const
{
    QStringList names;
    if (province < 0 || province >= m_provinces.size())
        return names;
    for (const City &city : m_provinces.at(province).cities)
        names.append(city.name);
    return names;
}

QStringList AreaList::cities(const QString &province) const
{
    const auto found =
        std::find_if(m_provinces.cbegin(), m_provinces.cend(), [&](const Province &p) { return p.name == province; });
    // The first province of that name wins; its distance from the start becomes the row for the
    // row-based overload.
    return found == m_provinces.cend() ? QStringList() : cities(found - m_provinces.cbegin());
}

QStringList AreaList::districts(qsizetype province, qsizetype city) const
{
    if (province < 0 || province >= m_provinces.size())
        return {};
    const QList<City> &cities = m_provinces.at(province).cities;
    if (city < 0 || city >= cities.size())
        return {};
    return cities.at(city).districts;
}
