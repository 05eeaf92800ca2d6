/*
 * Tests AreaList, which turns a property-list tree of provinces, cities and districts, keyed by
 * numbers written as text, into ordered name lists. The fixture builds an 11-by-11 tree in which
 * text order puts "10" before "2", so a list that only followed map order would fail. Other tests
 * cover out-of-range rows and unknown names, malformed entries that must be dropped, how
 * valuesInKeyOrder breaks ties, and the shape of the bundled area list.
 */
#include "foundation/util/arealist.h"
#include "foundation/util/propertylist.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// A list keyed 0..10 at each level, as the property list reader returns it: dictionaries in text
// order, so "10" sits between "1" and "2".
QVariantMap numberedLevel(int count, const std::function<QVariant(int)> &entry)
{
    // QVariantMap sorts its keys as text, so with 11 entries the order is 0, 1, 10, 2, 3 … 9.
    QVariantMap level;
    for (int i = 0; i < count; ++i)
        level.insert(QString::number(i), entry(i));
    return level;
}

QVariant fixtureList()
{
    // Each province p is a one-entry map from "省p" to its cities, and each city c is a one-entry
    // map from "城p-c" to two district names.
    return numberedLevel(11, [](int p) {
        const QVariantMap cities = numberedLevel(11, [p](int c) {
            return QVariantMap{
                {QStringLiteral("城%1-%2").arg(p).arg(c),
                 QStringList{QStringLiteral("区%1-%2-a").arg(p).arg(c), QStringLiteral("区%1-%2-b").arg(p).arg(c)}}};
        });
        return QVariantMap{{QStringLiteral("省%1").arg(p), cities}};
    });
}

QStringList numbered(const QString &pattern, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(pattern.arg(i));
    return names;
}

TEST(AreaList, EveryLevelIsInTheIntegerOrderOfItsKeys)
{
    // Index 2 of the text-sorted keys is "10", which proves the fixture really is out of numeric
    // order before AreaList is checked.
    ASSERT_EQ(fixtureList().toMap().keys().at(2), "10") << "the reader gives text order";
    const AreaList list(fixtureList());
    EXPECT_EQ(list.provinces(), numbered(QStringLiteral("省%1"), 11));
    // Province row 10 is the eleventh province, so a text-ordered lookup would have given the
    // cities of 省2 here.
    EXPECT_EQ(list.cities(10), numbered(QStringLiteral("城10-%1"), 11));
    // Lookup by name must agree with lookup by row.
    EXPECT_EQ(list.cities(QStringLiteral("省2")), numbered(QStringLiteral("城2-%1"), 11));
    EXPECT_EQ(list.districts(10, 2), QStringList({"区10-2-a", "区10-2-b"}));
}

