#pragma once

// The seam between WebView and the web engine module. The engine (QtWebEngine with Chromium
// under it) is a shared library of ours loaded when the first web view is made: a start that
// shows no web page does without its libraries. Only
// Qt's own value types cross this seam; the module knows nothing of the service, and the web
// view's rules (which links reach the owner, where the web key goes) stay on this side.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>
#include <memory>

class QWidget;

// QtWebEngine insists on a process-wide GL share context although its views draw in software
// here. Qt makes one at start when asked to (Qt::AA_ShareOpenGLContexts), which loads the GL
// driver into every start although most starts show no web page. On the Qt versions where it was
// checked, the loader sets one that is never created just before the module loads; elsewhere
// main asks Qt for it at start.
constexpr bool kWebEngineMakesShareContext =
    QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// What the engine tells its web view, on the main thread.
class WebEngineHost
{
public:
    enum class Navigation { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

    struct Loading
    {
        enum class Status { Started, Succeeded, Stopped, Failed };
        enum class Domain { None, Internal, Connection, Certificate, Http, HttpStatusCode, Dns, Other };

        Status status = Status::Started;
        Domain domain = Domain::None;
        int errorCode = 0;
        QString errorString;
        QUrl url;
    };

    virtual ~WebEngineHost() = default;

    // A navigation the engine is about to start; false refuses it.
    virtual bool acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame) = 0;
    // A link read by the link script as the page wrote it, with the origin of the frame that
    // followed it (taken from the browser, not from the page).
    virtual void linkRequested(const QString &rawText, const QString &frameOrigin, bool isMainFrame,
                               const QString &kind, bool newWindow) = 0;
    virtual void loadingChanged(const Loading &loading) = 0;
    virtual void loadProgress(int progress) = 0;
    virtual void pageTitleChanged(const QString &title) = 0;
    virtual void pageContentsSizeChanged(const QSizeF &size) = 0;
};

// One page of the engine and the widget it is drawn in.
class WebEnginePage
{
public:
    enum class Action { Back, Forward, Reload, Stop };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    virtual ~WebEnginePage() = default;

    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url, const Headers &headers = {}) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void trigger(Action action) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual QUrl requestedUrl() const = 0;
    virtual QString title() const = 0;
    virtual QSizeF contentsSize() const = 0;
    // In the page's own world; the callback gets an invalid QVariant when the page is gone.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) = 0;
    virtual void setScrollEnabled(bool enabled) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // Takes the keyboard focus from whatever element of the page holds it (in any frame), out
    // of the page scripts' reach.
    virtual void blurFocusedElement() = 0;
};

class WebEngineModule
{
public:
    // The user agent for a page or frame request to url; empty for the engine's own.
    using UserAgentFor = QByteArray (*)(const QUrl &url);

    virtual ~WebEngineModule() = default;

    virtual void initialize(UserAgentFor userAgentFor) = 0;
    // The page goes before its widget's parent; host must outlive the page.
    virtual std::unique_ptr<WebEnginePage> createPage(WebEngineHost *host, QWidget *parent) = 0;
    // Empties the HTTP cache every page shares, and keeps pages out of it for the rest of the
    // process (as the phone's URL cache, whose capacity a clearing sets to nothing).
    virtual void clearHttpCache() = 0;
};

#define WebEngineModule_iid "org.twk.WebEngineModule/1"
Q_DECLARE_INTERFACE(WebEngineModule, WebEngineModule_iid)

// Whether the scheme is one the web view loads (http or https, in any case).
inline bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The module, loaded and initialised on the first call; nullptr (logged) when it cannot be
// loaded, and then every web view stays empty and reports its loads as failed.
WebEngineModule *webEngineModule();
// Whether webEngineModule() was asked for already (the first web page takes longer).
bool webEngineLoaded();

// The engine's views draw with Qt Quick's software adaptation into their window's backing
// store: the window keeps its native window when the first web page appears, and no GL is loaded
// for it. On X11 this tells Qt's platform plugin not to load the GL driver to probe it. Called
// once QApplication exists, before the first window.
void prepareWindowsForWebPages();
