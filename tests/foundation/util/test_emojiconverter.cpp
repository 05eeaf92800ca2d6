/*
 * Checks the emoji name table and the conversions between bracketed names such as "[+1]" and emoji
 * characters in both directions. It also checks helpers that classify, escape and parse text. cp
 * and u build test strings from code points, so each case shows its exact content, including
 * keycap sequences and isolated surrogates. loadFaceMap supplies the name-to-face map, and
 * setupEmojiUnicode supplies the table the conversions read. decodeEmoji and encodeEmoji must
 * round-trip every entry of that table. A timing test bounds the processor time spent on long runs
 * of partial markup.
 */
#include "foundation/util/emojiconverter.h"

#include "foundation/util/operatorcenter.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Texts built from code points, so every case shows exactly which units it holds.
QString cp(std::initializer_list<char32_t> points)
{
    QString text;
    // QString::fromUcs4 turns a code point above U+FFFF into a surrogate pair, so u(0x1F44D) is
    // two UTF-16 units.
    for (char32_t c : points)
        text += QString::fromUcs4(&c, 1);
    return text;
}

QString u(char32_t c)
{
    return cp({c});
}

struct TextCase
{
    const char *what;
    QString input;
    QString expected;
};

} // namespace

TEST(EmojiFaceMap, HoldsTheNamedFacesAndOnlyWellFormedNames)
{
    const QVariantMap faces = loadFaceMap();
    // At least 40 names are required. The map below checks a sample, including aliases that share
    // one face.
    ASSERT_GE(faces.size(), 40);
    // Several names can map to the same face, such as three names for one face. Keycap digits and
    // "#" are two code points: the character, then the combining keycap mark. "[keycap_ten]" is a
    // single code point.
    const QMap<QString, QString> expected = {
        {QStringLiteral("[+1]"), u(0x1F44D)},
        {QStringLiteral("[thumbsup]"), u(0x1F44D)},
        {QStringLiteral("[-1]"), u(0x1F44E)},
        {QStringLiteral("[thumbsdown]"), u(0x1F44E)},
        {QStringLiteral("[100]"), u(0x1F4AF)},
        {QStringLiteral("[a]"), u(0x1F170)},
        {QStringLiteral("[airplane]"), u(0x2708)},
        {QStringLiteral("[registered]"), u(0xAE)},
        {QStringLiteral("[heart]"), u(0x2764)},
        {QStringLiteral("[hankey]"), u(0x1F4A9)},
        {QStringLiteral("[poop]"), u(0x1F4A9)},
        {QStringLiteral("[shit]"), u(0x1F4A9)},
        {QStringLiteral("[keycap_hash]"), cp({U'#', 0x20E3})},
        {QStringLiteral("[keycap_zero]"), cp({U'0', 0x20E3})},
        {QStringLiteral("[keycap_nine]"), cp({U'9', 0x20E3})},
        {QStringLiteral("[keycap_ten]"), u(0x1F51F)},
        {QStringLiteral("[smile]"), u(0x1F604)},
        {QStringLiteral("[sunny]"), u(0x2600)},
        {QStringLiteral("[zzz]"), u(0x1F4A4)},
    };
    // Each name is looked up in the map; a missing name yields an empty string and fails the
    // comparison.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(faces.value(it.key()).toString(), it.value()) << qPrintable(it.key());
    // The utilities singleton holds the same map from its creation.
    EXPECT_EQ(OperatorCenter::shareInstance()->faceEmotionsDic(), faces);
    // The table the conversions use is the whole map: nothing in our file is malformed.
    EXPECT_EQ(setupEmojiUnicode().size(), faces.size());
    // The charset holds digits and the keycap mark, which keycap sequences are made of, but not an
    // ordinary Latin letter.
    EXPECT_TRUE(setupEmojiCharset().contains(U'7'));
    EXPECT_TRUE(setupEmojiCharset().contains(0x20E3));
    EXPECT_FALSE(setupEmojiCharset().contains(U'a'));
}

