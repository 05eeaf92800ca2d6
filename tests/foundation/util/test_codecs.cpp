/*
 * Checks the digest, Base64, text and cipher helpers against published test vectors, against Qt's
 * own hashing, and against the openssl command-line tool run as a separate process. Two
 * parameterised suites feed DigestCase and Base64Case rows to one test body each. The other tests
 * loop over local case tables and stream the failing row into the message. The triple-DES tests
 * read the request cipher settings from the Config singleton and override them, so
 * VectorIsASetting clears its overrides before its last checks. Every test that calls opensslEnc
 * needs an openssl binary on the PATH.
 */
#include "casename.h"
#include "foundation/util/ciphers.h"
#include "foundation/util/dataadditions.h"
#include "foundation/util/stringadditions.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>

#include <limits>

namespace {

// OpenSSL's command line, independent of the code under test.
QByteArray opensslEnc(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    // The "enc" subcommand comes first, then the caller's cipher, key, vector and output options.
    // Input and output pass through the process pipes, not through files.
    process.start(QStringLiteral("openssl"), QStringList{QStringLiteral("enc")} + arguments);
    // If the binary cannot start, the marker text is returned, so the comparison fails with a
    // readable value instead of waiting on a process that never ran.
    if (!process.waitForStarted(5000))
        return "<openssl did not start>";
    process.write(input);
    // Closing the write channel signals end of input; openssl writes its final padded block only
    // after that.
    process.closeWriteChannel();
    // The result of the wait is not checked: a process that times out yields whatever it had
    // written, and the caller's comparison then fails.
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// One published vector. A null md5 or sha1 pointer means the row has no value for that algorithm,
// and the test body skips that check.
struct DigestCase
{
    const char *name;
    QByteArray input;
    const char *md5;
    const char *sha1;
};

class PublishedDigests : public ::testing::TestWithParam<DigestCase>
{};

TEST_P(PublishedDigests, Md5AndSha1InLowerCaseHex)
{
    const DigestCase &c = GetParam();
    if (c.md5) {
        EXPECT_EQ(md5Hash(c.input), QLatin1String(c.md5));
    }
    if (c.sha1) {
        // sha1 takes text, so the bytes are widened as Latin-1. Every vector is ASCII, so the
        // UTF-8 bytes that sha1 digests equal the row's input bytes.
        EXPECT_EQ(sha1(QString::fromLatin1(c.input)), QLatin1String(c.sha1));
    }
}

// RFC 1321 appendix A.5 and FIPS 180 examples.
INSTANTIATE_TEST_SUITE_P(
    Vectors, PublishedDigests,
    ::testing::Values(
        DigestCase{"empty", "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        DigestCase{"a", "a", "0cc175b9c0f1b6a831c399e269772661", nullptr},
        DigestCase{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        DigestCase{"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        DigestCase{"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
        DigestCase{"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                   "d174ab98d277d9f5a5611c2c9f419d9f", nullptr},
        DigestCase{"eighty digits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                   "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        DigestCase{"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
                   "84983e441c3bd26ebaae4aa1f95129e5e54670f1"}),
    CaseName());

TEST(Sha1, DigestsEveryUtf8ByteOfChineseText)
{
    // Mixes multi-byte UTF-8 characters with ASCII, so a digest over UTF-16 units or Latin-1 bytes
    // would differ from Qt's hash of the UTF-8 bytes.
    const QString text = QStringLiteral("中文abc");
    EXPECT_EQ(sha1(text),
              QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()));
    // A digest that stopped after the first character would equal the digest of that character
    // alone, so this catches truncated input.
    EXPECT_NE(sha1(text), sha1(QStringLiteral("中")));
}

struct Base64Case
{
    const char *name;
    QByteArray bytes;
    QByteArray text;
};

class Base64Vectors : public ::testing::TestWithParam<Base64Case>
{};

TEST_P(Base64Vectors, EncodesAndDecodesBack)
{
    const Base64Case &c = GetParam();
    // Each row is checked in both directions. Encoding pads with "=" to a multiple of four
    // characters: the one byte "f" gives two characters and two "=".
    EXPECT_EQ(base64Encoded(c.bytes), QString::fromLatin1(c.text));
    EXPECT_EQ(base64Decoded(c.text), c.bytes);
}

// RFC 4648 section 10.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
                         ::testing::Values(Base64Case{"empty", "", ""}, Base64Case{"f", "f", "Zg=="},
                                           Base64Case{"fo", "fo", "Zm8="}, Base64Case{"foo", "foo", "Zm9v"},
                                           Base64Case{"foob", "foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "fooba", "Zm9vYmE="},
                                           Base64Case{"foobar", "foobar", "Zm9vYmFy"},
                                           Base64Case{"binary", QByteArray("\xff\x00\xfe", 3), "/wD+"}),
                         CaseName());

TEST(Base64Decoding, IsLenient)
{
    // Each row pairs a malformed or decorated input with the bytes the lenient decoder must still
    // produce. The inline comments give the rule each row pins down.
    const struct
    {
        QByteArray text;
        QByteArray bytes;
    } cases[] = {
        {"YW\nI=", "ab"}, // line break skipped, "=" closes a group of three
        {"YWJj", "abc"},
        {"YWJjZ", "abc"},            // a trailing lone character without "=" is dropped
        {"YWJjZA", "abc"},           // so is an unclosed pair
        {"Zm9v YmFy\r\n", "foobar"}, // blanks and line breaks anywhere
        {"Zg==Zm9v", "f"},           // the first "=" ends decoding
        {"Z=", ""},                  // one pending character gives nothing
        {"*Zm$9v!", "foo"},          // characters outside the alphabet are skipped
        {"", ""},
    };
    // The input text is streamed on failure, so the report names the broken row.
    for (const auto &c : cases)
        EXPECT_EQ(base64Decoded(c.text), c.bytes) << c.text.constData();
}

TEST(Trimming, WhitespaceAndLineBreaksOfEveryKindAtBothEnds)
{
    // Tab, blank, CR and LF go at both ends, but the blank between the digits stays, so only the
    // ends are trimmed.
    EXPECT_EQ(trimmingWhitespaceAndNewlineCharacter(QStringLiteral("\t 12 34\r\n")), QStringLiteral("12 34"));
    // Ideographic space, paragraph separator, next line and vertical tab are all removed from the
    // ends, while the inner tab survives.
    EXPECT_EQ(trimmingWhitespaceAndNewlineCharacter(QStringLiteral("\u3000\u2029a\tb\u0085\u000b")),
              QStringLiteral("a\tb"));
    // Text made only of whitespace and line breaks trims to an empty string.
    EXPECT_EQ(trimmingWhitespaceAndNewlineCharacter(QStringLiteral(" \n ")), QString());
    EXPECT_EQ(trimmingWhitespaceAndNewlineCharacter(QStringLiteral("\u200bx")), QStringLiteral("\u200bx"))
        << "a zero-width space is a format character, not whitespace";
}

TEST(TextHelpers, ContainStringAndFirstCharactor)
{
    // containString is a substring test that is case-sensitive, as the next line shows. An empty
    // needle counts as not contained, rather than contained everywhere.
    EXPECT_TRUE(containString(QStringLiteral("taobao://item"), QStringLiteral("://")));
    EXPECT_FALSE(containString(QStringLiteral("Taobao"), QStringLiteral("taobao")));
    EXPECT_FALSE(containString(QStringLiteral("abc"), QString()));

    // firstCharactor gives an upper-case initial: the pinyin initial for Chinese, the base letter
    // for an accented Latin letter, and a leading digit unchanged. Empty text gives empty text.
    const struct
    {
        QString text;
        QString initial;
    } cases[] = {
        {QStringLiteral("北京"), QStringLiteral("B")},
        {QStringLiteral("广州"), QStringLiteral("G")},
        {QStringLiteral("深圳市"), QStringLiteral("S")},
        {QStringLiteral("apple"), QStringLiteral("A")},
        {QStringLiteral("école"), QStringLiteral("E")},
        {QStringLiteral("7天"), QStringLiteral("7")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstCharactor(c.text), c.initial) << c.text.toStdString();
}

TEST(TextHelpers, AmountsHaveTwoDecimalsAndNoNegativeZero)
{
    // amountText prints two decimals. Values that round to zero print without a minus sign, even
    // when negative: -0.0049 gives "0.00". NaN and both infinities also print as "0.00". Large
    // values such as the float maximum print in full fixed notation, not in exponent form. 12.34f
    // widened to double is not exactly 12.34, yet it must still print as "12.34".
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0.00"},
        {-0.0, "0.00"},
        {-0.001, "0.00"},
        {-0.0049, "0.00"},
        {0.004, "0.00"},
        {128.5, "128.50"},
        {double(12.34f), "12.34"},
        {-3.5, "-3.50"},
        {-0.25, "-0.25"},
        {1e20, "100000000000000000000.00"},
        {double(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440.00"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00"},
        {std::numeric_limits<double>::infinity(), "0.00"},
        {-std::numeric_limits<double>::infinity(), "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(TextHelpers, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // Builds a QString one unit at a time, so rows can hold surrogates that are not part of a
    // valid pair.
    const auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (char16_t unit : list)
            text += QChar(unit);
        return text;
    };
    // R is the Unicode replacement character that each unpaired unit must become.
    constexpr char16_t R = 0xFFFD;
    // Only units without a partner are replaced. In "two highs then a low", the first high is
    // followed by another high, so only that first high becomes R, and the second high still pairs
    // with the low.
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"empty", QString(), QString()},
        {"no surrogates", QStringLiteral("金币 [+1]"), QStringLiteral("金币 [+1]")},
        {"a pair", units({u'a', 0xD83D, 0xDC4D}), units({u'a', 0xD83D, 0xDC4D})},
        {"high at the end", units({u'a', 0xD83D}), units({u'a', R})},
        {"low at the start", units({0xDC4D, u'a'}), units({R, u'a'})},
        {"reversed pair", units({0xDC4D, 0xD83D}), units({R, R})},
        {"two highs then a low", units({0xD83D, 0xD83D, 0xDC4D}), units({R, 0xD83D, 0xDC4D})},
        {"a pair then a low", units({0xD83D, 0xDC4D, 0xDC4D}), units({0xD83D, 0xDC4D, R})},
        {"high before a letter", units({0xDBFF, u'x', 0xDFFF}), units({R, u'x', R})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replacingUnpairedSurrogates(c.text), c.expected) << c.name;
}

TEST(TripleDes, PublishedKnownAnswer)
{
    // NIST SP 800-20, variable plaintext known-answer test, first entry (key 01..01 in all
    // three places). In CBC with a zero vector the first block is the bare block cipher.
    const QByteArray key = QByteArray::fromHex("010101010101010101010101010101010101010101010101");
    const std::optional<QByteArray> cipher =
        tripleDesCbcEncrypt(QByteArray::fromHex("8000000000000000"), key, QByteArray(8, '\0'));
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 16) << "PKCS#7 adds a whole block to a full block";
    // Only the first 8 bytes are compared, because the second block is the encrypted padding and
    // is not part of the published answer.
    EXPECT_EQ(cipher->left(8).toHex(), QByteArray("95f8a5e5dd31d900"));
    // Decryption must strip the whole padding block and return exactly the 8 input bytes.
    EXPECT_EQ(tripleDesCbcDecrypt(*cipher, key, QByteArray(8, '\0')), QByteArray::fromHex("8000000000000000"));
}

TEST(TripleDes, TextCipherMatchesOpensslAndRoundTrips)
{
    // The key is read from Config, so the test follows the configured value. The length check
    // stops the test early if that setting changes shape.
    const QString key = Config::instance().value(QLatin1String(Config::RequestCipherKey));
    ASSERT_EQ(key.size(), 40);
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    // keyFromText hashes the key's UTF-8 with SHA-1. It then builds a 24-byte key from the first
    // 16 digest bytes followed by the first 8 again, so the third DES key equals the first.
    ASSERT_EQ(TripleDES::keyFromText(key), digest.left(16) + digest.left(8)) << "two-key triple DES";
    const QByteArray desKey = digest.left(16) + digest.left(8);
    // openssl is given the same vector that the cipher under test reports, so both sides encrypt
    // with identical parameters.
    const QByteArray iv = TripleDES::initializationVector();
    ASSERT_EQ(iv.size(), 8);

    // The rows cover ASCII query text, multi-byte UTF-8 with URL-special characters, an exact
    // 8-byte block that gains a full padding block, and empty text.
    for (const QString &plain : {QStringLiteral("userid=12&phone_id=ab"), QStringLiteral("中文 & =+#"),
                                 QStringLiteral("12345678"), QString()}) {
        const QString cipher = TripleDES::encrypt(plain, key);
        // openssl receives the key and vector as hex and reads the UTF-8 plaintext. With -base64
        // -A it prints Base64 on one line.
        const QByteArray expected = opensslEnc(
            {QStringLiteral("-des-ede3-cbc"), QStringLiteral("-K"), QString::fromLatin1(desKey.toHex()),
             QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()), QStringLiteral("-base64"), QStringLiteral("-A")},
            plain.toUtf8());
        // trimmed drops the newline that openssl adds after its Base64 output.
        EXPECT_EQ(cipher, QString::fromLatin1(expected.trimmed())) << plain.toStdString();
        const QString back = TripleDES::decrypt(cipher, key);
        // A non-null result separates success from failure. This matters for the empty row, where
        // the decrypted text is empty but must not be null.
        EXPECT_FALSE(back.isNull());
        EXPECT_EQ(back, plain);
    }
}

TEST(TripleDes, BadCipherTextGivesNoText)
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QString cipher = TripleDES::encrypt(QStringLiteral("secret text"), key);
    // Decrypting with a different key must give a null string. So must input that is not Base64,
    // and input that does not decode to whole 8-byte blocks: "AAAA" decodes to three bytes.
    EXPECT_TRUE(TripleDES::decrypt(cipher, QStringLiteral("another key")).isNull());
    EXPECT_TRUE(TripleDES::decrypt(QStringLiteral("not base64 !"), key).isNull());
    EXPECT_TRUE(TripleDES::decrypt(QStringLiteral("AAAA"), key).isNull()) << "not a whole block";
    // Empty cipher text is a failure too, not empty plaintext, unlike encrypting empty text in the
    // test above.
    EXPECT_TRUE(TripleDES::decrypt(QString(), key).isNull());
}

TEST(TripleDes, VectorIsASetting)
{
    // setOverride replaces the vector setting until overrides are cleared. "87654321" is 8
    // characters, one DES block.
    Config::instance().setOverride(QLatin1String(Config::RequestCipherIv), QStringLiteral("87654321"));
    const QString key = QStringLiteral("k");
    const QString other = TripleDES::encrypt(QStringLiteral("abc"), key);
    // A 5-character vector cannot form an 8-byte block, and encrypt reports that with an empty
    // string.
    Config::instance().setOverride(QLatin1String(Config::RequestCipherIv), QStringLiteral("short"));
    EXPECT_EQ(TripleDES::encrypt(QStringLiteral("abc"), key), QString()) << "an unusable vector fails";
    // After clearing, the configured vector applies again. The same plaintext and key must then
    // give a cipher text different from the one made under the override.
    Config::instance().clearOverrides();
    EXPECT_NE(TripleDES::encrypt(QStringLiteral("abc"), key), other);
    // Both the vector and the key setting must be flagged as secret in Config.
    EXPECT_TRUE(Config::instance().isSecret(QLatin1String(Config::RequestCipherIv)));
    EXPECT_TRUE(Config::instance().isSecret(QLatin1String(Config::RequestCipherKey)));
}

TEST(Aes256, PublishedKnownAnswers)
{
    // FIPS-197 appendix C.3 and SP 800-38A F.1.5 (first block), with the key and the block
    // written as Latin-1 text. The zero vector makes the first CBC block the bare cipher.
    const struct
    {
        QByteArray key;
        QByteArray plain;
        QByteArray cipher;
    } cases[] = {
        {QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
         QByteArray::fromHex("00112233445566778899aabbccddeeff"), "8ea2b7ca516745bfeafc49904b496089"},
        {QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"), "f3eed1bdb5d2a03c064b5a7e3db181f8"},
    };
    // Key and block are passed as Latin-1 strings, so each character becomes exactly one byte.
    // This lets binary vectors pass through a text interface.
    for (const auto &c : cases) {
        const auto cipher = AES256::AES256EncryptWithKey(QString::fromLatin1(c.key), QString::fromLatin1(c.plain),
                                                         QStringConverter::Latin1);
        ASSERT_TRUE(cipher);
        // A 16-byte plaintext is a full block, so PKCS#7 padding appends a second whole block,
        // giving 32 bytes.
        ASSERT_EQ(cipher->size(), 32);
        // Only the first block is compared, because the published answers cover one block.
        EXPECT_EQ(cipher->left(16).toHex(), c.cipher);
        EXPECT_EQ(AES256::AES256DecryptWithKey(QString::fromLatin1(c.key), *cipher, QStringConverter::Latin1), c.plain);
    }
}

TEST(Aes256, ShortKeysAreZeroExtendedAndMatchOpenssl)
{
    const QString key = QStringLiteral("passphrase");
    const QString plain = QStringLiteral("提现 100 元");
    const auto cipher = AES256::AES256EncryptWithKey(key, plain, QStringConverter::Utf8);
    ASSERT_TRUE(cipher);
    // The 10-byte UTF-8 key becomes 20 hex digits. It is padded with "0" digits to 64, which means
    // zero bytes up to 32 bytes, the extension the cipher under test must apply to short keys.
    QByteArray keyHex = key.toUtf8().toHex();
    keyHex.append(QByteArray(64 - keyHex.size(), '0'));
    // Without -base64, openssl writes raw bytes, which is the form AES256EncryptWithKey returns.
    const QByteArray expected =
        opensslEnc({QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), QString::fromLatin1(keyHex),
                    QStringLiteral("-iv"), QString(32, QLatin1Char('0'))},
                   plain.toUtf8());
    EXPECT_EQ(*cipher, expected);
    // Decryption returns bytes, not text, so the expectation is the plaintext's UTF-8.
    EXPECT_EQ(AES256::AES256DecryptWithKey(key, *cipher, QStringConverter::Utf8), plain.toUtf8());
}

TEST(Aes256, RefusesWhatItCannotDoSafely)
{
    // 33 one-byte characters make a 33-byte key, one byte past the 32 that AES-256 uses.
    const QString longKey(33, QLatin1Char('k'));
    EXPECT_FALSE(AES256::AES256EncryptWithKey(longKey, QStringLiteral("x"), QStringConverter::Utf8))
        << "a key longer than 32 bytes is not silently replaced";
    // A key of exactly 32 bytes is accepted.
    EXPECT_TRUE(
        AES256::AES256EncryptWithKey(QString(32, QLatin1Char('k')), QStringLiteral("x"), QStringConverter::Utf8));
    const auto cipher =
        AES256::AES256EncryptWithKey(QStringLiteral("right"), QStringLiteral("a longer text"), QStringConverter::Utf8);
    ASSERT_TRUE(cipher);
    // "a longer text" is 13 bytes, which padding fills to one 16-byte block.
    ASSERT_EQ(cipher->size(), 16);
    // Cutting the cipher text to 10 bytes leaves a partial block, and decryption returns no value.
    EXPECT_FALSE(AES256::AES256DecryptWithKey(QStringLiteral("right"), cipher->left(10), QStringConverter::Utf8))
        << "not a whole number of blocks";
    // Latin-1 cannot encode a CJK character, so the encoding step fails and the whole call returns
    // no value.
    EXPECT_FALSE(AES256::AES256EncryptWithKey(QStringLiteral("k"), QStringLiteral("中"), QStringConverter::Latin1))
        << "text that the encoding cannot write";
}

TEST(Aes256, TextArgumentIsReadAsUtf8Bytes)
{
    const QString key = QStringLiteral("k");
    const QString latin = QStringLiteral("abcdefghijklmnop"); // 16 ASCII bytes, as a cipher text
    // The QString overload must decrypt the same bytes as the QByteArray overload given that
    // string's UTF-8. Both results are compared, whatever they are.
    EXPECT_EQ(AES256::AES256DecryptWithKey(key, latin, QStringConverter::Utf8),
              AES256::AES256DecryptWithKey(key, latin.toUtf8(), QStringConverter::Utf8));
}

} // namespace
