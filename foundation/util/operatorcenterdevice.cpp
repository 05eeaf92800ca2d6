// The device, network and address parts of OperatorCenter.
#include "foundation/service/requestsigner.h"
#include "foundation/util/logging.h"
#include "foundation/util/networkprobe.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/dispatch.h"

#include <QHash>
#include <QNetworkInformation>
#include <QSysInfo>
#include <QUrl>

namespace {

// The medium is read only on the main thread, and only through a backend that supports
// transport-medium reporting; any other case answers Unknown.
QNetworkInformation::TransportMedium transportMedium()
{
    // The backend lives on the main thread; elsewhere the medium stays unknown.
    if (!isMainThread())
        return QNetworkInformation::TransportMedium::Unknown;
    // The backend is loaded at most once, by the first call made on the main thread. A failed load
    // is remembered, so every later call answers Unknown.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium);
    QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    return information ? information->transportMedium() : QNetworkInformation::TransportMedium::Unknown;
}

// Query keys and values are escaped one by one: everything but the characters that stand for
// themselves inside a query component (so "&", "=", "+", "#", "%", ";", blanks and non-ASCII
// are written as %XX over UTF-8).
QString escapedComponent(const QString &text)
{
    // Letters, digits and "-._~" are never escaped, and the listed characters are left as they
    // are. For example, "a b&c=d" becomes "a%20b%26c%3Dd".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!$'()*,/:@?")));
}

// The base address keeps its reserved characters; blanks, "%", quotes, angle brackets and
// non-ASCII characters are escaped.
QString escapedAddress(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral(":/?#[]@!$&'()*+,;=")));
}

} // namespace

// The machine identifier comes from Config; platformType and getFontWithSystem both key on it.
QString OperatorCenter::getSysInfo() const
{
    return Config::instance().deviceMachine();
}

// The table is built once, on the first call. Every identifier in a row maps to that row's name,
// so "iPad2,5", "iPad2,6" and "iPad2,7" all give "iPad Mini 1G".
QString OperatorCenter::platformTypeForMachine(const QString &machine)
{
    static const QHash<QString, QString> names = [] {
        const struct
        {
            std::initializer_list<const char *> machines;
            const char *name;
        } rows[] = {
            {{"i386", "x86_64"}, "iPhone Simulator"},
            {{"iPhone1,1"}, "iPhone 2G"},
            {{"iPhone1,2"}, "iPhone 3G"},
            {{"iPhone2,1"}, "iPhone 3GS"},
            {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
            {{"iPhone4,1"}, "iPhone 4S"},
            {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
            {{"iPhone5,3", "iPhone5,4"}, "iPhone 5c"},
            {{"iPhone6,1", "iPhone6,2"}, "iPhone 5s"},
            {{"iPhone7,1"}, "iPhone 6 Plus"},
            {{"iPhone7,2"}, "iPhone 6"},
            {{"iPod1,1"}, "iPod Touch 1G"},
            {{"iPod2,1"}, "iPod Touch 2G"},
            {{"iPod3,1"}, "iPod Touch 3G"},
            {{"iPod4,1"}, "iPod Touch 4G"},
            {{"iPod5,1"}, "iPod Touch 5G"},
            {{"iPad1,1"}, "iPad 1G"},
            {{"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad 2"},
            {{"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad Mini 1G"},
            {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3"},
            {{"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad 4"},
            {{"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
            {{"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad Mini 2G"},
        };
        QHash<QString, QString> table;
        for (const auto &row : rows) {
            for (const char *m : row.machines)
                table.insert(QString::fromLatin1(m), QString::fromLatin1(row.name));
        }
        return table;
    }();
    // An identifier that is not in the table, empty ones included, gives the default "i386". The
    // simulator identifiers "i386" and "x86_64" instead give "iPhone Simulator".
    return names.value(machine, QStringLiteral("i386"));
}

QString OperatorCenter::platformType() const
{
    return platformTypeForMachine(getSysInfo());
}

// Answers false only for the listed identifiers and true for everything else, including unknown or
// empty identifiers.
bool OperatorCenter::getFontWithSystem() const
{
    static const QStringList smallPhones = {
        QStringLiteral("iPhone1,1"), QStringLiteral("iPhone1,2"), QStringLiteral("iPhone2,1"),
        QStringLiteral("iPhone3,1"), QStringLiteral("iPhone3,2"), QStringLiteral("iPhone3,3"),
        QStringLiteral("iPhone4,1"), QStringLiteral("iPhone5,1"), QStringLiteral("iPhone5,2"),
        QStringLiteral("iPhone5,3"), QStringLiteral("iPhone5,4"), QStringLiteral("iPhone6,1"),
        QStringLiteral("iPhone6,2"),
    };
    // The check is exact and case-sensitive, so "iphone4,1" counts as not listed.
    return !smallPhones.contains(getSysInfo());
}

// Every medium other than Cellular counts here, Unknown included. Off the main thread, or without
// a backend, any available network therefore reads as Wi-Fi.
bool OperatorCenter::isEnableWIFI() const
{
    return transportMedium() != QNetworkInformation::TransportMedium::Cellular && isCurrentNetWorkAvailable();
}

// Needs the medium to be known as Cellular, so this is false wherever transportMedium answers
// Unknown.
bool OperatorCenter::isEnable2G3G() const
{
    return transportMedium() == QNetworkInformation::TransportMedium::Cellular && isCurrentNetWorkAvailable();
}

QString OperatorCenter::systemVersion() const
{
    return QSysInfo::productVersion();
}

QString OperatorCenter::systemName() const
{
    return QSysInfo::productType();
}

QString OperatorCenter::deviceName() const
{
    return QSysInfo::machineHostName();
}

QString OperatorCenter::getUrlWithBaseUrl(const QString &baseUrl, QVariantMap &dic) const
{
    md5(dic);
    QStringList pairs;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it)
        pairs.append(escapedComponent(it.key()) + QLatin1Char('=') + escapedComponent(parameterText(it.value())));
    const QString address = escapedAddress(baseUrl) + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    // Only the keys are logged, never the parameter values.
    qCDebug(lcUtil).noquote() << "signed page address:" << baseUrl << "with" << dic.keys();
    return address;
}

// The result is left-padded with zeros up to withLength and is never cut. For example, 5 with
// length 8 gives "00000101", 300 with length 4 gives "100101100", and 0 gives withLength zeros (""
// when withLength is 0 or less).
QString OperatorCenter::decimalTOBinary(quint16 value, int withLength) const
{
    const QString digits = value == 0 ? QString() : QString::number(value, 2);
    return digits.size() >= withLength ? digits : QString(withLength - digits.size(), QLatin1Char('0')) + digits;
}
