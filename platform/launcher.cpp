/*
 * Decides which addresses may be handed to other applications and hands them over. canOpenURL
 * checks the text itself: web addresses need a valid host, other schemes must be in the handled
 * set. openURL records refusals and opens, keeps each accepted address, and delegates to the
 * virtual openExternally, which RecordingLauncher replaces so nothing opens.
 */
#include "platform/launcher.h"

#include "platform/platformrecorder.h"
#include "platform/sharedinstance.h"

#include <QDesktopServices>
#include <QProcess>

#include <algorithm>

namespace {

const QString kLauncherLayer = QStringLiteral("Launcher");

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Only printable ASCII travels: what the builders escape never holds blanks, control characters
// or anything beyond ASCII, so such a text is no address of ours.
bool isAddressText(const QString &address)
{
    // A space, a control character, DEL or any non-ASCII character, such as a single accented
    // letter, refuses the whole address.
    return std::all_of(address.cbegin(), address.cend(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

} // namespace

Launcher &Launcher::shared()
{
    return sharedInstance<Launcher>([] { return std::make_unique<Launcher>(); });
}

void Launcher::setShared(std::unique_ptr<Launcher> launcher)
{
    replaceSharedInstance(std::move(launcher));
}

QString Launcher::schemeOf(const QString &address)
{
    // No colon, or a colon in first place, means no scheme.
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    const QString scheme = address.left(colon);
    const auto isSchemeCharacter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
               || c == QLatin1Char('.');
    };
    // "Mailto:x" gives "mailto"; "1ab:x" gives empty because the scheme must start with a letter,
    // and the character check also rejects non-ASCII letters.
    if (!scheme.at(0).isLetter() || !std::all_of(scheme.cbegin(), scheme.cend(), isSchemeCharacter))
        return {};
    return scheme.toLower();
}

bool Launcher::canOpenURL(const QString &address) const
{
    if (!isAddressText(address))
        return false;
    const QString scheme = schemeOf(address);
    if (isWebScheme(scheme)) {
        // Web addresses alone are parsed, since they need a host: "http:foo" has none and is
        // refused.
        const QUrl url(address, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty();
    }
    // An empty scheme is refused even if an empty entry were in the set.
    return !scheme.isEmpty() && m_handledSchemes.contains(scheme);
}

bool Launcher::openURL(const QString &address)
{
    if (!canOpenURL(address)) {
        PlatformRecorder::shared().record(kLauncherLayer, QStringLiteral("refused"),
                                          {{QStringLiteral("url"), address}});
        return false;
    }
    // The address is kept before opening, so openedAddresses also lists addresses whose opening
    // failed.
    m_opened.append(address);
    PlatformRecorder::shared().record(kLauncherLayer, QStringLiteral("openURL"), {{QStringLiteral("url"), address}});
    return openExternally(address);
}

QList<QUrl> Launcher::openedUrls() const
{
    QList<QUrl> urls;
    // The Latin-1 conversion loses nothing, as canOpenURL let only ASCII through.
    for (const QString &address : m_opened)
        urls.append(QUrl::fromEncoded(address.toLatin1()));
    return urls;
}

void Launcher::setSchemeHandled(const QString &scheme, bool handled)
{
    // Stored in lower case to match what schemeOf returns.
    if (handled)
        m_handledSchemes.insert(scheme.toLower());
    else
        m_handledSchemes.remove(scheme.toLower());
}

bool Launcher::openExternally(const QString &address)
{
    if (isWebScheme(schemeOf(address)))
        return QDesktopServices::openUrl(QUrl::fromEncoded(address.toLatin1()));
    // QDesktopServices takes a QUrl, which would rewrite the address (see the class comment);
    // the desktop's opener takes the text itself, as one argument, no shell in between.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {address});
}
