#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The province list of the bundle ("area"): every province with its cities, every city with its
// districts, in display order. The property list keys each level by decimal texts "0", "1", ...;
// dictionaries come back ordered as text ("10" right after "1"), so every level is put in the
// integer order of its keys here. The bank card's city picker reads the provinces, the
// profile's wheel reads all three levels by row.
class AreaList final
{
public:
    AreaList() = default;
    // A list as the property list reader gives it. An entry without the expected shape (a
    // dictionary with a name as its key) is left out, so the rows stay in step with the names.
    explicit AreaList(const QVariant &root);

    // The bundle's list; empty (and logged) when it cannot be read.
    static AreaList bundle();

    bool isEmpty() const { return m_provinces.isEmpty(); }
    QStringList provinces() const;
    // The cities of the province in that row; none for a row out of range.
    QStringList cities(qsizetype province) const;
    // The cities of the province of that name; none for an unknown name.
    QStringList cities(const QString &province) const;
    // The districts of a city by the rows of its province and of itself.
    QStringList districts(qsizetype province, qsizetype city) const;

    // A dictionary keyed by decimal texts, its values in ascending integer order of the keys
    // (keys of equal value keep their text order).
    static QVariantList valuesInKeyOrder(const QVariantMap &map);

private:
    struct City
    {
        QString name;
        QStringList districts;
    };
    struct Province
    {
        QString name;
        QList<City> cities;
    };

    QList<Province> m_provinces;
};
