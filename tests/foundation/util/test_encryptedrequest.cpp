/*
 * Checks the free requestWithMethod against NetServiceEngine's own request builder. With the flag
 * off it must match the engine's request exactly. With the flag on, the POST body or GET query
 * becomes the TripleDES cipher of the plain form text under the key read from Config. Each
 * encrypted case is proven by decrypting with that key and comparing the result to what the engine
 * sends unencrypted.
 */
#include "foundation/util/ciphers.h"
#include "foundation/util/encryptedrequest.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

// Shared form fields; the non-ASCII content with an ampersand exercises escaping, and its
// characters are what the log-line check looks for.
const QVariantMap kParameters{{"userid", "12"}, {"content", QStringLiteral("意见 & 建议")}, {"sign_pwd", "abc"}};

QString cipherKey()
{
    // Read at each call, so after clearOverrides in KeyIsTheSetting it returns the configured key
    // again rather than the override.
    return Config::instance().value(QLatin1String(Config::RequestCipherKey));
}

TEST(EncryptedRequest, WithoutTheFlagItIsThePlainRequest)
{
    const BuiltRequest plain = NetServiceEngine::sharedInstance()->requestWithMethod(
        QStringLiteral("POST"), QStringLiteral("/user/user_feedback"), kParameters);
    const BuiltRequest built =
        requestWithMethod(QStringLiteral("POST"), QStringLiteral("/user/user_feedback"), false, kParameters);
    EXPECT_EQ(built.body, plain.body);
    EXPECT_EQ(built.request.url(), plain.request.url());
    EXPECT_EQ(built.request.rawHeader("Content-Type"), plain.request.rawHeader("Content-Type"));
}

TEST(EncryptedRequest, PostBodyIsTheCipherOfTheFormText)
{
    const BuiltRequest plain = NetServiceEngine::sharedInstance()->requestWithMethod(
        QStringLiteral("POST"), QStringLiteral("/user/user_feedback"), kParameters);
    const BuiltRequest built =
        requestWithMethod(QStringLiteral("POST"), QStringLiteral("/user/user_feedback"), true, kParameters);
    EXPECT_NE(built.body, plain.body);
    EXPECT_FALSE(built.body.contains("userid")) << "nothing of the form shows";
    // Decrypting with the configured key must give back exactly the engine's plain form body, so
    // the cipher wraps the same form encoding rather than a re-encoding of the parameters.
    EXPECT_EQ(TripleDES::decrypt(QString::fromLatin1(built.body), cipherKey()), QString::fromLatin1(plain.body));
    EXPECT_EQ(built.request.url(), plain.request.url());
    EXPECT_FALSE(built.logLine.contains(QStringLiteral("意见"))) << "the log line stays the masked one";
}

TEST(EncryptedRequest, GetQueryIsTheEscapedCipher)
{
    const BuiltRequest built =
        requestWithMethod(QStringLiteral("GET"), QStringLiteral("web/load_ad"), true, kParameters);
    // FullyDecoded undoes the percent-escaping the cipher text gets inside the URL, so what is
    // decrypted is the raw cipher.
    const QString query = built.request.url().query(QUrl::FullyDecoded);
    EXPECT_EQ(TripleDES::decrypt(query, cipherKey()),
              QString::fromLatin1(NetServiceEngine::queryStringFromParameters(kParameters)));
    EXPECT_TRUE(built.body.isEmpty());
}

TEST(EncryptedRequest, KeyIsTheSetting)
{
    Config::instance().setOverride(QLatin1String(Config::RequestCipherKey),
                                   QStringLiteral("0000000000000000000000000000000000000000"));
    const BuiltRequest built = requestWithMethod(QStringLiteral("POST"), QStringLiteral("p"), true, kParameters);
    // Cleared before the expectations, so a failing check cannot leave the override set for later
    // tests; cipherKey() then reads the normal setting.
    Config::instance().clearOverrides();
    // A null result under the normal key, with a non-null one under the override, shows that the
    // key in force when the request was built was used.
    EXPECT_TRUE(TripleDES::decrypt(QString::fromLatin1(built.body), cipherKey()).isNull());
    EXPECT_FALSE(
        TripleDES::decrypt(QString::fromLatin1(built.body), QStringLiteral("0000000000000000000000000000000000000000"))
            .isNull());
}

} // namespace
