// Reply bodies as the service (or anything pretending to be it) may send them: the lenient
// JSON reader and the client's body decoding must never crash, hang or blow the stack, must
// read every document the strict reader accepts, and to the same value; the envelope read from
// whatever they decode must hold together.
#include "fuzzsupport.h"

#include "foundation/service/lenientjson.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {

// The strict reader keeps lone surrogates from \u escapes; the lenient one replaces them.
QString withoutLoneSurrogates(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

bool isInteger(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// True when the lenient value equals the strict reader's value; where is the path of the first
// difference.
bool sameValue(const QVariant &lenient, const QJsonValue &strict, QString &where)
{
    switch (strict.type()) {
    case QJsonValue::Null:
        return lenient.typeId() == QMetaType::Nullptr;
    case QJsonValue::Bool:
        return lenient.typeId() == QMetaType::Bool && lenient.toBool() == strict.toBool();
    case QJsonValue::String:
        return lenient.typeId() == QMetaType::QString && lenient.toString() == withoutLoneSurrogates(strict.toString());
    case QJsonValue::Double: {
        const QVariant expected = strict.toVariant();
        if (isInteger(expected) && isInteger(lenient))
            return lenient.toLongLong() == expected.toLongLong();
        if (lenient.typeId() != QMetaType::Double && !isInteger(lenient))
            return false;
        const double a = lenient.toDouble();
        const double b = strict.toDouble();
        return a == b || std::fabs(a - b) <= 1e-15 * std::fmax(std::fabs(a), std::fabs(b));
    }
    case QJsonValue::Array: {
        const QJsonArray array = strict.toArray();
        if (lenient.typeId() != QMetaType::QVariantList)
            return false;
        const QVariantList list = lenient.toList();
        if (list.size() != array.size())
            return false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!sameValue(list.at(i), array.at(i), where)) {
                where.prepend(QStringLiteral("[%1]").arg(i));
                return false;
            }
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = strict.toObject();
        if (lenient.typeId() != QMetaType::QVariantMap)
            return false;
        const QVariantMap map = lenient.toMap();
        // Keys that differ only in lone surrogates become one key once those are replaced;
        // which value is kept then depends on document order, which QJsonObject does not keep.
        QHash<QString, int> keyCount;
        for (auto it = object.begin(); it != object.end(); ++it)
            ++keyCount[withoutLoneSurrogates(it.key())];
        if (map.size() != keyCount.size())
            return false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = withoutLoneSurrogates(it.key());
            if (!map.contains(key) || (keyCount.value(key) == 1 && !sameValue(map.value(key), it.value(), where))) {
                where.prepend(QLatin1Char('.') + key);
                return false;
            }
        }
        return true;
    }
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

int depthOf(const QJsonValue &value)
{
    int deepest = 0;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value()));
        return deepest + 1;
    }
    return 0;
}

// Every document the strict reader accepts, written back by it as canonical JSON, must be read
// by the lenient reader to the same value; where both read the body itself, they must agree.
// (The strict reader has leniencies of its own, such as "\\U" or "2.", so the body itself is
// only compared where both accept it.)
void checkAgainstStrictReader(const QByteArray &body, const JsonDecodeResult &lenient)
{
    QJsonParseError error;
    const QJsonDocument strict = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return; // comments, trailing text, odd white space ... are the lenient reader's own
    const QJsonValue root = strict.isArray() ? QJsonValue(strict.array()) : QJsonValue(strict.object());
    QString where;
    if (lenient.ok())
        FUZZ_CHECK(sameValue(lenient.value, root, where), QStringLiteral("body read differently at ") + where);

    const QByteArray canonical = strict.toJson(QJsonDocument::Compact);
    const JsonDecodeResult reread = decodeLenientJson(canonical);
    // Our nesting limit is below the strict reader's; refusing deeper documents is intended.
    if (!reread.ok() && depthOf(root) > kMaxJsonDepth)
        return;
    FUZZ_CHECK(reread.ok(), QStringLiteral("canonical JSON refused: ") + reread.error);
    FUZZ_CHECK(sameValue(reread.value, root, where), QStringLiteral("canonical JSON read differently at ") + where);
}

// What a handler reads from the envelope must agree with itself whatever was decoded.
void checkEnvelope(const QVariant &decoded)
{
    const ServiceEnvelope reply(decoded);
    const bool object = decoded.typeId() == QMetaType::QVariantMap;
    FUZZ_CHECK(object == (reply.kind() != ServiceEnvelope::Kind::NoObject), QStringLiteral("kind of a non-object"));
    FUZZ_CHECK(reply.isEnvelope() || reply.code().isEmpty(), QStringLiteral("a code without an envelope"));
    FUZZ_CHECK(!reply.isSuccess(ServiceEnvelope::Match::Exact) || reply.isSuccess(),
               QStringLiteral("an exact success that is no lenient one"));
    FUZZ_CHECK(!(reply.isSuccess() && reply.isForcedLogout()), QStringLiteral("success and forced logout at once"));
    FUZZ_CHECK(!reply.hasMessage() || !reply.message().isEmpty(),
               QStringLiteral("an empty message counted as present"));
    FUZZ_CHECK(reply.dataObject().has_value() == (reply.data().typeId() == QMetaType::QVariantMap),
               QStringLiteral("data object and data disagree"));
}

const char *const kContentTypes[] = {
    "application/json",
    "application/json;charset=utf-8",
    "text/html; charset=\"UTF-8\"",
    "text/plain; charset=ISO-8859-1",
    "text/javascript; charset=utf-16",
    "text/json; charset=utf-32le",
    "text/html; charset=no-such-charset",
    "text/plain; charset=",
    "",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    const JsonDecodeResult lenient = decodeLenientJson(body);
    if (lenient.ok()) {
        FUZZ_CHECK(lenient.value.isValid(), QStringLiteral("success without a value"));
    } else {
        FUZZ_CHECK(!lenient.value.isValid(), QStringLiteral("failure with a value"));
        FUZZ_CHECK(lenient.errorOffset >= 0 && lenient.errorOffset <= body.size() + 1,
                   QStringLiteral("error offset %1").arg(lenient.errorOffset));
    }
    checkAgainstStrictReader(body, lenient);

    // The client's own body decoding, under the content type the first byte picks.
    const char *contentType = kContentTypes[(size ? data[0] : 0) % std::size(kContentTypes)];
    const JsonDecodeResult reply = NetServiceEngine::decodeReplyBody(body, QString::fromLatin1(contentType));
    if (body.isEmpty() || body == " ") {
        FUZZ_CHECK(reply.ok() && !reply.value.isValid(), QStringLiteral("empty body is not nothing"));
    } else if (QByteArray(contentType).toLower().contains("utf-8") || !QByteArray(contentType).contains("charset")) {
        // Read as UTF-8: the same outcome as the reader itself.
        FUZZ_CHECK(reply.ok() == lenient.ok() && reply.value == lenient.value,
                   QStringLiteral("body decoding differs from the reader for %1").arg(QLatin1String(contentType)));
    }
    if (reply.ok())
        checkEnvelope(reply.value);
    return 0;
}
