/*
 * Implements the process-wide utility singleton: presence tests for reply values, pattern checks
 * for form input, text measurements with the system font, the network probe and the device
 * identifier. udid keeps its result in the object under a mutex and in the settings file, so later
 * calls and later runs return the same string. The face map is loaded once, when the single
 * instance is made.
 */
#include "foundation/util/operatorcenter.h"

#include "foundation/service/lenienttext.h"
#include "foundation/util/emojiconverter.h"
#include "foundation/util/fonts.h"
#include "foundation/util/logging.h"
#include "foundation/util/networkprobe.h"
#include "foundation/util/stringadditions.h"
#include "platform/settingsfile.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace {

const QString kUdidKey = QStringLiteral("device/udid");
const QByteArray kApplicationId = QByteArrayLiteral("twk-client");

bool isHexDigest(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

OperatorCenter *OperatorCenter::shareInstance()
{
    static OperatorCenter center;
    return &center;
}

OperatorCenter::OperatorCenter() : m_faceEmotionsDic(loadFaceMap()) {}

bool OperatorCenter::isCurrentStringAvailable(const QVariant &value) const
{
    return isPresentText(value);
}

bool OperatorCenter::isCurrentArrayAvailable(const QVariant &value) const
{
    // Texts and byte arrays are answered here, before the generic sequence test below, so a
    // non-empty string never counts as a list.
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
    // Example: " 6222 0200\r\n" is first trimmed to "6222 0200\r\n", the removals below make it
    // "62220200", and the last trim takes any other edge whitespace such as a tab.
    QString text = availableString(value);
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return trimmingWhitespaceAndNewlineCharacter(text);
}

bool OperatorCenter::isCurrentStringA(const QVariant &a, const QVariant &equalStringB) const
{
    return isLenientlyEqual(a, equalStringB);
}

bool OperatorCenter::isCurrentNetWorkAvailable() const
{
    return NetworkProbe::isReachable(NetworkProbe::configuredTarget());
}

QString OperatorCenter::udid() const
{
    // The lock is held through generation and storage, so threads racing on the first call all get
    // one identifier rather than each hashing and writing its own.
    QMutexLocker lock(&m_udidMutex);
    if (!m_udid.isEmpty())
        return m_udid;
    const QString stored = SettingsFile::instance().value(kUdidKey).toString();
    // A stored value is taken only in the exact shape this method writes; anything else, including
    // an empty setting, leads to a fresh identifier that overwrites it.
    if (isHexDigest(stored)) {
        m_udid = stored;
        return m_udid;
    }
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty()) {
        // No machine id (a bare container): a random one, which the settings then keep.
        machine = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    // Hex of the 20-byte SHA-1 is 40 lower-case digits, exactly what isHexDigest accepts when a
    // later run reads the setting back.
    m_udid = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(machine + '/' + kApplicationId), QCryptographicHash::Sha1).toHex());
    SettingsFile::instance().setValue(kUdidKey, m_udid);
    if (!SettingsFile::instance().sync())
        qCWarning(lcUtil) << "the device identifier could not be written to the settings";
    return m_udid;
}

bool OperatorCenter::isCurrentMobileNumAvailable(const QString &text) const
{
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$")),
        QRegularExpression(QStringLiteral("^1(34[0-8]|47[0-9]|78[0-9]|(3[5-9]|5[017-9]|8[2378])\\d)\\d{7}$")),
        QRegularExpression(QStringLiteral("^1((33|53|77|8[012349])[0-9]|349)\\d{7}$")),
        QRegularExpression(QStringLiteral("^1(3[0-2]|5[256]|8[56]|76)\\d{8}$")),
        QRegularExpression(QStringLiteral("^1(70)\\d{8}$")),
    };
    if (!isCurrentStringAvailable(text) || text.size() != 11)
        return false;
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](const QRegularExpression &pattern) { return pattern.match(text).hasMatch(); });
}

