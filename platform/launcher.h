#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

// Opens other applications by address. Web addresses (http, https) go to the desktop's browser;
// any other scheme opens only when it is in this layer's table of schemes with a handler (the
// phone asked the system whether an application had registered the scheme; a desktop has no
// such list, so the table is filled where a handler is known, and by tests). Every open is
// recorded (PlatformRecorder, layer "Launcher").
class Launcher
{
public:
    virtual ~Launcher() = default;

    static Launcher &shared();
    // Replaces the shared launcher (tests install a RecordingLauncher).
    static void setShared(std::unique_ptr<Launcher> launcher);

    bool canOpenURL(const QUrl &url) const;
    // False, and nothing opens, for an address that canOpenURL refuses.
    bool openURL(const QUrl &url);

    void setSchemeHandled(const QString &scheme, bool handled);
    QList<QUrl> openedUrls() const { return m_opened; }

protected:
    virtual bool openExternally(const QUrl &url);

private:
    QSet<QString> m_handledSchemes;
    QList<QUrl> m_opened;
};

// Records what would open and opens nothing.
class RecordingLauncher final : public Launcher
{
protected:
    bool openExternally(const QUrl &) override { return true; }
};
