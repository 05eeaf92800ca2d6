/*
 * Checks OperatorCenter's input checks, text measuring, device-model lookup, signed-address
 * building, binary formatting and plain fields, all through the shared instance that center()
 * returns. The input checks share one parameterised body. Each CheckCase carries a pointer to the
 * member to call, the text and the expected answer, and one instantiation covers each kind of
 * input. Tests that set Config overrides clear them afterwards. Because the instance lives across
 * tests, the audio and shaking flags are set back at the end.
 */
#include "casename.h"
#include "centertesting.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QUrl>
#include <QUrlQuery>

namespace {

struct CheckCase
{
    const char *name;
    // A pointer to a const member taking a QString, so any of the checks below fits this one field
    // and is called on center().
    bool (OperatorCenter::*check)(const QString &) const;
    QString text;
    bool accepted;
};

class InputChecks : public ::testing::TestWithParam<CheckCase>
{};

TEST_P(InputChecks, Answer)
{
    const CheckCase &c = GetParam();
    // The text goes into the failure message, so a failing row shows its input.
    EXPECT_EQ((center().*c.check)(c.text), c.accepted) << c.text.toStdString();
}

const auto mobile = &OperatorCenter::isCurrentMobileNumAvailable;
const auto email = &OperatorCenter::isCurrentEmailAddressAvailable;
const auto chinese = &OperatorCenter::isCurrentIsChinese;
const auto identity = &OperatorCenter::isCurrentIdentityCardAvailable;
const auto url = &OperatorCenter::isCurrentURLAvaliable;
const auto pureInt = &OperatorCenter::isPureInt;
const auto pureFloat = &OperatorCenter::isPureFloat;
const auto includesChinese = &OperatorCenter::isCurrentIncludeChinese;
const auto pinyin = &OperatorCenter::isCurrentStringContainPinyin;

// The answer depends on the three-digit prefix: 138, 147, 150, 170, 176, 178 and 184 pass, while
// 154, 145, 171, 199 and 166 fail. The number must be exactly eleven ASCII digits; a country
// prefix, a letter, full-width digits and blanks are rejected.
INSTANTIATE_TEST_SUITE_P(
    Mobile, InputChecks,
    ::testing::Values(CheckCase{"138", mobile, "13812345678", true}, CheckCase{"147", mobile, "14712345678", true},
                      CheckCase{"150", mobile, "15012345678", true}, CheckCase{"170", mobile, "17012345678", true},
                      CheckCase{"176", mobile, "17612345678", true}, CheckCase{"178", mobile, "17812345678", true},
                      CheckCase{"184", mobile, "18412345678", true}, CheckCase{"154", mobile, "15412345678", false},
                      CheckCase{"145", mobile, "14512345678", false}, CheckCase{"171", mobile, "17112345678", false},
                      CheckCase{"199", mobile, "19912345678", false}, CheckCase{"166", mobile, "16612345678", false},
                      CheckCase{"ten digits", mobile, "1381234567", false},
                      CheckCase{"country prefix", mobile, "+8613812345678", false},
                      CheckCase{"twelve digits", mobile, "138123456789", false},
                      CheckCase{"letter inside", mobile, "1381234567a", false},
                      CheckCase{"full-width digits", mobile, QStringLiteral("１３８１２３４５６７８"), false},
                      CheckCase{"blank", mobile, "           ", false}),
    CaseName());

// The part after the last dot must be short: "example.museum" fails while ".cn" and ".com" pass.
// Nothing may follow the address.
INSTANTIATE_TEST_SUITE_P(Email, InputChecks,
                         ::testing::Values(CheckCase{"letters and dots", email, "li.lei@example.cn", true},
                                           CheckCase{"plus and digits", email, "a+1@mail.qq.com", true},
                                           CheckCase{"no dot after at", email, "lilei@example", false},
                                           CheckCase{"long top level", email, "lilei@example.museum", false},
                                           CheckCase{"no at", email, "lilei.example.cn", false},
                                           CheckCase{"trailing text", email, "a@b.cn x", false},
                                           CheckCase{"empty", email, "", false}),
                         CaseName());

// isCurrentIsChinese wants every character Chinese, so one Latin letter or a middle dot fails, and
// so does an empty text. The includes check tests the range strictly between U+4E00 and U+9FFF, so
// those two code points alone give false. The pinyin check answers true for Chinese and false for
// ASCII letters.
INSTANTIATE_TEST_SUITE_P(
    Names, InputChecks,
    ::testing::Values(CheckCase{"two characters", chinese, QStringLiteral("李雷"), true},
                      CheckCase{"latin after", chinese, QStringLiteral("李雷a"), false},
                      CheckCase{"latin before", chinese, QStringLiteral("a李雷"), false},
                      CheckCase{"latin name", chinese, "Li Lei", false},
                      CheckCase{"middle dot", chinese, QStringLiteral("阿·木"), false},
                      CheckCase{"empty", chinese, "", false},
                      CheckCase{"includes", includesChinese, QStringLiteral("abc中"), true},
                      CheckCase{"bounds excluded", includesChinese, QStringLiteral("\u4e00\u9fff"), false},
                      CheckCase{"none", includesChinese, "abc", false},
                      CheckCase{"pinyin chinese", pinyin, QStringLiteral("中"), true},
                      CheckCase{"pinyin ascii", pinyin, "zhong", false}, CheckCase{"pinyin empty", pinyin, "", false}),
    CaseName());

// Identity numbers have 15 digits, or 18 with an optional final X; 16 digits, or an X elsewhere,
// fail. The integer check allows surrounding whitespace and a sign, but not a sign alone. The
// float check takes an exponent and a leading dot, but not trailing text or a second dot.
INSTANTIATE_TEST_SUITE_P(
    Numbers, InputChecks,
    ::testing::Values(CheckCase{"id 18 digits", identity, "110101199001011234", true},
                      CheckCase{"id 17 and X", identity, "11010119900101123X", true},
                      CheckCase{"id 15 digits", identity, "110101900101123", true},
                      CheckCase{"id 16 digits", identity, "1101011990010112", false},
                      CheckCase{"id x in the middle", identity, "1101011990x101123", false},
                      CheckCase{"int", pureInt, "-42", true}, CheckCase{"int padded", pureInt, " 42\n", true},
                      CheckCase{"int with dot", pureInt, "4.2", false}, CheckCase{"int empty", pureInt, "", false},
                      CheckCase{"int sign only", pureInt, "+", false}, CheckCase{"float", pureFloat, "3.14", true},
                      CheckCase{"float exp", pureFloat, "-1e5", true},
                      CheckCase{"float dot first", pureFloat, ".5", true},
                      CheckCase{"float text", pureFloat, "3.14abc", false},
                      CheckCase{"float two dots", pureFloat, "1.2.3", false}),
    CaseName());

// The ftp address passes just as the http one does. A "javascript:" text, a host ending in a dot
// and a blank text fail.
INSTANTIATE_TEST_SUITE_P(Urls, InputChecks,
                         ::testing::Values(CheckCase{"http", url, "http://web.twk.example/task?id=1", true},
                                           CheckCase{"ftp", url, "ftp://host/file", true},
                                           CheckCase{"javascript", url, "javascript:alert(1)", false},
                                           CheckCase{"ends in dot", url, "http://host.", false},
                                           CheckCase{"blank", url, " ", false}),
                         CaseName());

TEST(BankCard, LengthAloneDecides)
{
    // Only the length counts: 16 to 19 letters pass with no bank name, while 0, 15 or 20 digits
    // fail even with a bank name.
    for (int length : {16, 17, 18, 19})
        EXPECT_TRUE(center().isCurrentBankcardNoAvailable(QString(length, QLatin1Char('a')), QString())) << length;
    for (int length : {0, 15, 20})
        EXPECT_FALSE(
            center().isCurrentBankcardNoAvailable(QString(length, QLatin1Char('6')), QStringLiteral("工商银行")))
            << length;
}

TEST(TextMetrics, WidthIsTheLaidOutWidthPlusThreePerUnit)
{
    const QString text = QStringLiteral("提现金额");
    const qreal laidOut = QFontMetricsF(systemFontOfSize(15)).horizontalAdvance(text);
    // The expected width is the laid-out width plus 3 per character: "提现金额" has four characters,
    // so laidOut + 12.
    EXPECT_NEAR(center().textWidthForHeight(20, 15, text), laidOut + 12, 0.01);
    EXPECT_EQ(center().textWidthForHeight(20, 15, QString()), 0);
    // Grows with the text and the size; the widest line counts.
    EXPECT_LT(center().textWidthForHeight(20, 13, text), center().textWidthForHeight(20, 17, text));
    const QString twoLines = QStringLiteral("短\n长长长长");
    // Only the widest line's laid-out width counts, but the extra counts every character of the
    // text, newline included. "短\n长长长长" has six, so the expected value is the width of "长长长长" +
    // 18.
    EXPECT_NEAR(center().textWidthForHeight(20, 15, twoLines),
                QFontMetricsF(systemFontOfSize(15)).horizontalAdvance(QStringLiteral("长长长长")) + 3 * 6, 0.01);
}

TEST(TextMetrics, HeightsWrapToTheWidth)
{
    const QString text = QStringLiteral("任务审核通过后，金币将在规定时间内发放到您的账户，请注意查收。");
    // One character in a wide column gives a single line's height, which must exceed the 14-point
    // size.
    const qreal line = center().textHeightForWidth(1000, 14, QStringLiteral("一"));
    EXPECT_GT(line, 14);
    const qreal wrapped = center().textHeightForWidth(100, 14, text);
    // Half a point of slack absorbs rounding in the summed line heights.
    EXPECT_GE(wrapped, 4 * line - 0.5) << "a narrow column takes several lines";
    EXPECT_EQ(center().textHeightForWidth(100, 14, QString()), 0);

    const QString word = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    // heightForString takes the text, the size and the width, in that order. A 52-letter word with
    // no break point must still wrap at width 60, to more than two and a half lines.
    const float anywhere = center().heightForString(word, 14, 60);
    EXPECT_GT(anywhere, 2.5f * float(line)) << "one long word still wraps inside itself";
}

class DeviceModel : public ::testing::Test
{
protected:
    void setMachine(const char *machine)
    {
        // Replaces the device's machine identifier with the given one; TearDown clears it.
        Config::instance().setOverride(QLatin1String(Config::DeviceMachine), QString::fromLatin1(machine));
    }
    void TearDown() override { Config::instance().clearOverrides(); }
};

TEST_F(DeviceModel, NamesAndFontRuleFollowTheSetting)
{
    // Known identifiers map to model names. The lookup is case-sensitive, and an identifier it
    // does not know, including an empty one, reports "i386". In this table, larger fonts are off
    // only for the iPhone 5s, 5c, 4 and 2G rows.
    const struct
    {
        const char *machine;
        const char *model;
        bool largerFonts;
    } cases[] = {
        {"x86_64", "iPhone Simulator", true}, {"i386", "iPhone Simulator", true},
        {"iPhone7,2", "iPhone 6", true},      {"iPhone7,1", "iPhone 6 Plus", true},
        {"iPhone6,2", "iPhone 5s", false},    {"iPhone5,3", "iPhone 5c", false},
        {"iPhone3,3", "iPhone 4", false},     {"iPhone1,1", "iPhone 2G", false},
        {"iPod5,1", "iPod Touch 5G", true},   {"iPad2,7", "iPad Mini 1G", true},
        {"iPad4,6", "iPad Mini 2G", true},    {"iPhone8,1", "i386", true},
        {"iphone7,2", "i386", true},          {"", "i386", true},
    };
    for (const auto &c : cases) {
        setMachine(c.machine);
        // getSysInfo returns the configured identifier unchanged.
        EXPECT_EQ(center().getSysInfo(), QString::fromLatin1(c.machine));
        EXPECT_EQ(center().platformType(), QString::fromLatin1(c.model)) << c.machine;
        EXPECT_EQ(center().getFontWithSystem(), c.largerFonts) << c.machine;
    }
}

TEST(SignedAddress, PairsCarryTheSignatureOverRawValues)
{
    QVariantMap dic{{"userid", "12"}, {"phone_id", "abc"}};
    // Signs the dictionary in place with the configured key, then appends every pair as the query,
    // in the map's key order, sign_pwd included.
    const QString address = center().getUrlWithBaseUrl(QStringLiteral("http://web.twk.example/task/list"), dic);
    ASSERT_TRUE(dic.contains("sign_pwd")) << "signed in place";
    const QString signature = dic.value("sign_pwd").toString();
    // The signature covers the values as given, before any escaping.
    EXPECT_EQ(signature, externalMd5("phone_id=abcuserid=12key=" + Config::instance().signKey().toUtf8()));
    EXPECT_EQ(address, QStringLiteral("http://web.twk.example/task/list?phone_id=abc&sign_pwd=") + signature
                           + QStringLiteral("&userid=12"));
}

TEST(SignedAddress, EmptyDictionaryGivesOnlyTheSignature)
{
    QVariantMap dic;
    const QString address = center().getUrlWithBaseUrl(QStringLiteral("http://h/p"), dic);
    // An empty dictionary still gains a signature, so the query is sign_pwd alone: 32 lower-case
    // hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://h/p\\?sign_pwd=[0-9a-f]{32}$")).match(address).hasMatch())
        << address.toStdString();
}

TEST(SignedAddress, HostileValuesCannotRewriteTheQuery)
{
    // The value holds '&', '#', '+', '=', a space, Chinese text and a lone '%', and each of these
    // must be escaped for the query to keep its shape.
    const QString hostile = QStringLiteral("a&userid=999#frag+x=y 中文%");
    QVariantMap dic{{"name", hostile}, {"userid", "12"}};
    const QString address = center().getUrlWithBaseUrl(QStringLiteral("http://h/a b/页"), dic);
    // StrictMode fails on unescaped characters, so a valid parse shows the path's space and
    // Chinese text were encoded too.
    const QUrl parsed(address, QUrl::StrictMode);
    ASSERT_TRUE(parsed.isValid()) << address.toStdString();
    EXPECT_EQ(parsed.path(), QStringLiteral("/a b/页"));
    EXPECT_TRUE(parsed.fragment().isEmpty());
    const QUrlQuery query(parsed);
    // Only one userid survives: the "&userid=999" inside the value stays part of name.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("userid")), QStringList{QStringLiteral("12")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), hostile);
    // What the service checks: the signature over the raw values.
    QVariantMap raw{{"name", hostile}, {"userid", "12"}};
    // A fresh map signed with the default key gives the signature the query must carry, computed
    // over the unescaped value.
    md5(raw);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sign_pwd")), raw.value("sign_pwd").toString());
}

TEST(Binary, DigitsPaddedToTheLength)
{
    // Pads with zeros to the given length but never cuts digits: 65535 needs sixteen digits, so
    // length 4 still gives sixteen ones. Zero with length 0 gives an empty text.
    EXPECT_EQ(center().decimalTOBinary(5, 8), QStringLiteral("00000101"));
    EXPECT_EQ(center().decimalTOBinary(0, 3), QStringLiteral("000"));
    EXPECT_EQ(center().decimalTOBinary(0, 0), QString());
    EXPECT_EQ(center().decimalTOBinary(65535, 4), QStringLiteral("1111111111111111"));
}

TEST(Fields, HoldWhatIsSet)
{
    center().setBindState(QStringLiteral("1"));
    center().setAryRejectReasons({QStringLiteral("模糊")});
    center().setIsAudioPlaying(true);
    center().setIsMobileShaking(true);
    EXPECT_EQ(center().bindState(), QStringLiteral("1"));
    EXPECT_EQ(center().aryRejectReasons().size(), 1);
    EXPECT_TRUE(center().isAudioPlaying());
    EXPECT_TRUE(center().isMobileShaking());
    // The flags are set back because the center is shared with later tests; the bind state and the
    // reject reasons are left as set.
    center().setIsAudioPlaying(false);
    center().setIsMobileShaking(false);
}

} // namespace
