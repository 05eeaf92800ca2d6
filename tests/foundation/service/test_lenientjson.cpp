/*
 * Tests for decodeLenientJson, which turns a byte body into a QVariant plus an error text. A
 * parameterized table feeds inputs with comments, unusual whitespace, trailing text, a second
 * value, invalid UTF-8 and odd surrogate escapes, and each must still decode to an object with the
 * expected "code" string. Further tests pin value types, top-level arrays and scalars, rejected
 * bodies, the nesting limit and agreement with Qt on strict JSON.
 */
#include "foundation/service/lenientjson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QVariant decoded(const QByteArray &body)
{
    // On failure this still returns result.value, so the caller's own checks then run against
    // whatever that value is. The report shows at most 80 bytes of the body.
    const JsonDecodeResult result = decodeLenientJson(body);
    EXPECT_TRUE(result.ok()) << body.left(80).constData() << ": " << result.error.toStdString();
    return result.value;
}

struct AllowanceCase
{
    const char *name;
    QByteArray body;
    // Replacement characters count here: "00\xFF\xFE" must read back as "00" followed by two
    // U+FFFD.
    QString expectedCode; // value of "code" after decoding
};

class Allowances : public ::testing::TestWithParam<AllowanceCase>
{};

TEST_P(Allowances, DecodesToTheObject)
{
    const QVariant value = decoded(GetParam().body);
    EXPECT_EQ(value.toMap().value("code").toString(), GetParam().expectedCode) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Allowances,
    ::testing::Values(
        AllowanceCase{"plain", R"({"code":"0000"})", "0000"},
        AllowanceCase{"line comment", "// note\n{\"code\":\"0000\"}", "0000"},
        AllowanceCase{"block comment", "/* a\nb */{/*x*/\"code\"/**/:\"0000\"}", "0000"},
        AllowanceCase{"vertical tab and form feed", "\v{\f\"code\":\v\"0000\"}", "0000"},
        AllowanceCase{"next line", "\xC2\x85{\"code\":\"0000\"\xC2\x85}", "0000"},
        AllowanceCase{"line and paragraph separators", "\xE2\x80\xA8{\"code\"\xE2\x80\xA9:\"0000\"}", "0000"},
        AllowanceCase{"trailing text", R"({"code":"0000"} <html>garbage</html>)", "0000"},
        AllowanceCase{"second value ignored", R"({"code":"0000"}{"code":"5000"})", "0000"},
        AllowanceCase{"invalid utf-8 replaced", "{\"code\":\"00\xFF\xFE\"}", QString::fromUtf8("00\uFFFD\uFFFD")},
        AllowanceCase{"lone high surrogate escape", R"({"code":"\ud800x"})", QString::fromUtf8("\uFFFDx")},
        AllowanceCase{"lone low surrogate escape", R"({"code":"\udc00"})", QString::fromUtf8("\uFFFD")},
        AllowanceCase{"surrogate pair escape", R"({"code":"\ud83d\ude00"})", QString::fromUtf8("😀")},
        AllowanceCase{"escapes", R"({"code":"\"\\\/\n\t\u00e9"})", QString::fromUtf8("\"\\/\n\té")}),
    [](const ::testing::TestParamInfo<AllowanceCase> &info) {
        // Test names may hold only letters, digits and underscores, so every other byte becomes
        // '_'. For example, "invalid utf-8 replaced" becomes "invalid_utf_8_replaced".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(LenientJson, Types)
{
    const QVariantMap map =
        decoded(
            R"({"s":"x","i":12,"big":12345678901234,"d":1.5,"e":1e3,"t":true,"f":false,"n":null,"a":[1,"2"],"o":{}})")
            .toMap();
    EXPECT_EQ(map.value("s").typeId(), QMetaType::QString);
    // A number with no fraction or exponent comes back as LongLong, and "big", past 32 bits, must
    // keep its exact value.
    EXPECT_EQ(map.value("i").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("big").toLongLong(), 12345678901234LL);
    EXPECT_DOUBLE_EQ(map.value("d").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(map.value("e").toDouble(), 1000.0);
    EXPECT_EQ(map.value("t").toBool(), true);
    EXPECT_EQ(map.value("f").typeId(), QMetaType::Bool);
    EXPECT_EQ(map.value("n").typeId(), QMetaType::Nullptr);
    EXPECT_EQ(map.value("a").toList().size(), 2);
    EXPECT_EQ(map.value("o").typeId(), QMetaType::QVariantMap);
}

TEST(LenientJson, TopLevelArrayAndScalars)
{
    EXPECT_EQ(decoded("[1,2,3]").toList().size(), 3);
    EXPECT_EQ(decoded("\"x\"").toString(), "x");
    EXPECT_EQ(decoded("-0.5").toDouble(), -0.5);
}

TEST(LenientJson, ErrorsAreReportedNotThrown)
{
    const QByteArray bad[] = {
        "",  "\n", "not json",        "{",      "{\"a\":}", "{\"a\" 1}", "[1,,2]", "\"open", "/* open comment", "tru",
        "-", "1.", "{\"a\":\"\\x\"}", "{'a':1}"};
    for (const QByteArray &body : bad) {
        const JsonDecodeResult result = decodeLenientJson(body);
        EXPECT_FALSE(result.ok()) << body.constData();
        // A rejected body must also leave no partial value behind. The list covers empty and
        // whitespace-only bodies, single quotes, the unknown escape \x and an unclosed comment.
        EXPECT_FALSE(result.value.isValid()) << body.constData();
    }
}

TEST(LenientJson, DeepNestingIsRefusedWithoutCrashing)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_FALSE(decodeLenientJson(deep).ok());
    // Exactly kMaxJsonDepth nested arrays must still decode, while 100000 levels must be refused
    // without a crash.
    const QByteArray fine = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
    EXPECT_TRUE(decodeLenientJson(fine).ok());
}

TEST(LenientJson, AgreesWithQtOnStrictJson)
{
    const QByteArray body = R"({"code":"0000","message":"成功","data":{"list":[{"id":"1","money":"12.50"}],"n":3}})";
    // The whole QVariant tree, including non-ASCII text and a nested list, must equal what
    // QJsonDocument::toVariant builds from the same body.
    EXPECT_EQ(decoded(body), QJsonDocument::fromJson(body).toVariant());
}

} // namespace
