// Parameter dictionaries of any shape through the form encoder, the signer and the masked log
// line: the body must decode back to exactly the parameters sent, in case-insensitive key
// order, using only URL-safe characters; the signature must be what the service recomputes;
// a secret must never reach the log line in the clear.
#include "fuzzsupport.h"

#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace {

// A fixed key is installed as a config override before any input, so checkSignature can recompute
// the digest itself.
const QString kSignKey = QStringLiteral("FuzzSignKey01");

// Low pick bytes choose from these: secret names, sign_pwd, "B" and "b" for case-insensitive
// ordering, a space and brackets that need escaping, and an empty name.
const char *const kKnownKeys[] = {
    "userid",   "phone_id", "platform", "sign_pwd", "password", "new_pwd", "card_id",
    "realname", "B",        "b",        "a b",      "x[y]",     "",
};
// These are the names whose values checkLogLine requires to be masked.
const char *const kSecretKeys[] = {
    "password", "new_pwd", "old_pwd", "confirm_pwd", "check_code", "card_id", "realname",
};

QString textFrom(FuzzInput &in, int maxBytes)
{
    // Through UTF-8 so that the text is valid Unicode, as every text in the system is.
    return QString::fromUtf8(in.bytes(maxBytes));
}

// The first byte mod 8 picks the kind. Kind 1 scales a signed byte by 1000003, so 0xFF gives
// -1000003. Kind 2 gives eighths, so 0x0C gives 1.5. Maps and lists hold up to two items and
// appear only below depth 2, which keeps nesting at two levels. Any other byte gives text.
QVariant valueFrom(FuzzInput &in, int depth)
{
    switch (in.byte() % 8) {
    case 0:
        return QVariant::fromValue(nullptr);
    case 1:
        return qlonglong(int8_t(in.byte())) * 1000003;
    case 2:
        return double(int8_t(in.byte())) / 8.0;
    case 3:
        if (depth < 2) {
            QVariantMap nested;
            for (int n = in.byte() % 3; n > 0; --n)
                nested.insert(textFrom(in, 8), valueFrom(in, depth + 1));
            return nested;
        }
        return textFrom(in, 16);
    case 4:
        if (depth < 2) {
            QVariantList list;
            for (int n = in.byte() % 3; n > 0; --n)
                list.append(valueFrom(in, depth + 1));
            return list;
        }
        return textFrom(in, 16);
    default:
        return textFrom(in, 64);
    }
}

// A map, list or string-list value is written as key[sub] or key[] pairs, which decodeForm cannot
// map back one to one.
bool isFlat(const QVariantMap &parameters)
{
    for (const QVariant &value : parameters) {
        const int type = value.typeId();
        if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList)
            return false;
    }
    return true;
}

// The service's reading of a form body.
QList<QPair<QString, QVariant>> decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QVariant>> pairs;
    if (body.isEmpty())
        return pairs;
    // A pair without '=' decodes to a null value, which checkBody expects for a null or invalid
    // parameter.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(eq < 0 ? pair : pair.left(eq)));
        const QVariant value = eq < 0 ? QVariant::fromValue(nullptr)
                                      : QVariant(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
        pairs.append({key, value});
    }
    return pairs;
}

void checkBody(const QVariantMap &parameters)
{
    const QByteArray body = NetServiceEngine::queryStringFromParameters(parameters);
    // Only unreserved URL characters plus brackets, percent, '=' and '&' may appear; anything else
    // was left unescaped.
    for (const char c : body) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || QByteArray("-_.~[]%=&").contains(c);
        FUZZ_CHECK(safe, QStringLiteral("unescaped character in ") + QString::fromLatin1(body));
    }
    if (!isFlat(parameters))
        return; // key[sub] and key[] pairs are written but never sent by the application
    if (parameters.size() == 1 && body.isEmpty())
        return; // a lone pair without name or value writes nothing

    const auto pairs = decodeForm(body);
    FUZZ_CHECK(pairs.size() == parameters.size(), QStringLiteral("pair count in ") + QString::fromLatin1(body));
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QString &key = pairs.at(i).first;
        FUZZ_CHECK(parameters.contains(key), QStringLiteral("unknown key ") + key);
        const QVariant sent = parameters.value(key);
        // An invalid QVariant counts as null, just as an explicit nullptr does.
        if (sent.typeId() == QMetaType::Nullptr || !sent.isValid())
            FUZZ_CHECK(pairs.at(i).second.typeId() == QMetaType::Nullptr, QStringLiteral("null value of ") + key);
        else
            FUZZ_CHECK(pairs.at(i).second.toString() == parameterText(sent), QStringLiteral("value of ") + key);
        // Keys must rise case-insensitively; "B" and "b" compare equal, so either order passes.
        if (i > 0)
            FUZZ_CHECK(QString::compare(pairs.at(i - 1).first, key, Qt::CaseInsensitive) <= 0,
                       QStringLiteral("order at ") + key);
    }
}