TEST(EmojiDecode, ReplacesKnownNamesAndLeavesEverythingElse)
{
    // Only a bracketed name found in the table is replaced. Unknown names, unbalanced or empty
    // brackets, blanks inside, and a different case all pass through unchanged. In "[[+1]]", the
    // inner name is replaced and the outer brackets stay.
    const TextCase cases[] = {
        {"known and unknown", QStringLiteral("ok [+1] [nosuchface]"),
         QStringLiteral("ok ") + u(0x1F44D) + QStringLiteral(" [nosuchface]")},
        {"empty", QString(), QString()},
        {"no brackets", QStringLiteral("plain text"), QStringLiteral("plain text")},
        {"repeated", QStringLiteral("[sunny][sunny]"), u(0x2600) + u(0x2600)},
        {"adjacent names", QStringLiteral("[+1][-1]"), u(0x1F44D) + u(0x1F44E)},
        {"three names one face", QStringLiteral("[hankey][poop][shit]"), u(0x1F4A9) + u(0x1F4A9) + u(0x1F4A9)},
        {"keycap", QStringLiteral("[keycap_hash]1"), cp({U'#', 0x20E3, U'1'})},
        {"nested", QStringLiteral("[[+1]]"), QStringLiteral("[") + u(0x1F44D) + QStringLiteral("]")},
        {"unclosed", QStringLiteral("[+1"), QStringLiteral("[+1")},
        {"unopened", QStringLiteral("+1]"), QStringLiteral("+1]")},
        {"extra closing", QStringLiteral("[+1]]"), u(0x1F44D) + QStringLiteral("]")},
        {"only openers", QStringLiteral("[[[["), QStringLiteral("[[[[")},
        {"empty brackets", QStringLiteral("a[]b"), QStringLiteral("a[]b")},
        {"blank inside", QStringLiteral("[sun ny]"), QStringLiteral("[sun ny]")},
        {"names are case-sensitive", QStringLiteral("[SUNNY]"), QStringLiteral("[SUNNY]")},
        {"chinese around", QStringLiteral("好[smile]的"), QStringLiteral("好") + u(0x1F604) + QStringLiteral("的")},
        {"emoji already there", u(0x1F44D) + QStringLiteral("[zzz]"), u(0x1F44D) + u(0x1F4A4)},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(decodeEmoji(c.input), c.expected) << c.what;
}

// Qt's regular expressions match nothing in a text that is not valid UTF-16, so a single
// unpaired surrogate from a reply or a paste used to leave every name in the text unread.
TEST(EmojiDecode, AnUnpairedSurrogateAnywhereLeavesTheNamesReadable)
{
    const QChar replacement(QChar::ReplacementCharacter);
    // Each unpaired unit becomes the replacement character, and the names before, between and
    // after it are still decoded. A name split by a surrogate stays literal, because it no longer
    // matches a table key.
    const TextCase cases[] = {
        {"high before", cp({0xD83D}) + QStringLiteral("[+1]ok"), replacement + u(0x1F44D) + QStringLiteral("ok")},
        {"low before", cp({0xDC4D}) + QStringLiteral("[+1]ok"), replacement + u(0x1F44D) + QStringLiteral("ok")},
        {"high between names", QStringLiteral("[+1]") + cp({0xD83D}) + QStringLiteral("[sunny]"),
         u(0x1F44D) + replacement + u(0x2600)},
        {"low between names", QStringLiteral("[+1]") + cp({0xDC4D}) + QStringLiteral("[sunny]"),
         u(0x1F44D) + replacement + u(0x2600)},
        {"high inside a name", QStringLiteral("[sun") + cp({0xD83D}) + QStringLiteral("ny][zzz]"),
         QStringLiteral("[sun") + replacement + QStringLiteral("ny]") + u(0x1F4A4)},
        {"low inside a name", QStringLiteral("[sun") + cp({0xDC4D}) + QStringLiteral("ny][zzz]"),
         QStringLiteral("[sun") + replacement + QStringLiteral("ny]") + u(0x1F4A4)},
        {"high after", QStringLiteral("[sunny]x") + cp({0xD83D}), u(0x2600) + QStringLiteral("x") + replacement},
        {"low after", QStringLiteral("[sunny]x") + cp({0xDC4D}), u(0x2600) + QStringLiteral("x") + replacement},
        {"pair in the wrong order", cp({0xDC4D, 0xD83D}) + QStringLiteral("[zzz]"),
         QString(2, replacement) + u(0x1F4A4)},
        {"no name, only the surrogate", QStringLiteral("a") + cp({0xD83D}) + QStringLiteral("b"),
         QStringLiteral("a") + replacement + QStringLiteral("b")},
        {"a real pair stays", u(0x1F44D) + QStringLiteral("[zzz]"), u(0x1F44D) + u(0x1F4A4)},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(decodeEmoji(c.input), c.expected) << c.what;
}

TEST(EmojiEncode, WritesEmojiAsNamesWithoutTouchingTheirNeighbours)
{
    // A face shared by several names is written with one fixed name, "[hankey]". A trailing
    // variation selector is consumed with its face, and a keycap is still recognised with a
    // selector between the digit and the mark. Plain digits, a mark with no digit, lone surrogates
    // and faces missing from the table are left as they are.
    const TextCase cases[] = {
        {"one face", QStringLiteral("ok ") + u(0x1F44D), QStringLiteral("ok [+1]")},
        {"first name of a shared face", u(0x1F4A9), QStringLiteral("[hankey]")},
        {"variation selector goes along", cp({0x1F44D, 0xFE0F, U'!'}), QStringLiteral("[+1]!")},
        {"next character stays", cp({0x2600, U'x'}), QStringLiteral("[sunny]x")},
        {"at the very end", cp({U'a', 0x2600}), QStringLiteral("a[sunny]")},
        {"keycap", cp({U'1', 0x20E3}), QStringLiteral("[keycap_one]")},
        {"keycap with selector", cp({U'1', 0xFE0F, 0x20E3, U'2'}), QStringLiteral("[keycap_one]2")},
        {"keycap hash", cp({U'#', 0x20E3, 0xFE0F}), QStringLiteral("[keycap_hash]")},
        {"keycap ten is one character", u(0x1F51F), QStringLiteral("[keycap_ten]")},
        {"plain digits stay", QStringLiteral("room 101 #3"), QStringLiteral("room 101 #3")},
        {"digit with selector only", cp({U'5', 0xFE0F}), cp({U'5', 0xFE0F})},
        {"names stay names", QStringLiteral("[100] [+1]"), QStringLiteral("[100] [+1]")},
        {"lone keycap mark", cp({U'a', 0x20E3, U'b'}), cp({U'a', 0x20E3, U'b'})},
        {"lone high surrogate", cp({U'a', 0xD83D}), cp({U'a', 0xD83D})},
        {"lone low surrogate", cp({0xDC4D, U'a'}), cp({0xDC4D, U'a'})},
        {"face not in the table", u(0x1F600), u(0x1F600)},
        {"basic plane symbols", cp({0xA9, 0xAE}), QStringLiteral("[copyright][registered]")},
        {"chinese", QStringLiteral("中文"), QStringLiteral("中文")},
        {"empty", QString(), QString()},
        {"mixed", cp({U'好', 0x1F44D, 0x1F44D, U'3', 0x20E3}), QStringLiteral("好[+1][+1][keycap_three]")},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(encodeEmoji(c.input), c.expected) << c.what;
}

TEST(EmojiEncode, KeyCapReplacesOnlyAKeycapSequence)
{
    QString text = cp({U'x', U'4', 0x20E3, U'y'});
    // encodeKeyCap(text, index, digit) rewrites only when the unit at index is that digit and the
    // keycap mark follows it. Here index 0 holds "x", which no keycap mark follows, so nothing
    // changes and it returns 0.
    EXPECT_EQ(encodeKeyCap(text, 0, QLatin1Char('x')), 0);
    EXPECT_EQ(encodeKeyCap(text, 1, QLatin1Char('5')), 0); // not the digit at that place
    EXPECT_EQ(text, cp({U'x', U'4', 0x20E3, U'y'}));
    // On success it replaces both the digit and the mark and returns the length of the inserted
    // name, 13 for "[keycap_four]", so the caller can skip past it.
    EXPECT_EQ(encodeKeyCap(text, 1, QLatin1Char('4')), QStringLiteral("[keycap_four]").size());
    EXPECT_EQ(text, QStringLiteral("x[keycap_four]y"));
    // An index past the end returns 0 and leaves the text unchanged.
    EXPECT_EQ(encodeKeyCap(text, 99, QLatin1Char('4')), 0);
}

TEST(EmojiEncode, EveryFaceSurvivesTheRoundTrip)
{
    const QMap<QString, QString> &table = setupEmojiUnicode();
    // Encoding may choose another alias of the same face. So the result is checked to be a known
    // name that maps back to that face, not to equal the original key.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        EXPECT_EQ(decodeEmoji(it.key()), it.value()) << qPrintable(it.key());
        const QString name = encodeEmoji(it.value());
        EXPECT_TRUE(isEmoji(name)) << qPrintable(it.key());
        EXPECT_EQ(table.value(name), it.value()) << qPrintable(it.key());
    }
}

TEST(EmojiConversion, PathologicalTextsEndQuickly)
{
    // 200000 openers, 200000 lone keycap marks and 20000 unclosed names are inputs on which a scan
    // that restarts after each failed match would take quadratic time.
    const QString openers(200000, QLatin1Char('['));
    const QString marks(200000, QChar(0x20E3));
    QString halfNames;
    for (int i = 0; i < 20000; ++i)
        halfNames += QStringLiteral("[+1");
    // The thread's own processor time: a busy machine stretches the wall time, not this.
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Seconds and nanoseconds from the thread's processor clock are combined into
        // milliseconds.
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    const qint64 started = cpuMs();
    EXPECT_EQ(decodeEmoji(openers), openers);
    EXPECT_EQ(decodeEmoji(halfNames), halfNames);
    EXPECT_EQ(encodeEmoji(marks), marks);
    // All three calls together must use less than five seconds of processor time, and each output
    // must equal its input.
    EXPECT_LT(cpuMs() - started, 5000);
}

TEST(EmojiTests, IsEmojiAndContainsEmoji)
{
    // isEmoji accepts only a whole bracketed name that is in the table, with matching case and no
    // extra characters. A face itself is not a name.
    const struct
    {
        QString text;
        bool isName;
    } names[] = {
        {QStringLiteral("[sunny]"), true},
        {QStringLiteral("[keycap_zero]"), true},
        {QStringLiteral("sunny"), false},
        {u(0x2600), false},
        {QStringLiteral("[SUNNY]"), false},
        {QStringLiteral("[sunny] "), false},
        {QString(), false},
        {QStringLiteral("[nosuchface]"), false},
    };
    for (const auto &c : names)
        EXPECT_EQ(isEmoji(c.text), c.isName) << qPrintable(c.text);

    // stringContainsEmoji finds characters in the blocks it covers, a keycap sequence with or
    // without a selector, or a symbol followed by a selector. U+1F923 lies outside those blocks
    // and gives false, as do a lone high surrogate, plain digits and a combining accent.
    const struct
    {
        const char *what;
        QString text;
        bool contains;
    } texts[] = {
        {"sun", u(0x2600), true},
        {"thumbs up inside", cp({U'a', 0x1F44D, U'b'}), true},
        {"latin", QStringLiteral("abc"), false},
        {"chinese", QStringLiteral("中文字符"), false},
        {"empty", QString(), false},
        {"keycap", cp({U'1', 0x20E3}), true},
        {"keycap with selector", cp({U'1', 0xFE0F, 0x20E3}), true},
        {"symbol with selector", cp({0x2600, 0xFE0F}), true},
        {"copyright", u(0xA9), true},
        {"wavy dash", u(0x3030), true},
        {"left arrow", u(0x2B05), true},
        {"musical symbol plane", u(0x1D11E), true},
        {"beyond the blocks", u(0x1F923), false},
        {"lone high surrogate", cp({U'x', 0xD83D}), false},
        {"digits", QStringLiteral("123#"), false},
        {"accented letter", cp({U'e', 0x301}), false},
    };
    for (const auto &c : texts)
        EXPECT_EQ(stringContainsEmoji(c.text), c.contains) << c.what;
}

TEST(EmojiHelpers, Utf8ToUnicodeEscapesEveryUnitButLettersAndDigits)
{
    const TextCase cases[] = {
        {"letters and digits", QStringLiteral("aZ9"), QStringLiteral("aZ9")},
        {"blank", QStringLiteral("a b"), QStringLiteral("a\\u20b")},
        {"line feed", QStringLiteral("\n"), QStringLiteral("\\ua")},
        {"chinese", QStringLiteral("中"), QStringLiteral("\\u4e2d")},
        {"surrogate pair", u(0x1F44D), QStringLiteral("\\ud83d\\udc4d")},
        {"empty", QString(), QString()},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(utf8ToUnicode(c.input), c.expected) << c.what;
}

TEST(EmojiHelpers, DataFromHexString)
{
    QString longHex;
    QByteArray longBytes;
    // Builds 50 bytes as 100 hex digits, writing each byte i*5 as two zero-padded lower-case
    // digits, so the input is longer than 63 digits.
    for (int i = 0; i < 50; ++i) {
        longHex += QStringLiteral("%1").arg(i * 5, 2, 16, QLatin1Char('0'));
        longBytes.append(char(i * 5));
    }
    // Empty text and any invalid digit give no value. An odd trailing digit is dropped, so "abc"
    // gives one byte, and "a" gives an empty but present array.
    const struct
    {
        const char *what;
        QString hex;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"empty", QString(), std::nullopt},
        {"lower case", QStringLiteral("00ff7f"), QByteArray("\x00\xff\x7f", 3)},
        {"upper and mixed case", QStringLiteral("ABcD"), QByteArray("\xab\xcd", 2)},
        {"odd last digit ignored", QStringLiteral("abc"), QByteArray("\xab", 1)},
        {"single digit", QStringLiteral("a"), QByteArray()},
        {"not hexadecimal", QStringLiteral("zz"), std::nullopt},
        {"bad second digit", QStringLiteral("000g"), std::nullopt},
        {"longer than 63 digits", longHex, longBytes},
    };
    for (const auto &c : cases) {
        const auto bytes = dataFromHexString(c.hex);
        // Presence is compared first with ASSERT_EQ, so a row where either optional is empty stops
        // before the values are dereferenced.
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << c.what;
        if (bytes) {
            EXPECT_EQ(*bytes, *c.bytes) << c.what;
        }
    }
}
