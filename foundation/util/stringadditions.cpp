#include "foundation/util/stringadditions.h"

#include <QCryptographicHash>

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(QChar c)
{
    if (isSpaceOrTab(c))
        return true;
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph;
}

namespace {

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

bool containString(const QString &text, const QString &needle)
{
    return !needle.isEmpty() && text.contains(needle);
}

QString sha1(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}
