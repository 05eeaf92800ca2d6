// How the details list groups and labels what the service sends, apart from the widgets.
#include "earnings/detailreplies.h"
#include "earnings/detailtexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Runs the text through the engine's reply decoder as a JSON body and keeps only the decoded
// value, so each case starts from the variant shape the decoder gives for that body. The decoder's
// other results are ignored.
QVariant decodedJson(const char *json)
{
    return NetServiceEngine::decodeReplyBody(QByteArray(json), QStringLiteral("application/json")).value;
}

// The days of each month, as their dates.
QList<QStringList> incomeDates(const DetailReplies::Months<detailInfo> &months)
{
    // Flattens a Months result into one list of dates per month, in aryDetails order. One
    // EXPECT_EQ then checks both the grouping and the order of days within each month.
    QList<QStringList> dates;
    for (const QList<detailInfo> &days : months.aryDetails) {
        QStringList month;
        for (const detailInfo &day : days)
            month.append(day.date);
        dates.append(month);
    }
    return dates;
}

QList<QStringList> apprenticeDates(const DetailReplies::Months<apprenticeDetailInfo> &months)
{
    QList<QStringList> dates;
    for (const QList<apprenticeDetailInfo> &days : months.aryDetails) {
        QStringList month;
        for (const apprenticeDetailInfo &day : days)
            month.append(day.date_time.value_or(QStringLiteral("<none>")));
        dates.append(month);
    }
    return dates;
}

// An income reply is one object keyed by month. The keys come out ordered by their numeric value,
// newest first, and each month's days reverse the reply order. In the first case 201605 comes
// before 201604, and its days 01, 02, 03 become 03, 02, 01. "99" sorts last, although a text
// comparison would rank it above the six-digit keys, so the comparison is numeric. Anything that
// is not an object gives no months at all.
TEST(DetailGrouping, IncomeMonthsComeNewestFirstWithTheirDaysReversed)
{
    struct Case
    {
        const char *name;
        const char *data;
        QStringList months;
        QList<QStringList> days;
    };
    const Case cases[] = {
        {"April and May of one year: May first, its days 3, 2, 1",
         R"({"201604":[{"td_date":"2016-04-30"}],
             "201605":[{"td_date":"2016-05-01"},{"td_date":"2016-05-02"},{"td_date":"2016-05-03"}]})",
         {"201605", "201604"},
         {{"2016-05-03", "2016-05-02", "2016-05-01"}, {"2016-04-30"}}},
        {"numeric order, not text order",
         R"({"99":[], "202601":[], "201912":[]})",
         {"202601", "201912", "99"},
         {{}, {}, {}}},
        {"a month whose value is no list has no days", R"({"202601":"none"})", {"202601"}, {{}}},
        {"days that are no objects are left out",
         R"({"202601":[1,"x",null,{"td_date":"2026-01-02"}]})",
         {"202601"},
         {{"2026-01-02"}}},
        {"an empty list instead of an object", "[]", {}, {}},
        {"a text instead of an object", R"("202601")", {}, {}},
        {"nothing", "null", {}, {}},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE attaches the case name to every failure in this iteration, so a failing
        // expectation names the table row it came from.
        SCOPED_TRACE(c.name);
        const DetailReplies::Months<detailInfo> months = DetailReplies::incomeMonths(decodedJson(c.data));
        EXPECT_EQ(months.aryMonth, c.months);
        EXPECT_EQ(incomeDates(months), c.days);
    }
}

