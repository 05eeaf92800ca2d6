/*
 * Checks the request signer md5 against an independent MD5, externalMd5. The signer joins
 * key=value for each parameter in QVariantMap's key order, which compares UTF-16 code units
 * case-sensitively. It appends "key=" and the key, and stores the lower-case hex digest as
 * "sign_pwd" in the same map. The table gives the exact text expected before the key. The plain
 * tests cover the empty map, later insertions, the configured default key and digests of plain
 * text.
 */
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("TwkDevKey2026");

struct SignCase
{
    const char *name;
    QVariantMap parameters;
    QByteArray digestText; // what the service digests, before "key=<key>"
};

class SignerTable : public ::testing::TestWithParam<SignCase>
{};

TEST_P(SignerTable, DigestMatchesIndependentMd5)
{
    const SignCase &c = GetParam();
    QVariantMap parameters = c.parameters;
    QVariantMap &returned = md5(parameters, kKey);
    EXPECT_EQ(&returned, &parameters) << "signs in place and returns the same dictionary";
    const QString expected = externalMd5(c.digestText + "key=" + kKey.toUtf8());
    // Guards the reference itself: it must be a full 32-digit hex digest before it is compared.
    ASSERT_EQ(expected.size(), 32);
    EXPECT_EQ(parameters.value(QStringLiteral("sign_pwd")).toString(), expected) << c.name;
}

// Code-unit order puts "9" before "Zeta" before "_u" before "alpha", and "a" before "ab". Values
// go in unescaped, numbers as their text ("1.5", "12"). An existing sign_pwd is digested like any
// other key and then replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignerTable,
    ::testing::Values(
        SignCase{"two keys", {{"userid", "12"}, {"phone_id", "ab"}}, "phone_id=abuserid=12"}, SignCase{"empty", {}, ""},
        SignCase{
            "case-sensitive order", {{"alpha", "1"}, {"Zeta", "2"}, {"_u", "3"}, {"9", "4"}}, "9=4Zeta=2_u=3alpha=1"},
        SignCase{"prefix sorts first", {{"ab", "2"}, {"a", "1"}}, "a=1ab=2"},
        SignCase{"raw values",
                 {{"q", QString::fromUtf8("a=b&c 中文")}, {"e", ""}},
                 QByteArray("e=q=") + QByteArray("a=b&c 中文")},
        SignCase{"number values", {{"n", 12}, {"f", 1.5}}, "f=1.5n=12"},
        SignCase{"old signature digested", {{"sign_pwd", "old"}, {"userid", "1"}}, "sign_pwd=olduserid=1"}),
    [](const ::testing::TestParamInfo<SignCase> &info) {
        // gtest allows only letters, digits and underscores in names, so every other character
        // becomes '_'.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Signer, EmptyDictionaryHoldsOnlyTheSignature)
{
    QVariantMap parameters;
    md5(parameters, kKey);
    EXPECT_EQ(parameters.keys(), QStringList{QStringLiteral("sign_pwd")});
}

TEST(Signer, ParameterAddedAfterSigningTravelsUnsigned)
{
    QVariantMap parameters{{"userid", "12"}};
    md5(parameters, kKey);
    const QString before = parameters.value("sign_pwd").toString();
    parameters.insert("late", "x");
    // The signature is not recomputed when the map changes, so a key inserted later goes out
    // outside the digest.
    EXPECT_EQ(parameters.value("sign_pwd").toString(), before);
    EXPECT_EQ(before, externalMd5("userid=12key=" + kKey.toUtf8()));
}

TEST(Signer, DefaultKeyComesFromConfiguration)
{
    Config::instance().setOverride(QLatin1String(Config::SignKey), QStringLiteral("OtherKey12345"));
    QVariantMap parameters{{"a", "1"}};
    // Without a key argument, md5 reads Config's SignKey when it is called. The override is
    // cleared straight after, so later tests see the default key.
    md5(parameters);
    Config::instance().clearOverrides();
    EXPECT_EQ(parameters.value("sign_pwd").toString(), externalMd5("a=1key=OtherKey12345"));
}

TEST(Signer, TextDigestIsLowerCaseHexOfUtf8)
{
    const QString text = QStringLiteral("金币 coins");
    EXPECT_EQ(md5(text), externalMd5(text.toUtf8()));
    // The expected value is the standard MD5 of zero bytes, which is what a null text must digest
    // as.
    EXPECT_EQ(md5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

} // namespace
