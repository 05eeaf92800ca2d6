#include "foundation/util/operatorcenter.h"

#include "foundation/util/networkprobe.h"
#include "foundation/util/stringadditions.h"
#include "platform/settingsfile.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QSysInfo>
#include <QUuid>

Q_LOGGING_CATEGORY(lcUtil, "twk.util")

namespace {

const QString kUdidKey = QStringLiteral("device/udid");
const QByteArray kApplicationId = QByteArrayLiteral("twk-client");

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isHexDigest(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}$"));
    return pattern.match(text).hasMatch();
}

// Case-insensitive comparison in which runs of digits compare by their value.
bool equalIgnoringCaseNumerically(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            QString runA;
            QString runB;
            for (qsizetype k = i; k < endA; ++k)
                runA += QChar(u'0' + a.at(k).digitValue());
            for (qsizetype k = j; k < endB; ++k)
                runB += QChar(u'0' + b.at(k).digitValue());
            while (runA.size() > 1 && runA.startsWith(QLatin1Char('0')))
                runA.remove(0, 1);
            while (runB.size() > 1 && runB.startsWith(QLatin1Char('0')))
                runB.remove(0, 1);
            if (runA != runB)
                return false;
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i).toCaseFolded() != b.at(j).toCaseFolded())
            return false;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

} // namespace

OperatorCenter *OperatorCenter::shareInstance()
{
    static OperatorCenter center;
    return &center;
}

bool OperatorCenter::isCurrentStringAvailable(const QVariant &value) const
{
    return isText(value) && !trimmingSpacesAndTabs(value.toString()).isEmpty();
}

bool OperatorCenter::isCurrentArrayAvailable(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        return !value.toList().isEmpty();
    case QMetaType::QStringList:
        return !value.toStringList().isEmpty();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return false;
    default:
        break;
    }
    if (value.canView<QSequentialIterable>()) {
        const QSequentialIterable list = value.value<QSequentialIterable>();
        return list.size() > 0;
    }
    return false;
}

QString OperatorCenter::availableString(const QVariant &value) const
{
    return isCurrentStringAvailable(value) ? trimmingSpacesAndTabs(value.toString()) : QString();
}

QString OperatorCenter::replaceWhiteSpaceAndNewLine(const QVariant &value) const
{
    QString text = availableString(value);
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return trimmingWhitespaceAndNewlineCharacter(text);
}

bool OperatorCenter::isCurrentStringA(const QVariant &a, const QVariant &equalStringB) const
{
    if (!isCurrentStringAvailable(a) || !isCurrentStringAvailable(equalStringB))
        return false;
    const QString left = a.toString();
    const QString right = equalStringB.toString();
    return left.size() == right.size() && equalIgnoringCaseNumerically(left, right);
}

bool OperatorCenter::isCurrentNetWorkAvailable() const
{
    return NetworkProbe::isReachable(NetworkProbe::configuredTarget());
}

QString OperatorCenter::udid() const
{
    QMutexLocker lock(&m_udidMutex);
    if (!m_udid.isEmpty())
        return m_udid;
    const QString stored = SettingsFile::instance().value(kUdidKey).toString();
    if (isHexDigest(stored)) {
        m_udid = stored;
        return m_udid;
    }
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty()) {
        // No machine id (a bare container): a random one, which the settings then keep.
        machine = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    m_udid = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(machine + '/' + kApplicationId), QCryptographicHash::Sha1).toHex());
    SettingsFile::instance().setValue(kUdidKey, m_udid);
    if (!SettingsFile::instance().sync())
        qCWarning(lcUtil) << "the device identifier could not be written to the settings";
    return m_udid;
}