// Takes its own copy so that md5 can sign in place without touching the map the other checks use.
// The base text joins key=value pairs in the map's key order with no separator, e.g. {a:1, b:"x"}
// gives "a=1b=x". The key text is appended before the MD5, whose hex is lowercase.
void checkSignature(QVariantMap parameters)
{
    const QVariantMap before = parameters;
    QString baseText;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        baseText += it.key() + QLatin1Char('=') + parameterText(it.value());
    FUZZ_CHECK(signatureBaseText(before) == baseText, QStringLiteral("digest text"));

    QVariantMap &returned = md5(parameters);
    FUZZ_CHECK(&returned == &parameters, QStringLiteral("not signed in place"));
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash((baseText + QStringLiteral("key=") + kSignKey).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    const QString signature = parameters.value(QStringLiteral("sign_pwd")).toString();
    FUZZ_CHECK(signature == expected, QStringLiteral("sign_pwd %1, expected %2").arg(signature, expected));

    // Nothing but sign_pwd changes.
    QVariantMap withoutSignature = parameters;
    // The input may carry its own sign_pwd, so it is removed from both maps before they are
    // compared.
    withoutSignature.remove(QStringLiteral("sign_pwd"));
    QVariantMap beforeWithout = before;
    beforeWithout.remove(QStringLiteral("sign_pwd"));
    FUZZ_CHECK(withoutSignature == beforeWithout, QStringLiteral("signing changed a parameter"));
}

void checkLogLine(const QVariantMap &parameters)
{
    // Each '&'-separated pair of the log line is checked on its own.
    const QStringList pairs = NetServiceEngine::maskedQueryString(parameters).split(QLatin1Char('&'));
    for (const char *secret : kSecretKeys) {
        const QString key = QString::fromLatin1(secret);
        if (!parameters.contains(key))
            continue;
        // Every pair under the secret's name (key, key[sub], key[]) that carries a value is masked.
        for (const QString &pair : pairs) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // A pair without '=' carries no value to hide; names with the secret plus '[' catch
            // nested and list entries.
            if (!pair.contains(QLatin1Char('=')) || (name != key && !name.startsWith(key + QLatin1Char('['))))
                continue;
            FUZZ_CHECK(pair.endsWith(QStringLiteral("=***")), QStringLiteral("secret logged: ") + pair);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // An override keeps the signer away from any settings file.
    Config::instance().setOverride(QLatin1String(Config::SignKey), kSignKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    QVariantMap parameters;
    // Up to eleven insertions are made, stopping when input runs out; a repeated key overwrites,
    // so the map may end up smaller.
    for (int n = in.byte() % 12; n > 0 && !in.empty(); --n) {
        const uint8_t pick = in.byte();
        // Below 128, the pick indexes the thirteen known keys, e.g. 20 % 13 = 7 gives "realname";
        // otherwise arbitrary text of up to 24 bytes becomes the key.
        const QString key =
            pick < 128 ? QString::fromLatin1(kKnownKeys[pick % std::size(kKnownKeys)]) : textFrom(in, 24);
        parameters.insert(key, valueFrom(in, 0));
    }

    checkBody(parameters);
    checkSignature(parameters);
    checkLogLine(parameters);
    return 0;
}
