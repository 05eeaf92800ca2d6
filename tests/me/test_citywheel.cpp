/*
 * Checks the three-column region wheel built from a small area list: the order of its columns, how
 * a turn in one column resets the later ones, and the text handed back when its done button is
 * tapped. Each test owns a fresh holder widget with the wheel at its top. Columns are turned only
 * through turnTo, which taps one row at a time and waits for the picker's didSelectRow, so the
 * wheel has settled before anything is read. Picked regions collect in chosen through the callback
 * registered in SetUp.
 */
#include "foundation/screenkit/pickerview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/arealist.h"
#include "me/cityviewcontroller.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <memory>

namespace {

// One city keyed by its name, with its districts as a string list; a province map holds these
// under the city's key.
QVariantMap wheelCity(const QString &name, const QStringList &districts)
{
    return {{name, districts}};
}

QVariantMap wheelProvince(const QString &name, const QVariantMap &cities)
{
    return {{name, cities}};
}

// Eleven provinces under the keys 0 to 10; the first one's cities under 2, 10 and 1.
QVariant wheelFixtureList()
{
    // The keys are strings, so their text order ("10" before "2") differs from their integer
    // order. Provinces 4 to 10 have one city and one district each. Keys 0 to 3 hold the edge
    // cases: cities out of key order, a city without districts, all three names equal, a city
    // repeated as a district, and a province without cities.
    QVariantMap root;
    for (int i = 4; i <= 10; ++i) {
        root.insert(QString::number(i),
                    wheelProvince(QStringLiteral("省%1").arg(i),
                                  {{"0", wheelCity(QStringLiteral("市%1").arg(i), {QStringLiteral("区%1").arg(i)})}}));
    }
    root.insert("0", wheelProvince(QStringLiteral("省0"), {
                                                              {"2", wheelCity(QStringLiteral("市2"), {"区c"})},
                                                              {"10", wheelCity(QStringLiteral("市10"), {})},
                                                              {"1", wheelCity(QStringLiteral("市1"), {"区a", "区b"})},
                                                          }));
    root.insert("1", wheelProvince(QStringLiteral("同名"), {{"0", wheelCity(QStringLiteral("同名"), {"同名"})}}));
    root.insert("2",
                wheelProvince(QStringLiteral("上海"), {{"0", wheelCity(QStringLiteral("浦东"), {"浦东", "陆家嘴"})}}));
    root.insert("3", wheelProvince(QStringLiteral("省3"), {}));
    return root;
}

class CityWheelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        holder = std::make_unique<QWidget>();
        // A phone-sized holder; the wheel takes its top 240 points.
        holder->resize(375, 667);
        wheel = new CityViewController(AreaList(wheelFixtureList()), holder.get());
        wheel->setGeometry(0, 0, 375, 240);
        wheel->handlecitySlectedBlock([this](const QString &region) { chosen.append(region); });
        // The done test reads chosen, so it would stay empty if this empty callback replaced the
        // first one.
        wheel->handlecitySlectedBlock({}); // ignored: the one before stays
        wheel->loadViewIfNeeded();
        holder->show();
        // Taps need a shown, exposed window, and a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
    }

    PickerView *picker() const { return wheel->picker(); }

    // Taps the rows next to the band until the column rests on row; the wheel hears of each turn
    // once it has settled.
    void turnTo(int component, int row)
    {
        QSignalSpy turns(picker(), &PickerView::didSelectRow);
        // At most 40 steps, so a column that never arrives ends in the assertion below instead of
        // looping.
        for (int guard = 0; guard < 40 && picker()->selectedRowInComponent(component) != row; ++guard) {
            const int current = picker()->selectedRowInComponent(component);
            const int next = current + (row > current ? 1 : -1);
            // Counting the signals before the click lets the wait see this turn's own signal, not
            // an earlier one.
            const qsizetype heard = turns.size();
            QTest::mouseClick(picker(), Qt::LeftButton, {}, picker()->rowRect(next, component).center().toPoint());
            ASSERT_TRUE(waitUntil([&] { return turns.size() > heard; }));
        }
        ASSERT_EQ(picker()->selectedRowInComponent(component), row);
    }

    std::unique_ptr<QWidget> holder;
    CityViewController *wheel = nullptr;
    QStringList chosen;
};

