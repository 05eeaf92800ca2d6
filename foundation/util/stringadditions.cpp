/*
 * Provides text helpers: whitespace tests and trimming, repair of UTF-16 surrogates, money
 * formatting, a substring test, SHA-1 hex, and the Latin initial of a text. All of them are
 * stateless except firstCharactor, which keeps one ICU transliterator for the whole process behind
 * a mutex.
 */
#include "foundation/util/stringadditions.h"

#include "foundation/util/logging.h"

#include <QCryptographicHash>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

bool isWhitespaceOrNewline(QChar c)
{
    if (isSpaceOrTab(c))
        return true;
    const char16_t u = c.unicode();
    // 0x0A–0x0D covers LF, VT, FF and CR, 0x85 is NEL, and the two separator categories hold
    // U+2028 and U+2029.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph;
}

QString replacingUnpairedSurrogates(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Copied only once the first unpaired one turns up: most texts have none.
        if (result.isNull())
            result = text;
        result[i] = QChar(QChar::ReplacementCharacter);
    }
    // With no unpaired surrogate, the text comes back as it was passed.
    return result.isNull() ? text : result;
}

namespace {

// Moves in from both ends while pred holds. A text that matches everywhere gives "", and a text
// with nothing to trim is returned as it is.
template<typename Pred>
QString trimmedBy(const QString &text, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && pred(text.at(begin)))
        ++begin;
    while (end > begin && pred(text.at(end - 1)))
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

} // namespace

QString trimmingSpacesAndTabs(const QString &text)
{
    return trimmedBy(text, isSpaceOrTab);
}

QString trimmingWhitespaceAndNewlineCharacter(const QString &text)
{
    return trimmedBy(text, isWhitespaceOrNewline);
}

// For example, -0.004 prints as "-0.00", and the sign is then removed, giving "0.00". NaN and
// infinities never reach asprintf.
QString amountText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    QString text = QString::asprintf("%.2f", value);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

bool containString(const QString &text, const QString &needle)
{
    // The empty-needle test is needed because QString::contains answers true for an empty needle.
    return !needle.isEmpty() && text.contains(needle);
}

QString sha1(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// For example, "北京" is transliterated to "běi jīng", loses its marks, and gives "B". If the
// transliterator could not be created, the text is used as it is.
QString firstCharactor(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("");
    // Creating the transliterator reads its rules; one instance serves every call, and ICU
    // transliterators are not to be shared between threads without a lock.
    static QMutex mutex;
    static std::unique_ptr<icu::Transliterator> toLatin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qCWarning(lcText) << "no Han-Latin transliteration:" << u_errorName(status);
            return std::unique_ptr<icu::Transliterator>();
        }
        return transliterator;
    }();

    QString latin = text;
    {
        QMutexLocker lock(&mutex);
        if (toLatin) {
            // The buffer is a copy of the UTF-16 text, which is transliterated in place.
            icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
            toLatin->transliterate(buffer);
            latin = QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
        }
    }
    if (latin.isEmpty())
        return QStringLiteral("");
    // A surrogate pair is kept whole. The second left() is needed because toUpper can lengthen the
    // text: "ß" becomes "SS" and is cut back to "S".
    const qsizetype first = latin.at(0).isHighSurrogate() && latin.size() > 1 ? 2 : 1;
    return latin.left(first).toUpper().left(first);
}
