#include "tasks/taobaolinks.h"

#include "foundation/screenkit/alertview.h"
#include "foundation/util/commandlink.h"
#include "platform/config.h"
#include "platform/launcher.h"
#include "tasks/logging.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString kTaobaoScheme = QStringLiteral("taobao://");

QString configured(const char *key)
{
    return Config::instance().value(QLatin1String(key));
}

// Only printable ASCII from 0x21 to 0x7E, minus the characters listed below, is kept. So a blank
// and every byte of a multi-byte UTF-8 character are escaped.
bool isLegalAddressCharacter(uchar c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    switch (c) {
    case '"':
    case '%':
    case '<':
    case '>':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

} // namespace

QString legacyUrlEscaped(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString escaped;
    const QByteArray bytes = text.toUtf8();
    escaped.reserve(bytes.size());
    // Works per UTF-8 byte: "a b" becomes "a%20b" and "é" (bytes C3 A9) becomes "%C3%A9". Because
    // "%" itself becomes "%25", an escape already in the text gets escaped a second time.
    for (const char c : bytes) {
        const auto byte = uchar(c);
        if (isLegalAddressCharacter(byte)) {
            // The byte is ASCII here, so it maps to the same character.
            escaped.append(QLatin1Char(c));
        } else {
            escaped.append(QLatin1Char('%'));
            escaped.append(QLatin1Char(hex[byte >> 4]));
            escaped.append(QLatin1Char(hex[byte & 0xF]));
        }
    }
    return escaped;
}

QString taobaoItemAddress(const QString &itemId)
{
    return kTaobaoScheme + configured(Config::TaobaoItemHost) + QStringLiteral("/item.htm?id=") + itemId;
}

QString taobaoItemWebAddress(const QString &webAddress)
{
    QString address = percentDecoded(webAddress);
    if (address.contains(QStringLiteral("http://")))
        address = address.mid(7);
    return kTaobaoScheme + address;
}

QString taobaoSearchAddress(const QString &keywords)
{
    // The trailing blank is escaped to "%20" when the address is opened.
    return kTaobaoScheme + configured(Config::TaobaoSearchHost) + QStringLiteral("/?q=") + keywords + QLatin1Char(' ');
}

QString taobaoNotInstalledMessage()
{
    return QStringLiteral("您没有安装淘宝，请先安装淘宝客户端。");
}

bool canOpenTaobao()
{
    // When a handler exists, this returns true and shows no alert.
    if (Launcher::shared().canOpenURL(kTaobaoScheme))
        return true;
    AlertView::showAlert(QString(), taobaoNotInstalledMessage(), QStringLiteral("确定"));
    return false;
}

bool openTaobaoAddress(const QString &address)
{
    if (!canOpenTaobao())
        return false;
    // Handed over as text: what follows "taobao://" is the item's own text, not a host name to
    // be normalised (an all-digit id would become an IPv4 address).
    const QString escaped = legacyUrlEscaped(address);
    // A refusal from the Launcher is logged with the escaped text and reported as false.
    if (!Launcher::shared().openURL(escaped)) {
        qCWarning(lcTaskLinks) << "a Taobao address that cannot be opened:" << escaped;
        return false;
    }
    return true;
}

bool openTaobaoWithShareCode(const QString &shareCode)
{
    if (!canOpenTaobao())
        return false;
    // With no clipboard nothing is copied, but Taobao is still opened.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(percentDecoded(shareCode));
    // The result is the Launcher's answer for the bare scheme.
    return Launcher::shared().openURL(kTaobaoScheme);
}
