#pragma once

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

// Emoji in texts as bracketed short names ("[+1]", "[sunny]") and back.

// The face map shipped in the bundle ("QVFaceMap_ch"): bracketed short name -> emoji text.
// Empty, with a warning in the log, when the bundle's copy cannot be read.
QVariantMap loadFaceMap();

// The name table (built once from the face map, thread-safely): bracketed short name -> emoji.
// Only names of lower-case letters, digits, "_", "+" and "-" with a non-empty emoji are kept.
const QMap<QString, QString> &setupEmojiUnicode();
// Every code point that occurs in an emoji of the name table (so also the keycap digits and "#").
const QSet<char32_t> &setupEmojiCharset();

// The text with each emoji of the table written as its name; where several names share an
// emoji the first in name order wins. A variation selector (U+FE0F) after an emoji goes with it;
// digits and "#" become keycap names only when a keycap mark (U+20E3) follows them. Everything
// else, including lone keycap marks, stays as it is.
QString encodeEmoji(const QString &text);
// When a keycap sequence (emoji being its digit or "#", then an optional U+FE0F, U+20E3 and an
// optional U+FE0F) starts at position in text, replaces it by its name and returns the length of
// the name; otherwise leaves text alone and returns 0.
qsizetype encodeKeyCap(QString &text, qsizetype position, QChar emoji);

// The text with every bracketed name of the table replaced by its emoji; names the table lacks,
// and brackets that pair with nothing, stay as they are. Unpaired surrogates become U+FFFD.
QString decodeEmoji(const QString &text);

// True when the text is exactly one name of the table, brackets included.
bool isEmoji(const QString &text);

// True when a character sequence of the text lies in the emoji blocks: a code point in
// U+1D000..U+1F77F, a keycap, or one of the symbol ranges of the basic plane that hold emoji
// (alone or followed by the variation selector U+FE0F).
bool stringContainsEmoji(const QString &text);

// Every 16-bit unit other than an ASCII letter or digit written as "\u" and its lower-case
// hexadecimal value without leading zeros.
QString utf8ToUnicode(const QString &text);

// The bytes written as hexadecimal digits (either case), two to a byte; an odd last digit is
// ignored. Nothing for an empty text or a pair that is not hexadecimal.
std::optional<QByteArray> dataFromHexString(const QString &hex);
