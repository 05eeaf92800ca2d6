/*
 * Checks the text and list presence helpers, whitespace stripping and the code comparison exposed
 * by the shared operator center, mostly as parameterised tables run through center(). Each row
 * carries a name that is streamed into its failure messages. The last test checks that values set
 * through center() read back through shareInstance(), and that a destroyed delegate is no longer
 * returned.
 */
#include "casename.h"
#include "centertesting.h"
#include "foundation/util/operatorcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QVariantList>

namespace {

// One row: any variant, whether it counts as present text, and availableString's answer, which is
// empty whenever the text is absent.
struct PresenceCase
{
    const char *name;
    QVariant value;
    bool available;
    QString trimmed; // availableString
};

class StringPresence : public ::testing::TestWithParam<PresenceCase>
{};

TEST_P(StringPresence, AvailabilityAndTrimmedText)
{
    const PresenceCase &c = GetParam();
    EXPECT_EQ(center().isCurrentStringAvailable(c.value), c.available) << c.name;
    EXPECT_EQ(center().availableString(c.value), c.trimmed) << c.name;
}

// Only string variants count, so null, numbers and lists are absent. Whitespace alone, including
// U+3000 and U+00A0, is absent too. Yet a lone line break counts and comes back untouched, while
// blanks and tabs around present text are stripped.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringPresence,
    ::testing::Values(PresenceCase{"nothing", QVariant(), false, ""},
                      PresenceCase{"json null", QVariant::fromValue(nullptr), false, ""},
                      PresenceCase{"number", QVariant(qlonglong(5)), false, ""},
                      PresenceCase{"double", QVariant(1.5), false, ""},
                      PresenceCase{"list", QVariant(QVariantList{QStringLiteral("a")}), false, ""},
                      PresenceCase{"empty text", QVariant(QString()), false, ""},
                      PresenceCase{"blank tab blank", QVariant(QStringLiteral(" \t ")), false, ""},
                      PresenceCase{"ideographic space", QVariant(QStringLiteral("\u3000\u00a0")), false, ""},
                      PresenceCase{"one letter", QVariant(QStringLiteral("a")), true, "a"},
                      PresenceCase{"one line break", QVariant(QStringLiteral("\n")), true, "\n"},
                      PresenceCase{"padded", QVariant(QStringLiteral("\t 0000  ")), true, "0000"},
                      PresenceCase{"inner blanks stay", QVariant(QStringLiteral(" a b ")), true, "a b"}),
    CaseName());

TEST(ArrayPresence, OnlyNonEmptyListsCount)
{
    // True only for a list variant with at least one element, and a QStringList counts as a list.
    EXPECT_TRUE(center().isCurrentArrayAvailable(QVariantList{1}));
    EXPECT_TRUE(center().isCurrentArrayAvailable(QStringList{QStringLiteral("x")}));
    EXPECT_FALSE(center().isCurrentArrayAvailable(QVariantList{}));
    EXPECT_FALSE(center().isCurrentArrayAvailable(QVariant()));
    EXPECT_FALSE(center().isCurrentArrayAvailable(QVariant::fromValue(nullptr)));
    // Not lists: a reply that sends an object or a text where a list belongs.
    EXPECT_FALSE(center().isCurrentArrayAvailable(QVariantMap{{"a", 1}}));
    EXPECT_FALSE(center().isCurrentArrayAvailable(QStringLiteral("abc")));
    EXPECT_FALSE(center().isCurrentArrayAvailable(qlonglong(3)));
}

TEST(ReplaceWhiteSpace, CardNumbersAndAccountNamesComeOutBare)
{
    // Spaces, CR and LF are removed everywhere, so a card number split over lines joins into one
    // run of digits. A missing value gives empty text.
    EXPECT_EQ(center().replaceWhiteSpaceAndNewLine(QStringLiteral("  6222 0212\r\n3456 7890\n 123 ")),
              QStringLiteral("6222021234567890123"));
    EXPECT_EQ(center().replaceWhiteSpaceAndNewLine(QStringLiteral("   ")), QString());
    EXPECT_EQ(center().replaceWhiteSpaceAndNewLine(QVariant()), QString());
    // Inner tabs stay; line breaks other than CR and LF are only trimmed at the ends.
    EXPECT_EQ(center().replaceWhiteSpaceAndNewLine(QStringLiteral("a\tb\r")), QStringLiteral("a\tb"));
    EXPECT_EQ(center().replaceWhiteSpaceAndNewLine(QStringLiteral("\u2028ab\u2028")), QStringLiteral("ab"));
}

// One row: two variants and whether isCurrentStringA treats them as the same code.
struct CompareCase
{
    const char *name;
    QVariant a;
    QVariant b;
    bool equal;
};

class CodeComparison : public ::testing::TestWithParam<CompareCase>
{};

TEST_P(CodeComparison, Answers)
{
    const CompareCase &c = GetParam();
    EXPECT_EQ(center().isCurrentStringA(c.a, c.b), c.equal) << c.name;
    // Each pair is also tried the other way round, so the answer must not depend on argument
    // order.
    EXPECT_EQ(center().isCurrentStringA(c.b, c.a), c.equal) << c.name << " (swapped)";
}

// Texts compare without regard to case, and lengths must match, so padding or one zero fewer
// fails. Digit runs compare by value, so 01b2 matches 1b02. Empty, missing, blank or non-text
// values never match, not even themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeComparison,
    ::testing::Values(CompareCase{"same code", QStringLiteral("0000"), QStringLiteral("0000"), true},
                      CompareCase{"case differs", QStringLiteral("ok"), QStringLiteral("OK"), true},
                      CompareCase{"shorter zeros", QStringLiteral("0000"), QStringLiteral("000"), false},
                      CompareCase{"other code", QStringLiteral("0000"), QStringLiteral("5000"), false},
                      CompareCase{"two empty", QString(), QString(), false},
                      CompareCase{"two missing", QVariant(), QVariant(), false},
                      CompareCase{"two blanks", QStringLiteral(" "), QStringLiteral(" "), false},
                      CompareCase{"number against text", qlonglong(5000), QStringLiteral("5000"), false},
                      CompareCase{"null against text", QVariant::fromValue(nullptr), QStringLiteral("0000"), false},
                      CompareCase{"digit runs by value", QStringLiteral("01b2"), QStringLiteral("1b02"), true},
                      CompareCase{"digit runs differ", QStringLiteral("a10"), QStringLiteral("a01"), false},
                      CompareCase{"padding counts in length", QStringLiteral(" 0000"), QStringLiteral("0000"), false}),
    CaseName());

TEST(OperatorCenterSlots, OneInstanceHoldsTheSlots)
{
    // shareInstance returns one object, and a value set through center() reads back through it.
    EXPECT_EQ(OperatorCenter::shareInstance(), OperatorCenter::shareInstance());
    center().setTaobaoId(QStringLiteral("tb-42"));
    EXPECT_EQ(OperatorCenter::shareInstance()->taobaoId(), QStringLiteral("tb-42"));

    auto delegate = std::make_unique<QObject>();
    center().setAppDelegate(delegate.get());
    EXPECT_EQ(center().appDelegate(), delegate.get());
    // Once the delegate object is destroyed, the getter returns null instead of the old pointer.
    delegate.reset();
    EXPECT_EQ(center().appDelegate(), nullptr) << "a destroyed delegate is not handed out";
}

} // namespace
