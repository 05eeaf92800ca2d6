#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A decoded reply read as the service's envelope: an object with a text "code" ("0000" success,
// "5000" the account is in use on another device, anything else a refusal), a "message" for the
// user and the "data" of a success. Made once from what the client decoded; whatever came back,
// the readers below answer without a type test at the call site.
class ServiceEnvelope final
{
public:
    // What came back. A handler switches on this where it treats a reply that is no envelope
    // differently from a refusal.
    enum class Kind {
        Envelope,    // an object whose "code" is text
        CodeNotText, // an object whose "code" is missing, a number, null ...: a refusal for every handler
        NoObject,    // nothing (an empty or single-space body), a list or a bare value
    };

    // How a code is compared: Lenient is the rule most handlers use (both present, the same
    // length, equal ignoring case, see isLenientlyEqual); Exact is plain text equality.
    enum class Match { Lenient, Exact };

    static constexpr QStringView SuccessCode = u"0000";
    static constexpr QStringView ForcedLogoutCode = u"5000";

    ServiceEnvelope() = default; // nothing decoded
    explicit ServiceEnvelope(const QVariant &decoded);

    Kind kind() const { return m_kind; }
    bool isEnvelope() const { return m_kind == Kind::Envelope; }

    // The code as sent; empty when there is no text code (kind tells the two apart).
    QString code() const { return m_code; }
    bool hasCode(QStringView code, Match match = Match::Lenient) const;
    bool isSuccess(Match match = Match::Lenient) const { return hasCode(SuccessCode, match); }
    // "5000", always compared leniently: the forced logout follows.
    bool isForcedLogout() const { return hasCode(ForcedLogoutCode, Match::Lenient); }

    // The message as text (a number as its decimal text); empty when there is none.
    QString message() const;
    // True for a message that is present text (see isPresentText).
    bool hasMessage() const;

    // The payload as sent (nothing when missing), and the same when it is an object.
    QVariant data() const { return m_object.value(QStringLiteral("data")); }
    std::optional<QVariantMap> dataObject() const;

    // The decoded reply as it came.
    const QVariant &decoded() const { return m_decoded; }

private:
    QVariant m_decoded;
    QVariantMap m_object;
    QString m_code;
    Kind m_kind = Kind::NoObject;
};
