#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How reply values are read: by the member state and its records, and by every screen's reply
// readers. The service sends most numbers as text but sometimes as JSON numbers; both must read
// the same.

// The text a reply value gives a text field: text as it is, a number as its shortest decimal
// text, true and false as "1" and "0". Null, a missing value, an object or a list give nothing.
std::optional<QString> replyText(const QVariant &value);

// A value's 32-bit integer: a text by its leading integer (leading blanks and a sign allowed,
// clamped to the 32-bit range), a number truncated toward zero and clamped; anything else 0.
int replyInt(const QVariant &value);

// A value read as a single-precision number (a text by its leading decimal number, 0 when it
// has none). Amounts are kept at that precision even where the field is a double.
float replyFloat(const QVariant &value);

// The same widened to double: 12.34 reads as 12.340000152587891.
inline double replyFloatAsDouble(const QVariant &value)
{
    return static_cast<double>(replyFloat(value));
}

// The value as an object when it is one.
std::optional<QVariantMap> replyObject(const QVariant &value);
