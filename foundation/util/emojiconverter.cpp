/*
 * Converts between emoji characters and the bracketed names of the bundle's face map.
 * setupEmojiUnicode loads and filters the name-to-emoji table once, and setupEmojiCharset and
 * emojiIndex derive from it a set of every code point in use and reverse lookups for single code
 * points and keycaps. encodeEmoji walks a text once, replacing known emoji with names, and
 * decodeEmoji puts emoji back for known names. All tables are function-local statics built on
 * first use and only read afterwards.
 */
#include "foundation/util/emojiconverter.h"

#include "foundation/util/logging.h"
#include "foundation/util/propertylist.h"
#include "foundation/util/stringadditions.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The combining keycap mark that follows a digit or "#" to form a keycap emoji.
constexpr char16_t kKeycapMark = 0x20E3;
constexpr char16_t kVariationSelector = 0xFE0F;

bool isKeycapBase(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'#';
}

// The code point at position and how many units it takes; an unpaired surrogate is one unit.
std::pair<char32_t, qsizetype> codePointAt(const QString &text, qsizetype position)
{
    // A high surrogate at the text's end also counts as one unit.
    const QChar unit = text.at(position);
    if (unit.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(position + 1)), 2};
    return {unit.unicode(), 1};
}

// Lookups derived from the name table, built with it.
struct EmojiIndex
{
    QHash<QString, QString> nameForEmoji;   // single code point emoji -> first name
    QHash<char32_t, QString> nameForKeycap; // keycap base -> name
};

const EmojiIndex &emojiIndex()
{
    static const EmojiIndex index = [] {
        EmojiIndex built;
        const QMap<QString, QString> &table = setupEmojiUnicode();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QString &emoji = it.value();
            // Only the bare two-unit form, base then keycap mark, is indexed as a keycap; an entry
            // with a variation selector between the two has three units, so it fails the
            // single-code-point test below as well.
            if (emoji.size() == 2 && emoji.at(1) == QChar(kKeycapMark) && isKeycapBase(emoji.at(0).unicode())) {
                if (!built.nameForKeycap.contains(emoji.at(0).unicode()))
                    built.nameForKeycap.insert(emoji.at(0).unicode(), it.key());
                continue;
            }
            // The map iterates in name order, so the first name seen is the one to keep.
            if (codePointAt(emoji, 0).second == emoji.size() && !built.nameForEmoji.contains(emoji))
                built.nameForEmoji.insert(emoji, it.key());
        }
        return built;
    }();
    return index;
}

} // namespace

QVariantMap loadFaceMap()
{
    const PropertyListResult list = bundlePropertyList(QStringLiteral("QVFaceMap_ch"));
    if (!list.ok()) {
        qCWarning(lcEmoji) << "face map unreadable:" << list.error;
        return {};
    }
    if (list.value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcEmoji) << "face map is not a dictionary";
        return {};
    }
    return list.value.toMap();
}

const QMap<QString, QString> &setupEmojiUnicode()
{
    static const QMap<QString, QString> table = [] {
        // Names must be lower case inside brackets; keys in another case or shape are skipped with
        // a warning.
        static const QRegularExpression namePattern(QStringLiteral("^\\[[a-z0-9_+\\-]+\\]$"));
        QMap<QString, QString> built;
        const QVariantMap faces = loadFaceMap();
        for (auto it = faces.cbegin(); it != faces.cend(); ++it) {
            const QString emoji = it.value().toString();
            if (!namePattern.match(it.key()).hasMatch() || emoji.isEmpty()) {
                qCWarning(lcEmoji) << "face map entry skipped:" << it.key();
                continue;
            }
            built.insert(it.key(), emoji);
        }
        return built;
    }();
    return table;
}

const QSet<char32_t> &setupEmojiCharset()
{
    // Includes the variation selectors and keycap marks of multi-unit entries, so the set is a
    // quick filter, not proof that a character is an emoji on its own.
    static const QSet<char32_t> charset = [] {
        QSet<char32_t> built;
        for (const QString &emoji : setupEmojiUnicode()) {
            for (qsizetype i = 0; i < emoji.size();) {
                const auto [c, length] = codePointAt(emoji, i);
                built.insert(c);
                i += length;
            }
        }
        return built;
    }();
    return charset;
}

qsizetype encodeKeyCap(QString &text, qsizetype position, QChar emoji)
{
    const QString name = emojiIndex().nameForKeycap.value(emoji.unicode());
    // The base must have a keycap name, and the text at position must be that base; otherwise
    // nothing changes and 0 is returned.
    if (name.isEmpty() || position < 0 || position >= text.size() || text.at(position) != emoji)
        return 0;
    qsizetype end = position + 1;
    if (end < text.size() && text.at(end) == QChar(kVariationSelector))
        ++end;
    if (end >= text.size() || text.at(end) != QChar(kKeycapMark))
        return 0;
    ++end;
    if (end < text.size() && text.at(end) == QChar(kVariationSelector))
        ++end;
    text.replace(position, end - position, name);
    return name.size();
}