TEST(AreaList, OutOfRangeAndUnknownGiveNothing)
{
    const AreaList list(fixtureList());
    struct Case
    {
        const char *name;
        QStringList found;
    };
    // Rows are 0-based, so 11 is one past the last; each case must give an empty list, not a
    // neighbouring entry.
    const Case cases[] = {
        {"province row -1", list.cities(-1)},
        {"province row 11", list.cities(11)},
        {"unknown province", list.cities(QStringLiteral("省11"))},
        {"city row 11", list.districts(0, 11)},
        {"city of a missing province", list.districts(11, 0)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.found.isEmpty()) << c.name;
}

// What a hand-edited list may hold by mistake: entries without the shape are left out and the
// rest keep their order.
TEST(AreaList, EntriesWithoutTheShapeAreLeftOut)
{
    struct Case
    {
        const char *name;
        QVariant province;
    };
    const Case cases[] = {
        {"a text instead of a dictionary", QStringLiteral("北京市")},
        {"an empty dictionary", QVariantMap()},
        {"a list", QVariantList{QStringLiteral("北京市")}},
        {"an empty name", QVariantMap{{QString(), QVariantMap()}}},
    };
    for (const Case &c : cases) {
        // Entry 1 holds the malformed value under test. Entry 2 names a province whose cities
        // value is an empty string.
        const QVariantMap root{
            {"0", QVariantMap{{"甲省", QVariantMap{{"0", QVariantMap{{"甲市", QStringList{"甲区"}}}}}}}},
            {"1", c.province},
            {"2", QVariantMap{{"乙省", QString()}}}};
        const AreaList list(root);
        // 乙省 stays in the list although its cities cannot be read, while the malformed entry 1 is
        // dropped; cities(1) therefore refers to 乙省.
        EXPECT_EQ(list.provinces(), QStringList({"甲省", "乙省"})) << c.name;
        EXPECT_EQ(list.cities(0), QStringList{"甲市"}) << c.name;
        EXPECT_TRUE(list.cities(1).isEmpty()) << c.name << ": a province whose cities are no dictionary has none";
    }
    // A root that is not a dictionary at all gives an empty list.
    EXPECT_TRUE(AreaList(QStringLiteral("not a list")).isEmpty());
}

TEST(AreaList, KeysOfEqualValueKeepTheirTextOrder)
{
    // "x" is not a number and comes first. "2" and "02" both have the value 2 and keep their text
    // order, so "02" comes before "2". "10" comes last.
    const QVariantMap map{{"2", "b"}, {"02", "a"}, {"10", "c"}, {"x", "first"}};
    EXPECT_EQ(AreaList::valuesInKeyOrder(map), QVariantList({"first", "a", "b", "c"}));
}

// The bundle's own list: every province-level region, each with cities, each city with
// districts, no name twice at one level.
TEST(AreaList, TheBundleListHasEveryRegionWithItsCitiesAndDistricts)
{
    // The raw file is read as well, to check that its top-level keys run from 0 to size−1 with no
    // gaps; the row lookups below depend on this.
    const PropertyListResult read = bundlePropertyList(QStringLiteral("area"));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error);
    const QVariantMap root = read.value.toMap();
    for (int i = 0; i < root.size(); ++i)
        EXPECT_TRUE(root.contains(QString::number(i))) << "keys 0.." << root.size() - 1 << " without gaps: " << i;

    const AreaList list = AreaList::bundle();
    const QStringList provinces = list.provinces();
    EXPECT_EQ(provinces.size(), 34);
    // Building a set from the names and comparing its size shows that no name appears twice at
    // this level.
    EXPECT_EQ(QSet<QString>(provinces.cbegin(), provinces.cend()).size(), provinces.size());
    EXPECT_EQ(provinces.first(), "北京市");
    for (const char *region :
         {"上海市", "浙江省", "内蒙古自治区", "新疆维吾尔自治区", "台湾省", "香港特别行政区", "澳门特别行政区"})
        EXPECT_TRUE(provinces.contains(QString::fromUtf8(region))) << region;
    // Every province must have cities and every city must have districts, checked by row through
    // the whole list.
    for (qsizetype p = 0; p < provinces.size(); ++p) {
        const QStringList cities = list.cities(p);
        EXPECT_FALSE(cities.isEmpty()) << qPrintable(provinces.at(p));
        EXPECT_EQ(QSet<QString>(cities.cbegin(), cities.cend()).size(), cities.size()) << qPrintable(provinces.at(p));
        for (qsizetype c = 0; c < cities.size(); ++c)
            EXPECT_FALSE(list.districts(p, c).isEmpty()) << qPrintable(cities.at(c));
    }
    const qsizetype zhejiang = provinces.indexOf("浙江省");
    const qsizetype hangzhou = list.cities(zhejiang).indexOf("杭州市");
    ASSERT_GE(hangzhou, 0);
    EXPECT_TRUE(list.districts(zhejiang, hangzhou).contains("西湖区"));
    // Beijing's only city has its own name.
    EXPECT_EQ(list.cities(QStringLiteral("北京市")), QStringList{"北京市"}) << "a municipality is its own city";
}

} // namespace