// A day reads its two amounts as text whatever JSON type they arrive in. Strings pass unchanged,
// so "12.50" keeps its trailing zero. Numbers are converted without padding: 12.5 stays "12.5" and
// 0 becomes "0". A missing or null amount becomes "0", a missing date becomes the empty text, and
// unknown keys are ignored.
TEST(DetailGrouping, ADayTakesItsAmountsAsTextAndZeroWhenMissing)
{
    struct Case
    {
        const char *name;
        const char *day;
        detailInfo expected;
    };
    const Case cases[] = {
        {"texts", R"({"td_date":"2026-05-03","td_income":"12.50","td_expend":"3"})", {"2026-05-03", "12.50", "3"}},
        {"numbers", R"({"td_date":"2026-05-03","td_income":12.5,"td_expend":0})", {"2026-05-03", "12.5", "0"}},
        {"missing amounts", R"({"td_date":"2026-05-03"})", {"2026-05-03", "0", "0"}},
        {"null amounts and other keys", R"({"td_income":null,"extra":"x"})", {"", "0", "0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<detailInfo> day = detailInfo::fromReply(decodedJson(c.day));
        // ASSERT_TRUE returns from the whole test, so a case that yields no day stops the
        // remaining cases instead of dereferencing an empty optional on the next line.
        ASSERT_TRUE(day.has_value());
        EXPECT_EQ(*day, c.expected);
    }
    // A top-level list is not an object, so fromReply gives no day at all rather than an
    // all-default one.
    EXPECT_FALSE(detailInfo::fromReply(decodedJson("[]")).has_value());
}

// An apprentice reply carries a flat "list" of days. apprenticeDays keeps the items that are
// objects; apprenticeMonths orders them newest first, groups them by year and month, and keys each
// group by its newest full date. In the second case 11-02, 12-01, 11-20 sort to 12-01, 11-20,
// 11-02, giving groups [12-01] and [11-20, 11-02] with keys 12-01 and 11-20. Equal dates keep
// their reply order. A day without a date sorts after all others into its own group keyed by the
// empty text.
TEST(DetailGrouping, ApprenticeDaysGroupByMonthNewestFirst)
{
    struct Case
    {
        const char *name;
        const char *data;
        QStringList months;
        QList<QStringList> days;
    };
    const Case cases[] = {
        {"the example days: May 2016, April 2016, May 2015",
         R"({"list":[{"date_time":"2016-05-02"},{"date_time":"2015-05-20"},{"date_time":"2016-04-30"}]})",
         {"2016-05-02", "2016-04-30", "2015-05-20"},
         {{"2016-05-02"}, {"2016-04-30"}, {"2015-05-20"}}},
        {"days of one month together, newest first; the key is the newest day",
         R"({"list":[{"date_time":"2026-11-02"},{"date_time":"2026-12-01"},{"date_time":"2026-11-20"}]})",
         {"2026-12-01", "2026-11-20"},
         {{"2026-12-01"}, {"2026-11-20", "2026-11-02"}}},
        {"equal dates keep their order",
         R"({"list":[{"date_time":"2026-01-01","invite_num":"1"},{"date_time":"2026-01-01","invite_num":"2"}]})",
         {"2026-01-01"},
         {{"2026-01-01", "2026-01-01"}}},
        {"a day without a date sorts last in a group of its own",
         R"({"list":[{"invite_num":"1"},{"date_time":"2026-01-01"}]})",
         {"2026-01-01", ""},
         {{"2026-01-01"}, {"<none>"}}},
        {"list items that are no objects are left out",
         R"({"list":[3,{"date_time":"2026-01-01"}]})",
         {"2026-01-01"},
         {{"2026-01-01"}}},
        {"a list that is no list", R"({"list":{"date_time":"2026-01-01"}})", {}, {}},
        {"data that is no object", R"([{"date_time":"2026-01-01"}])", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both steps run on each case, so a "list" that is no list, or a body that is no object,
        // must come out of the pair as no months.
        const auto months = DetailReplies::apprenticeMonths(DetailReplies::apprenticeDays(decodedJson(c.data)));
        EXPECT_EQ(months.aryMonth, c.months);
        EXPECT_EQ(apprenticeDates(months), c.days);
    }
}

// apprenticeTotal reads one top-level key as text. A string is returned as sent, and a number is
// converted without padding, so 18.5 gives "18.5". A missing key, or a body that is not an object,
// gives "0".
TEST(DetailGrouping, ApprenticeTotalsAreTheTextsSentOrZero)
{
    struct Case
    {
        const char *name;
        const char *data;
        QString apprentices;
        QString reward;
    };
    const Case cases[] = {
        {"texts", R"({"total_invite_num":"7","total_invite_reward":"18.50"})", "7", "18.50"},
        {"numbers", R"({"total_invite_num":7,"total_invite_reward":18.5})", "7", "18.5"},
        {"missing", "{}", "0", "0"},
        {"data that is no object", "[]", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant data = decodedJson(c.data);
        EXPECT_EQ(DetailReplies::apprenticeTotal(data, QStringLiteral("total_invite_num")), c.apprentices);
        EXPECT_EQ(DetailReplies::apprenticeTotal(data, QStringLiteral("total_invite_reward")), c.reward);
    }
}

// An income month key is six digits, year then month, and becomes "yyyy年M月" with the month's
// leading zero dropped: 05 gives 5 and 00 gives 0. With the second argument true, the key is a
// whole dashed date as apprentice groups use, and only its year and month are shown. Keys of any
// other shape come back unchanged, including a dashed key passed with false.
TEST(DetailTexts, MonthTitlesAndDayTitles)
{
    struct MonthCase
    {
        const char *name;
        const char *key;
        bool withoutDashes;
        QString title;
    };
    const MonthCase months[] = {
        {"May loses its zero", "202605", false, "2026年5月"},
        {"December", "202612", false, "2026年12月"},
        {"month zero", "202600", false, "2026年0月"},
        {"an apprentice key is a whole date", "2015-05-20", true, "2015年5月"},
        {"an apprentice key in October", "2015-10-01", true, "2015年10月"},
        {"too short: as it is", "20261", false, "20261"},
        {"not digits: as it is", "2026ab", false, "2026ab"},
        {"dashes in an income key: as it is", "2026-05", false, "2026-05"},
        {"empty", "", true, ""},
    };
    for (const MonthCase &c : months) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailTexts::monthTitle(QString::fromUtf8(c.key), c.withoutDashes), c.title);
    }
    struct DayCase
    {
        const char *name;
        const char *date;
        QString title;
    };
    // A date gets a month-and-day title only when it splits at dashes into exactly three numeric
    // parts. The month loses a leading zero, but the day keeps its text as written, so 03 stays 03
    // and 3 stays 3. Any other shape is returned unchanged.
    const DayCase days[] = {
        {"May 3: the day keeps its zero", "2026-05-03", "5月03日"},
        {"December 25", "2026-12-25", "12月25日"},
        {"a one-digit month stays", "2026-5-3", "5月3日"},
        {"slashes: as it is", "2026/05/03", "2026/05/03"},
        {"two parts: as it is", "2026-05", "2026-05"},
        {"four parts: as it is", "2026-05-03-01", "2026-05-03-01"},
        {"letters: as it is", "2026-ab-03", "2026-ab-03"},
        {"empty", "", ""},
    };
    for (const DayCase &c : days) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailTexts::dayTitle(QString::fromUtf8(c.date)), c.title);
    }
}

