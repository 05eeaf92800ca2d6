/*
 * Turns decoded reply values into text, 32-bit integers, single-precision floats or objects, so
 * that a number sent as JSON and the same number sent as text read alike. Each public reader
 * switches on the variant's type id: text goes through a leading-number parse, bool becomes 1 or
 * 0, integer and floating types are widened and then clamped, and any other type gives the empty
 * result. The helpers hold the type tests, the clamping and the prefix parsing these readers
 * share.
 */
#include "foundation/service/replyvalues.h"

#include "foundation/service/lenienttext.h"

#include <QLocale>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Char types are not listed, so they fall through to each reader's empty result; bool is tested
// separately before this is asked.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// Casting a double outside the int range is undefined, so it saturates first: 3e9 gives INT_MAX,
// -7.9 gives -7, NaN gives 0.
int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value); // truncates toward zero
}

// An out-of-range text exponent arrives here as HUGE_VAL and ends as FLT_MAX, not as infinity.
float clampToFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    if (value > static_cast<double>(FLT_MAX))
        return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    return static_cast<float>(value);
}

// QChar::isSpace counts Unicode blanks too, not only ASCII ones.
qsizetype skipBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Clamped before narrowing, so a value past the 32-bit range never wraps.
int leadingInt(const QString &text)
{
    return static_cast<int>(std::clamp<qint64>(leadingInteger(text), INT_MIN, INT_MAX));
}

// The longest prefix that reads as a decimal number: [blanks][sign]digits[.digits][e[sign]digits].
double leadingDouble(const QString &text)
{
    const qsizetype start = skipBlanks(text);
    qsizetype i = start;
    const auto isAsciiDigit = [&](qsizetype at) {
        return at < text.size() && text.at(at).unicode() >= '0' && text.at(at).unicode() <= '9';
    };
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // Integer and fraction digits are counted together: ".5" and "5." are numbers, while "." or
    // "-" alone gives 0.0.
    qsizetype digits = 0;
    while (isAsciiDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isAsciiDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // The exponent is taken only when a digit follows, so "12e" and "12e+" read as 12.
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (isAsciiDigit(j)) {
            while (isAsciiDigit(j))
                ++j;
            end = j;
        }
    }
    QString number = text.mid(start, end - start);
    // "+5." is passed on as "5".
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    bool ok = false;
    // The C locale keeps '.' as the decimal point whatever the system locale is.
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok)
        return value;
    // Only an exponent beyond the double range gets here: keep its direction.
    return number.contains(QLatin1String("e-"), Qt::CaseInsensitive) ? 0.0
           : number.startsWith(QLatin1Char('-'))                     ? -HUGE_VAL
                                                                     : HUGE_VAL;
}

} // namespace

std::optional<QString> replyText(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isIntegerType(type))
        return value.toString();
    // Shortest round-trip text: 0.1 gives "0.1", 12.0 gives "12".
    if (isFloatingType(type))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

int replyInt(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return leadingInt(value.toString());
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // The unsigned types are tested before the signed ones and compared as unsigned, so 4294967296
    // gives INT_MAX and no value above LLONG_MAX wraps negative.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return value.toULongLong() > quint64(INT_MAX) ? INT_MAX : static_cast<int>(value.toULongLong());
    if (isIntegerType(type)) {
        const qint64 v = value.toLongLong();
        // -3000000000 gives INT_MIN.
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    if (isFloatingType(type))
        return clampToInt(value.toDouble());
    return 0;
}

float replyFloat(const QVariant &value)
{
    const int type = value.typeId();
    // "12.5abc" reads as 12.5, and "abc" as 0.
    if (type == QMetaType::QString)
        return clampToFloat(leadingDouble(value.toString()));
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0f : 0.0f;
    if (isIntegerType(type) || isFloatingType(type))
        return clampToFloat(value.toDouble());
    return 0.0f;
}

std::optional<QVariantMap> replyObject(const QVariant &value)
{
    // Only a QVariantMap counts; any other container gives nothing.
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}
