/*
 * Records each platform call with a sequence number under a mutex, keeps the newest 5000, logs a
 * readable line at debug level and emits recorded on the main thread. Only the log line is masked:
 * arguments named as secret, and any value equal to a secret Config setting, searched through maps
 * and lists. The stored calls keep their arguments as given.
 */
#include "platform/platformrecorder.h"

#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/logging.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr auto kMask = "***";

// A value that equals a secret setting never reaches the log, whatever argument carries it.
bool isSecretSetting(const QString &text)
{
    if (text.isEmpty())
        return false;
    const Config &config = Config::instance();
    const QStringList keys = config.keys();
    for (const QString &key : keys) {
        // Each non-empty text value is compared with every secret setting, so masking scans Config
        // once per value.
        if (config.isSecret(key) && config.value(key) == text)
            return true;
    }
    return false;
}

QVariant masked(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        // Maps and lists are rebuilt with each element masked, at any depth.
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = masked(*it);
        return map;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = masked(item);
        return list;
    }
    default:
        break;
    }
    // Any value that converts to text is checked, numbers included; a match is replaced by the
    // mask.
    if (value.canConvert<QString>() && isSecretSetting(value.toString()))
        return QString::fromLatin1(kMask);
    return value;
}

QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        // Maps and lists print as compact JSON and byte arrays as hex.
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value.toList()).toJson(QJsonDocument::Compact));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QUrl:
        return value.toUrl().toString();
    default:
        return value.toString();
    }
}

} // namespace

PlatformRecorder &PlatformRecorder::shared()
{
    static PlatformRecorder recorder;
    return recorder;
}

QString PlatformRecorder::describe(const PlatformCall &call, const QStringList &secretArguments)
{
    QStringList parts;
    for (auto it = call.arguments.cbegin(); it != call.arguments.cend(); ++it) {
        // A named secret argument is masked whole, whatever its type.
        const QString value =
            secretArguments.contains(it.key()) ? QString::fromLatin1(kMask) : textOf(masked(it.value()));
        parts.append(it.key() + QLatin1Char('=') + value);
    }
    return call.name() + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void PlatformRecorder::record(const QString &layer, const QString &operation, const QVariantMap &arguments,
                              const QStringList &secretArguments)
{
    PlatformCall call;
    call.layer = layer;
    call.operation = operation;
    call.arguments = arguments;
    {
        QMutexLocker lock(&m_mutex);
        // The sequence is taken under the lock, so the numbers follow the order of storing, even
        // across threads.
        call.sequence = m_nextSequence++;
        m_calls.append(call);
        // A long session must not grow without bound; tests look at the recent calls.
        while (m_calls.size() > 5000)
            m_calls.removeFirst();
    }
    qCDebug(lcPlatform).noquote() << describe(call, secretArguments);
    // Off the main thread a copy of the call is posted there, so receivers always get recorded on
    // the main thread.
    if (isMainThread())
        Q_EMIT recorded(call);
    else
        dispatchMain([this, call] { Q_EMIT recorded(call); });
}

QList<PlatformCall> PlatformRecorder::calls(const QString &layer) const
{
    QMutexLocker lock(&m_mutex);
    // An empty layer returns every kept call.
    if (layer.isEmpty())
        return m_calls;
    QList<PlatformCall> selected;
    for (const PlatformCall &call : m_calls) {
        if (call.layer == layer)
            selected.append(call);
    }
    return selected;
}

QStringList PlatformRecorder::callNames(const QString &layer) const
{
    QStringList names;
    const QList<PlatformCall> selected = calls(layer);
    for (const PlatformCall &call : selected)
        names.append(call.name());
    return names;
}

void PlatformRecorder::clear()
{
    QMutexLocker lock(&m_mutex);
    // m_nextSequence is not reset, so sequence numbers keep rising after clear.
    m_calls.clear();
}