// Month rows sum their days; day rows show one day. Income gets a plus sign and green, an expense
// gets a minus sign and red, both with two decimals. Only month rows carry the arrow. Apprentice
// rows show the count in grey and the reward as income in green.
TEST(DetailTexts, RowsShowSumsAndAmountsWithTheirSignsAndColours)
{
    const QColor green(0, 255, 0);
    const QColor red(255, 0, 0);
    const QColor grey = QColor::fromRgbF(0.2, 0.2, 0.2);
    // Ten days of 0.10 income and 0.30 expense give a month of +1.00 and -3.00. In binary floating
    // point these sums are not exactly 1 or 3 before the two-decimal rounding.
    QList<detailInfo> tenths;
    for (int i = 0; i < 10; ++i)
        tenths.append({QStringLiteral("2026-05-%1").arg(i + 1, 2, 10, QLatin1Char('0')), "0.10", "0.30"});
    // value() throws if fromReply gave nothing, and each body here is an object. The counts add to
    // 2147483647 + 1 + 0, with the text "x" counting as zero, which is one past the largest 32-bit
    // int. The rewards add to 1.25 + 2.5 = 3.75, since the third day has none.
    const QList<apprenticeDetailInfo> apprentices{
        apprenticeDetailInfo::fromReply(decodedJson(R"({"invite_num":"2147483647","total_reward":"1.25"})")).value(),
        apprenticeDetailInfo::fromReply(decodedJson(R"({"invite_num":"1","total_reward":"2.5"})")).value(),
        apprenticeDetailInfo::fromReply(decodedJson(R"({"invite_num":"x"})")).value(),
    };
    struct Case
    {
        const char *name;
        DetailTexts::Row row;
        DetailTexts::Row expected;
    };
    // Rounding to nothing gives an unsigned zero: -0.001 income shows "+0.00" and a 0.004 expense
    // shows "0.00", never "-0.00". An empty income text counts as zero.
    const Case cases[] = {
        {"income month: ten days of 0.10 and 0.30",
         DetailTexts::incomeMonthRow("202605", tenths),
         {"2026年5月", "+1.00", green, "-3.00", red, true}},
        {"income month without days",
         DetailTexts::incomeMonthRow("202605", {}),
         {"2026年5月", "+0.00", green, "0.00", red, true}},
        // An expense that is no number counts as none: "0.00", never a negative zero.
        {"income day",
         DetailTexts::incomeDayRow({"2026-05-03", "12.5", "abc"}),
         {"5月03日", "+12.50", green, "0.00", red, false}},
        {"income day with expenses that round to nothing",
         DetailTexts::incomeDayRow({"2026-05-04", "-0.001", "0.004"}),
         {"5月04日", "+0.00", green, "0.00", red, false}},
        {"income day with an expense",
         DetailTexts::incomeDayRow({"2026-05-05", "", "0.5"}),
         {"5月05日", "+0.00", green, "-0.50", red, false}},
        {"apprentice month: counts past 32 bits do not wrap",
         DetailTexts::apprenticeMonthRow("2026-05-03", apprentices),
         {"2026年5月", "2147483648", grey, "+3.75", green, true}},
        {"apprentice day: the count as it comes",
         DetailTexts::apprenticeDayRow(apprentices.at(1)),
         {"", "1", grey, "+2.50", green, false}},
    };
    // Fields are compared one at a time so a failure names the field that differs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row.date, c.expected.date);
        EXPECT_EQ(c.row.income, c.expected.income);
        EXPECT_EQ(c.row.incomeColor, c.expected.incomeColor);
        EXPECT_EQ(c.row.expense, c.expected.expense);
        EXPECT_EQ(c.row.expenseColor, c.expected.expenseColor);
        EXPECT_EQ(c.row.arrow, c.expected.arrow);
    }
}

