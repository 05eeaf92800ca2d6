/*
 * Reads and writes the arguments of custom-scheme links: matchCommandLink finds the scheme and
 * cuts off the argument, commandLinkText undoes the service's character swaps and then the Base64,
 * and commandLinkFields splits the resulting text.
 */
#include "foundation/util/commandlink.h"

#include "foundation/util/dataadditions.h"

#include <QStringDecoder>

namespace {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

CommandLinkMatch matchCommandLink(const QString &rawText, std::span<const QString> schemes)
{
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        // This is a containment test, not a prefix test: the scheme may occur anywhere, yet the
        // cut is always made at the scheme's length.
        if (rawText.contains(schemes[i]))
            return {int(i), rawText.mid(schemes[i].size())};
    }
    return {};
}

std::optional<QString> commandLinkText(const QString &argument)
{
    QString base64 = argument;
    base64.replace(QLatin1Char('_'), QLatin1Char('+'));
    base64.replace(QLatin1Char('?'), QLatin1Char('='));
    const QByteArray bytes = base64Decoded(base64.toUtf8());
    // An argument that carries an empty text also ends here, since decoding it gives no bytes.
    if (bytes.isEmpty())
        return std::nullopt;
    return strictUtf8(bytes);
}

QString commandLinkArgument(const QString &text)
{
    QByteArray base64 = text.toUtf8().toBase64();
    base64.replace('+', '_');
    base64.replace('=', '?');
    return QString::fromLatin1(base64);
}

QStringList commandLinkFields(const QString &argument)
{
    const std::optional<QString> text = commandLinkText(argument);
    if (!text)
        return {};
    return text->split(QStringLiteral("--"));
}

QString percentDecoded(const QString &text)
{
    // Bytes that are not UTF-8 give a null string through value_or.
    return strictUtf8(QByteArray::fromPercentEncoding(text.toUtf8())).value_or(QString());
}
