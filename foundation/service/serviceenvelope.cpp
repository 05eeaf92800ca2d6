/*
 * Classifies a decoded reply once, at construction, and keeps the object, the code and the kind.
 * The readers then answer from these without testing types again.
 */
#include "foundation/service/serviceenvelope.h"

#include "foundation/service/lenienttext.h"

ServiceEnvelope::ServiceEnvelope(const QVariant &decoded) : m_decoded(decoded)
{
    // Anything else leaves kind NoObject and an empty map, so message() and data() give nothing.
    if (decoded.typeId() != QMetaType::QVariantMap)
        return;
    m_object = decoded.toMap();
    const QVariant code = m_object.value(QStringLiteral("code"));
    // A numeric 0 gives CodeNotText, so isSuccess() is false.
    if (code.typeId() != QMetaType::QString) {
        m_kind = Kind::CodeNotText;
        return;
    }
    m_code = code.toString();
    m_kind = Kind::Envelope;
}

bool ServiceEnvelope::hasCode(QStringView code, Match match) const
{
    if (m_kind != Kind::Envelope)
        return false;
    if (match == Match::Exact)
        return m_code == code;
    return isLenientlyEqual(m_code, code.toString());
}

QString ServiceEnvelope::message() const
{
    // A missing message gives an empty string.
    return m_object.value(QStringLiteral("message")).toString();
}

bool ServiceEnvelope::hasMessage() const
{
    return isPresentText(m_object.value(QStringLiteral("message")));
}

std::optional<QVariantMap> ServiceEnvelope::dataObject() const
{
    const QVariant value = data();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}