// amountTotal takes the optional total text. A number is shown with two decimals, so "200" becomes
// "200.00" while "99.75" stays. Blanks, a missing value or text that is no number all show "0.00".
TEST(DetailTexts, TotalsCountBlankAsZero)
{
    struct Case
    {
        const char *name;
        std::optional<QString> total;
        QString shown;
    };
    const Case cases[] = {
        {"an amount", QStringLiteral("99.75"), "99.75"}, {"a whole number", QStringLiteral("200"), "200.00"},
        {"blank", QStringLiteral("  "), "0.00"},         {"missing", std::nullopt, "0.00"},
        {"not a number", QStringLiteral("abc"), "0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailTexts::amountTotal(c.total), c.shown);
    }
}

// ranking reads data.invite_order from the envelope and keeps its object items in reply order. It
// drops "junk" and ignores keys it does not use, such as nickname. rankTitle is one-based, and the
// count shows as text whether sent as "12" or as 30. A missing reward leaves nothing between the
// count and the coin unit.
TEST(DetailGrouping, TheRankingKeepsTheReplyOrderAndIgnoresOtherKeys)
{
    const ServiceEnvelope reply(decodedJson(R"({"code":"0000","data":{"invite_order":[
        {"invite_num":"12","invite_reward":"3.50","parent_id":"1","nickname":"x"},
        {"invite_num":30,"invite_reward":"9"},
        "junk",
        {"invite_num":"1"}]}})"));
    const QList<ApprenticeMdel> ranking = DetailReplies::ranking(reply);
    // Checking the size before the loop keeps the at() calls below inside the list.
    ASSERT_EQ(ranking.size(), 3);
    QStringList texts;
    for (int i = 0; i < ranking.size(); ++i)
        texts << DetailTexts::rankTitle(i) + DetailTexts::rankCount(ranking.at(i))
                     + DetailTexts::rankReward(ranking.at(i));
    EXPECT_EQ(texts, QStringList({"第1名12个3.50金币", "第2名30个9金币", "第3名1个金币"}));
    EXPECT_EQ(ranking.at(0).parent_id, QStringLiteral("1"));
    // When data is a list instead of an object there is no invite_order, so the ranking is empty.
    EXPECT_TRUE(DetailReplies::ranking(ServiceEnvelope(decodedJson(R"({"code":"0000","data":[]})"))).isEmpty());
}

// dealid arrives as the text "42" and is read as the number 42, while money and type are read from
// JSON numbers.
TEST(DetailGrouping, AMovementRecordReadsItsNumbers)
{
    const std::optional<DetailModel> model = DetailModel::fromReply(
        decodedJson(R"({"dealid":"42","account":"6222","money":12.5,"notes":"提现","time":"t","type":2})"));
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->dealid, 42);
    EXPECT_EQ(model->account, QStringLiteral("6222"));
    EXPECT_EQ(model->money, 12.5);
    EXPECT_EQ(model->type, 2);
    // 1e300 is a valid JSON number but lies far outside the id's integer range, so the id is left
    // empty rather than truncated. A null money likewise gives no value. The body is still an
    // object, so a model is returned.
    const std::optional<DetailModel> empty = DetailModel::fromReply(decodedJson(R"({"dealid":1e300,"money":null})"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->dealid.has_value()) << "out of range is no id";
    EXPECT_FALSE(empty->money.has_value());
}

} // namespace
