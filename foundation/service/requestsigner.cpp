/*
 * Produces the request signature. Each value is rendered as text, the pairs are joined in map
 * order, and the signing key is appended before hashing. The one-argument md5 takes that key from
 * Config.
 */
#include "foundation/service/requestsigner.h"

#include "platform/config.h"

#include <QCryptographicHash>
#include <QLocale>

QString parameterText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 2.5 gives "2.5", 3.0 gives "3".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

QString signatureBaseText(const QVariantMap &parameters)
{
    // QVariantMap is ordered by QString's operator<, which compares UTF-16 code units: the
    // case-sensitive order the service expects (digits, upper case, "_", lower case).
    QString text;
    // Pairs are joined with no separator: {a: 1, b: "x"} gives "a=1b=x".
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        text += it.key() + QLatin1Char('=') + parameterText(it.value());
    return text;
}

QVariantMap &md5(QVariantMap &parameters, const QString &signKey)
{
    const QString text = signatureBaseText(parameters) + QLatin1String("key=") + signKey;
    // sign_pwd is inserted after hashing, so a map signed a second time has its old sign_pwd in
    // the base text.
    parameters.insert(QStringLiteral("sign_pwd"), md5(text));
    return parameters;
}

QVariantMap &md5(QVariantMap &parameters)
{
    return md5(parameters, Config::instance().signKey());
}

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