QString encodeEmoji(const QString &text)
{
    const QSet<char32_t> &charset = setupEmojiCharset();
    const EmojiIndex &index = emojiIndex();
    QString result = text;
    // One pass from the front: a replacement is never searched again, so names holding digits
    // ("[100]") stay names and a character no rule takes cannot stall the walk.
    qsizetype position = 0;
    while (position < result.size()) {
        const auto [c, length] = codePointAt(result, position);
        if (!charset.contains(c)) {
            position += length;
            continue;
        }
        if (isKeycapBase(c)) {
            const qsizetype written = encodeKeyCap(result, position, QChar(char16_t(c)));
            // A digit or "#" that does not start a keycap stays as it is and is passed by its own
            // length.
            position += written > 0 ? written : length;
            continue;
        }
        // Only the single code point is looked up, so a sequence of several code points other than
        // a keycap is replaced only through its first code point, if that has a name, and the rest
        // stays.
        const auto name = index.nameForEmoji.constFind(result.mid(position, length));
        if (name == index.nameForEmoji.cend()) {
            position += length;
            continue;
        }
        qsizetype replaced = length;
        // A variation selector after the emoji is absorbed into the replacement, so no stray
        // selector is left after the name.
        if (position + replaced < result.size() && result.at(position + replaced) == QChar(kVariationSelector))
            ++replaced;
        result.replace(position, replaced, *name);
        position += name->size();
    }
    return result;
}

QString decodeEmoji(const QString &original)
{
    const QString text = replacingUnpairedSurrogates(original);
    static const QRegularExpression pattern(QStringLiteral("\\[[A-Za-z0-9_\\-\\+]+\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QMap<QString, QString> &table = setupEmojiUnicode();
    QString result;
    // copied marks the end of the text already moved into result; the gap before each replaced
    // match is appended from there.
    qsizetype copied = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto emoji = table.constFind(match.captured());
        // A name not in the table, including an upper-case one that the case-insensitive pattern
        // accepts, stays in the text and is copied with the next gap.
        if (emoji == table.cend())
            continue;
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += *emoji;
        copied = match.capturedEnd();
    }
    // With nothing replaced, the text after the surrogate step is returned as it is.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

bool isEmoji(const QString &text)
{
    // The test is on the table's keys, so it is true for a bracketed name in the table and false
    // for the emoji character itself.
    return setupEmojiUnicode().contains(text);
}

bool stringContainsEmoji(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // toNextBoundary returns -1 past the last boundary; taking the rest of the text then ends
        // the loop.
        if (end <= start)
            end = text.size();
        const QStringView sequence = QStringView(text).mid(start, end - start);
        start = end;

        const QChar head = sequence.at(0);
        if (head.isHighSurrogate()) {
            if (sequence.size() > 1 && sequence.at(1).isLowSurrogate()) {
                const char32_t c = QChar::surrogateToUcs4(head, sequence.at(1));
                // Supplementary characters count only between U+1D000 and U+1F77F; any other, and
                // a high surrogate without its pair, moves on to the next cluster.
                if (c >= 0x1D000 && c <= 0x1F77F)
                    return true;
            }
            continue;
        }
        // A variation selector asks for the emoji form of the character before it; it does not
        // make a keycap or a symbol something else.
        const qsizetype next = sequence.size() > 1 && sequence.at(1) == QChar(kVariationSelector) ? 2 : 1;
        // A cluster with more units after the optional selector counts only as a keycap; any other
        // longer cluster is passed over.
        if (next < sequence.size()) {
            if (sequence.at(next) == QChar(kKeycapMark))
                return true;
            continue;
        }
        const char16_t h = head.unicode();
        // A lone character of the Basic Multilingual Plane, with or without a selector, counts
        // when it lies in one of these symbol ranges or is one of the listed code points.
        if ((h >= 0x2100 && h <= 0x27FF) || (h >= 0x2B05 && h <= 0x2B07) || (h >= 0x2934 && h <= 0x2935)
            || (h >= 0x3297 && h <= 0x3299) || h == 0x00A9 || h == 0x00AE || h == 0x303D || h == 0x3030 || h == 0x2B55
            || h == 0x2B1C || h == 0x2B1B || h == 0x2B50)
            return true;
    }
    return false;
}

QString utf8ToUnicode(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar unit : text) {
        const char16_t u = unit.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            result += unit;
        else
            result += QStringLiteral("\\u") + QString::number(u, 16);
    }
    return result;
}

std::optional<QByteArray> dataFromHexString(const QString &hex)
{
    if (hex.isEmpty())
        return std::nullopt;
    const auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // Digits are read in pairs, high digit first, and an odd last digit is ignored, so "4a5" gives
    // the single byte 0x4A; any non-hex digit in a pair fails the whole text.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex.at(i));
        const int low = digit(hex.at(i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}