TEST_F(CityWheelTest, EveryColumnIsInTheIntegerOrderOfItsKeys)
{
    QStringList provinces{QStringLiteral("省0"), QStringLiteral("同名"), QStringLiteral("上海"), QStringLiteral("省3")};
    for (int i = 4; i <= 10; ++i)
        provinces.append(QStringLiteral("省%1").arg(i));
    // Text order of the keys would give 省0, 同名, 省10, 上海, …; integer order puts 省10 last.
    EXPECT_EQ(wheel->province(), provinces);
    EXPECT_EQ(picker()->rows(0), provinces);
    EXPECT_EQ(wheel->selectedProvince(), "省0");
    // The first province's cities sit under 2, 10 and 1, so integer order gives 市1, 市2, 市10, and
    // 市1's districts fill the third column.
    EXPECT_EQ(picker()->rows(1), QStringList({"市1", "市2", "市10"}));
    EXPECT_EQ(picker()->rows(2), QStringList({"区a", "区b"}));
    EXPECT_EQ(picker()->numberOfComponents(), 3);
    EXPECT_EQ(wheel->button()->title(), "完成");
}

TEST_F(CityWheelTest, EachColumnResetsTheOnesAfterIt)
{
    // 区b is selected first, so the reset of the district column to row 0 is visible when the city
    // turns.
    ASSERT_NO_FATAL_FAILURE(turnTo(2, 1));
    ASSERT_NO_FATAL_FAILURE(turnTo(1, 1));
    EXPECT_EQ(picker()->rows(2), QStringList({"区c"}));
    EXPECT_EQ(picker()->selectedRowInComponent(2), 0);
    ASSERT_NO_FATAL_FAILURE(turnTo(1, 2));
    EXPECT_TRUE(picker()->rows(2).isEmpty()) << "a city without districts";

    ASSERT_NO_FATAL_FAILURE(turnTo(0, 2));
    EXPECT_EQ(wheel->selectedProvince(), "上海");
    EXPECT_EQ(picker()->rows(1), QStringList({"浦东"}));
    EXPECT_EQ(picker()->rows(2), QStringList({"浦东", "陆家嘴"}));
    // The new province's rows are read at once, but the later columns' return to row 0 is waited
    // for.
    EXPECT_TRUE(waitUntil(
        [&] { return picker()->selectedRowInComponent(1) == 0 && picker()->selectedRowInComponent(2) == 0; }));
    ASSERT_NO_FATAL_FAILURE(turnTo(2, 1));
    // Going back to the first province from 陆家嘴 returns both later columns to row 0 and brings
    // 市1's districts back.
    ASSERT_NO_FATAL_FAILURE(turnTo(0, 0));
    EXPECT_EQ(picker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker()->selectedRowInComponent(2), 0);
    EXPECT_EQ(picker()->rows(2), QStringList({"区a", "区b"}));
}

TEST_F(CityWheelTest, DoneHandsBackTheRegionText)
{
    struct Case
    {
        const char *name;
        int province;
        int city;
        int district;
        const char *text;
    };
    // Each case turns the columns province first, so the later turns land on rows that exist. "An
    // empty district column" is 市10, whose district column has no rows, so the text ends in a
    // blank.
    const Case cases[] = {
        {"three names", 0, 0, 1, "省0 市1 区b"},
        {"an empty district column", 0, 2, 0, "省0 市10 "},
        {"all three equal", 1, 0, 0, "同名  "},
        {"city equals district", 2, 0, 0, "上海 浦东 "},
        {"city and district differ", 2, 0, 1, "上海 浦东 陆家嘴"},
        {"a province without cities", 3, 0, 0, "省3  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(turnTo(0, c.province));
        ASSERT_NO_FATAL_FAILURE(turnTo(1, c.city));
        ASSERT_NO_FATAL_FAILURE(turnTo(2, c.district));
        chosen.clear();
        // Cleared first, so each case sees only its own tap.
        QTest::mouseClick(wheel->button(), Qt::LeftButton, {}, wheel->button()->rect().center());
        EXPECT_EQ(chosen, QStringList{QString::fromUtf8(c.text)});
        EXPECT_TRUE(wheel->isVisible()) << "the presenter hides the wheel";
    }
    // Called directly, these pin the joining: three parts separated by single blanks. A district
    // equal to its city is left blank ("a b b" gives "a b "), and all three equal leave only the
    // province ("a  "). A city equal just to its province stays ("a a b").
    EXPECT_EQ(CityViewController::regionText("a", "a", "a"), "a  ");
    EXPECT_EQ(CityViewController::regionText("a", "b", "b"), "a b ");
    EXPECT_EQ(CityViewController::regionText("a", "a", "b"), "a a b");
    EXPECT_EQ(CityViewController::regionText("", "", ""), "  ");
}

} // namespace
