#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The process-wide utilities: whether a reply field or a typed text counts as present, the
// forms' input checks, text metrics, the network probe, the device identifier and model, the
// upload text of a picture, signed page addresses, and two shared slots.
// Called on the main thread; udid and the network probe are also safe from other threads.
class OperatorCenter final
{
public:
    static OperatorCenter *shareInstance();

    OperatorCenter(const OperatorCenter &) = delete;
    OperatorCenter &operator=(const OperatorCenter &) = delete;

    // Presence tests. Values are whatever a reply or a field holds: a text, a number, a list,
    // a JSON null (std::nullptr_t), or nothing (an invalid QVariant).

    // Yes only for a text that is not empty once spaces and tabs are trimmed from both ends.
    // Line breaks are not trimmed: a text of one line break counts as present.
    bool isCurrentStringAvailable(const QVariant &value) const;
    // Yes for a list with at least one element; anything that is not a list gives no.
    bool isCurrentArrayAvailable(const QVariant &value) const;
    // The value trimmed of spaces and tabs when it is a present text, else "".
    QString availableString(const QVariant &value) const;
    // availableString without any line break or plain space, then trimmed of whitespace and
    // line breaks of every kind; inner tabs stay. For card numbers and account names.
    QString replaceWhiteSpaceAndNewLine(const QVariant &value) const;
    // The comparison for reply codes: both present, the same length in UTF-16 units, and
    // equal ignoring case with runs of digits compared by value. Blank never equals anything.
    bool isCurrentStringA(const QVariant &a, const QVariant &equalStringB) const;

    // Device and network.

    // Whether the probe host of the settings answers (see NetworkProbe). Blocks the caller at
    // most NetworkProbe::DefaultTimeoutMs.
    bool isCurrentNetWorkAvailable() const;
    // 40 lower-case hexadecimal digits, the same for this machine across runs: SHA-1 of the
    // machine id with the application id, kept in the settings once made.
    QString udid() const;

    // Slots.
    QObject *appDelegate() const { return m_appDelegate; }
    void setAppDelegate(QObject *appDelegate) { m_appDelegate = appDelegate; }
    QString taobaoId() const { return m_taobaoId; }
    void setTaobaoId(const QString &taobaoId) { m_taobaoId = taobaoId; }

private:
    OperatorCenter() = default;

    QPointer<QObject> m_appDelegate;
    QString m_taobaoId;
    mutable QMutex m_udidMutex;
    mutable QString m_udid;
};
