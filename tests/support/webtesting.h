#pragma once

// For screens with a web view: a recording owner, a desktop-handler spy, the stub's link pages,
// waits that keep the engine running at full speed, and real taps into the page.

#include "foundation/screenkit/web/webview.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

// Records what a web view tells its owner; answers shouldStartLoad with `answer`.
class RecordingWebDelegate final : public WebViewDelegate
{
public:
    struct Asked
    {
        QString rawText;
        WebView::NavigationType type;
        bool isMainFrame;
    };

    bool shouldStartLoad(WebView *, const QString &rawText, WebView::NavigationType type, bool isMainFrame) override
    {
        asked.append({rawText, type, isMainFrame});
        return answer ? answer(rawText) : true;
    }
    void webViewDidStartLoad(WebView *) override { ++started; }
    void webViewDidFinishLoad(WebView *) override { ++finished; }
    void didFailLoadWithError(WebView *, const WebViewError &error) override { failures.append(error); }

    QStringList askedTexts() const
    {
        QStringList texts;
        for (const Asked &a : asked)
            texts.append(a.rawText);
        return texts;
    }

    std::function<bool(const QString &)> answer;
    QList<Asked> asked;
    int started = 0;
    int finished = 0;
    QList<WebViewError> failures;
};

// Stands in for the desktop's handler of a scheme; anything that reaches it has left the app.
class DesktopHandlerSpy final : public QObject
{
    Q_OBJECT

public:
    explicit DesktopHandlerSpy(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopHandlerSpy() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};

namespace webtest {

// The stub's page that follows href in the given way when its box is tapped.
inline QString linksPage(const QUrl &base, const QString &href, const QString &way, const QString &title = QString())
{
    QString text = base.toString() + QStringLiteral("web/links?way=") + way + QStringLiteral("&href=")
                   + QString::fromLatin1(QUrl::toPercentEncoding(href));
    if (!title.isEmpty())
        text += QStringLiteral("&title=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
    return text;
}

inline QString plainPage(const QUrl &base, const QString &title, const QString &extra = QString())
{
    return base.toString() + QStringLiteral("web/page?title=") + QString::fromLatin1(QUrl::toPercentEncoding(title))
           + extra;
}

// A page of the given markup on the given host.
inline QString rawPage(const QUrl &base, const QString &html, const QString &title = QStringLiteral("raw"))
{
    return base.toString() + QStringLiteral("web/raw?title=") + QString::fromLatin1(QUrl::toPercentEncoding(title))
           + QStringLiteral("&html=") + QString::fromLatin1(QUrl::toPercentEncoding(html));
}

// The same stub under another host name: a page outside the service.
inline QUrl foreignBase(const QUrl &base)
{
    QUrl foreign = base;
    foreign.setHost(QStringLiteral("localhost"));
    return foreign;
}

// Spins a real event loop until pred holds or the time is up; returns pred(). The engine's work
// on this thread is a stream of small posted tasks: a wait that sleeps between event batches
// (QTest::qWaitFor) slows every page load to seconds.
bool waitFor(const std::function<bool()> &pred, int timeoutMs = 15000);

// Runs the event loop for a while.
void spin(int ms);

// The limit of a wait for what a page shows. The first page of a process starts the web engine,
// which on a busy machine (and under the sanitizers) can take most of a minute: the limits are
// generous, a wait ends as soon as the page does.
constexpr int kPageWaitMs = 60000;

// Waits for the next load of the view to end (finished or failed) and, when it finished, for
// its document to be complete.
bool waitForLoad(WebView *view, int timeoutMs = kPageWaitMs);

// Waits for the document to be complete.
bool waitForDocument(WebView *view, int timeoutMs = 30000);

// Waits until the document (and each frame of its host) has drawn a few frames: input reaches
// what shows on screen from then on.
bool waitForDrawn(WebView *view, int timeoutMs = 15000);

// Waits until the link pages' tap box is on screen (its corner at 10,10 shows the box colour).
bool waitForTapBox(WebView *view, int timeoutMs = 15000);

// A real mouse click at a point of the page (the tap box of the link pages is at 0,0 300x120).
void tap(WebView *view, QPoint point = QPoint(150, 60));

// Waits until the view has logged that it refused a link or a navigation, in a capture started
// before the tap that sets it off: once the view has decided against it, whatever the tap could
// have brought about (an owner asked, a page loaded, the desktop called) would have come, so a
// look that none did means something on a slow machine too.
bool waitForRefusal(const LogCapture &log, int timeoutMs = 15000);

// Runs a script in the page and waits for its result.
QVariant evaluate(WebView *view, const QString &script, int timeoutMs = 5000);

} // namespace webtest