bool OperatorCenter::isCurrentEmailAddressAvailable(const QString &text) const
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return !text.isNull() && pattern.match(text).hasMatch();
}

bool OperatorCenter::isCurrentBankcardNoAvailable(const QString &text, const QString &bankName) const
{
    Q_UNUSED(bankName)
    return text.size() >= 16 && text.size() <= 19;
}

bool OperatorCenter::isCurrentIsChinese(const QString &text) const
{
    constexpr int first = 0x4E00;
    constexpr int last = 0x9FFF;
    qCDebug(lcUtil, "%i====%i", first, last);
    if (text.isEmpty())
        return false;
    // Iterates UTF-16 units, so an ideograph outside the basic plane, stored as a surrogate pair,
    // makes the answer no.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

bool OperatorCenter::isCurrentIdentityCardAvailable(const QString &text) const
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{14}|\\d{17})(\\d|[xX])$"));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

bool OperatorCenter::isCurrentURLAvaliable(const QString &text) const
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("^(https?|ftp|file)://[-a-zA-Z0-9+&@#/%?=~_|!:,.;]*[-a-zA-Z0-9+&@#/%=~_|]")));
    return isCurrentStringAvailable(text) && pattern.match(text).hasMatch();
}

bool OperatorCenter::isPureInt(const QString &text) const
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(trimmingWhitespaceAndNewlineCharacter(text)).hasMatch();
}

bool OperatorCenter::isPureFloat(const QString &text) const
{
    // Accepts "1.", ".5" and "+2e-3"; refuses ".", "e3" and "1.2.3".
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return pattern.match(trimmingWhitespaceAndNewlineCharacter(text)).hasMatch();
}

bool OperatorCenter::isCurrentIncludeChinese(const QString &text) const
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() > 0x4E00 && c.unicode() < 0x9FFF; });
}

bool OperatorCenter::isCurrentStringContainPinyin(const QString &text) const
{
    qsizetype nonZeroBytes = 0;
    // cell is a unit's low byte and row its high byte: "a" adds 1 and U+4E2D adds 2, so "a"
    // followed by U+4E2D gives 3 against a length of 2.
    for (QChar c : text)
        nonZeroBytes += (c.cell() != 0 ? 1 : 0) + (c.row() != 0 ? 1 : 0);
    return nonZeroBytes > text.size();
}

namespace {

// Far wider (or taller) than any text, yet finite for the layout arithmetic.
constexpr qreal kUnbounded = 1.0e7;

} // namespace

qreal OperatorCenter::textWidthForHeight(qreal height, qreal fontSize, const QString &text) const
{
    Q_UNUSED(height) // one line per paragraph: the height never narrows the result
    const QFontMetricsF metrics(systemFontOfSize(fontSize));
    // Flags 0 keep explicit line breaks, so the width is that of the widest line; "ab" measuring
    // 12 points comes back as 12 + 2 × 3 = 18.
    const qreal width = text.isEmpty() ? 0.0 : metrics.size(0, text).width();
    return width + 3.0 * qreal(text.size());
}

qreal OperatorCenter::textHeightForWidth(qreal width, qreal fontSize, const QString &text) const
{
    if (text.isEmpty())
        return 0.0;
    const QFontMetricsF metrics(systemFontOfSize(fontSize));
    // The rectangle's height is effectively unbounded so the wrapped text is never cut, and only
    // the returned bounding height is used.
    return metrics.boundingRect(QRectF(0, 0, width, kUnbounded), Qt::TextWordWrap, text).height();
}

float OperatorCenter::heightForString(const QString &text, float fontSize, float andWidth) const
{
    if (text.isEmpty())
        return 0.0f;
    const QFontMetricsF metrics(systemFontOfSize(fontSize));
    // Same as textHeightForWidth but with TextWrapAnywhere, so one long word breaks inside itself
    // rather than overflowing the width.
    return float(metrics.boundingRect(QRectF(0, 0, andWidth, kUnbounded), Qt::TextWrapAnywhere, text).height());
}
