#include "platform/launcher.h"

#include "platform/platformrecorder.h"
#include "platform/sharedinstance.h"

#include <QDesktopServices>

namespace {

const QString kLauncherLayer = QStringLiteral("Launcher");

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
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

bool Launcher::canOpenURL(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme))
        return !url.host().isEmpty();
    return !scheme.isEmpty() && m_handledSchemes.contains(scheme);
}

bool Launcher::openURL(const QUrl &url)
{
    if (!canOpenURL(url)) {
        PlatformRecorder::shared().record(kLauncherLayer, QStringLiteral("refused"), {{QStringLiteral("url"), url}});
        return false;
    }
    m_opened.append(url);
    PlatformRecorder::shared().record(kLauncherLayer, QStringLiteral("openURL"), {{QStringLiteral("url"), url}});
    return openExternally(url);
}

void Launcher::setSchemeHandled(const QString &scheme, bool handled)
{
    if (handled)
        m_handledSchemes.insert(scheme.toLower());
    else
        m_handledSchemes.remove(scheme.toLower());
}

bool Launcher::openExternally(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
