#include "foundation/screenkit/web/logging.h"
#include "foundation/screenkit/web/webengine.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/service/serviceuseragent.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPluginLoader>

#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// Exported by QtGui, declared only in a private header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
#endif

namespace {

const char kModuleFile[] = "twk_webengine.so";

QByteArray userAgentForPage(const QUrl &url)
{
    // The web key goes to the service's own hosts only; other hosts get the engine's own.
    if (!WebView::isServiceUrl(url))
        return {};
    return serviceUserAgent().toUtf8();
}

// Where the module may be: named by TWK_WEBENGINE_MODULE, beside the executable (an installed
// or packaged application), or in the build tree (the test programs live in folders of their own).
QStringList moduleCandidates()
{
    QStringList candidates;
    const QString named = qEnvironmentVariable("TWK_WEBENGINE_MODULE");
    if (!named.isEmpty())
        candidates.append(named);
    const QString here = QCoreApplication::applicationDirPath();
    candidates.append(here + QStringLiteral("/modules/") + QLatin1String(kModuleFile));
    candidates.append(here + QStringLiteral("/../lib/twk-client/") + QLatin1String(kModuleFile));
#ifdef TWK_WEBENGINE_MODULE_DIR
    candidates.append(QStringLiteral(TWK_WEBENGINE_MODULE_DIR "/") + QLatin1String(kModuleFile));
#endif
    return candidates;
}

// The engine's views draw through a context shared with a process-wide one, which Qt makes at
// start only when asked before QApplication exists, and QtWebEngine checks for it the moment
// its library is loaded. Made here, just before the module loads, it serves the same (checked on
// Qt 6.4); without one the engine crashes. Where Qt offers no GL (the offscreen tests) the
// context stays uncreated, as Qt's own start leaves it, and the engine draws in software.
void makeShareContext()
{
    if constexpr (kWebEngineMakesShareContext) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        if (QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) || qt_gl_global_share_context())
            return;
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        if (!context->create())
            qCInfo(lcWeb) << "no GL context; web pages draw in software";
        qt_gl_set_global_share_context(context);
#endif
    }
}

WebEngineModule *loadModule()
{
    makeShareContext();
    for (const QString &candidate : moduleCandidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        QPluginLoader loader(candidate);
        // QtWebEngine cannot be unloaded: the loader is dropped, the library stays.
        QObject *instance = loader.instance();
        auto *module = qobject_cast<WebEngineModule *>(instance);
        if (!module) {
            qCWarning(lcWeb).noquote() << "the web engine module at" << candidate
                                       << "did not load:" << loader.errorString();
            continue;
        }
        qCInfo(lcWeb).noquote() << "web engine module loaded from" << QDir::cleanPath(loader.fileName());
        module->initialize(userAgentForPage);
        return module;
    }
    qCCritical(lcWeb) << "no web engine module was found; web pages cannot be shown";
    return nullptr;
}

bool g_loaded = false;

} // namespace

WebEngineModule *webEngineModule()
{
    static WebEngineModule *const module = loadModule();
    g_loaded = true;
    return module;
}

bool webEngineLoaded()
{
    return g_loaded;
}

void prepareWindowsForWebPages()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsSet("QT_WIDGETS_RHI"))
        return;
    qputenv("QT_WIDGETS_RHI", "1");
}
