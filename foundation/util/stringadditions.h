#pragma once

#include "foundation/service/lenienttext.h"

#include <QString>

// Text operations shared by the utilities.

// isSpaceOrTab (what the presence tests trim) plus every line and paragraph break (LF, VT, FF,
// CR, NEL, U+2028, U+2029).
bool isWhitespaceOrNewline(QChar c);

// The text with spaces and tabs removed from both ends; inner characters stay.
QString trimmingSpacesAndTabs(const QString &text);
// The text with whitespace and line breaks of every kind removed from both ends.
QString trimmingWhitespaceAndNewlineCharacter(const QString &text);

// The text with every unpaired UTF-16 surrogate replaced by U+FFFD; the text itself when it has
// none. Qt's regular expressions match nothing at all in a text that is not valid UTF-16, so
// text from outside goes through this before any pattern is matched against it.
QString replacingUnpairedSurrogates(const QString &text);

// An amount of coins as the screens write it, "%.2f". A value that rounds to zero reads "0.00"
// whatever its sign (a balance lowered to nothing, or a sum of float values, may land a hair
// below zero and must not show "-0.00"); a value that is no finite number reads "0.00".
QString amountText(double value);

// True when needle occurs in text (plain, case-sensitive); an empty needle occurs nowhere.
bool containString(const QString &text, const QString &needle);

// The capital Latin initial of a text: Chinese is transliterated to pinyin and diacritics are
// dropped ("北京" gives "B", "école" gives "E"). One character (a whole code point), or "" for
// an empty text.
QString firstCharactor(const QString &text);

// Lower-case hexadecimal SHA-1 of the text's UTF-8 bytes (40 digits).
QString sha1(const QString &text);
