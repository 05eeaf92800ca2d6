#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Opens other applications by address. Web addresses (http, https) go to the desktop's browser;
// any other scheme opens only when it is in this layer's table of schemes with a handler (the
// phone asked the system whether an application had registered the scheme; a desktop has no
// such list, so the table is filled where a handler is known, and by tests). Every open is
// recorded (PlatformRecorder, layer "Launcher").
//
// An address is handled as the text it is: a parser would rewrite what follows "scheme://" as a
// host ("taobao://520013145" becomes an IPv4 address, "taobao://a:80x/" is refused), and the
// other application must receive exactly what was built for it.
class Launcher
{
public:
    virtual ~Launcher() = default;

    static Launcher &shared();
    // Replaces the shared launcher (tests install a RecordingLauncher).
    static void setShared(std::unique_ptr<Launcher> launcher);

    bool canOpenURL(const QString &address) const;
    bool canOpenURL(const QUrl &url) const { return canOpenURL(url.toString(QUrl::FullyEncoded)); }
    // False, and nothing opens, for an address that canOpenURL refuses.
    bool openURL(const QString &address);
    bool openURL(const QUrl &url) { return openURL(url.toString(QUrl::FullyEncoded)); }

    void setSchemeHandled(const QString &scheme, bool handled);
    // What was opened, as the texts handed over.
    QStringList openedAddresses() const { return m_opened; }
    QList<QUrl> openedUrls() const;

    // The scheme of an address in lower case (empty when the text does not start with one).
    static QString schemeOf(const QString &address);

protected:
    virtual bool openExternally(const QString &address);

private:
    QSet<QString> m_handledSchemes;
    QStringList m_opened;
};

// Records what would open and opens nothing.
class RecordingLauncher final : public Launcher
{
protected:
    bool openExternally(const QString &) override { return true; }
};
