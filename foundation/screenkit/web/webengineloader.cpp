#include "foundation/screenkit/web/logging.h"
#include "foundation/screenkit/web/webengine.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/service/serviceuseragent.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPluginLoader>

#include <unistd.h>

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

// QtWebEngine reads the format of a process-wide share context when its first view is made
// (without one it crashes in QOpenGLContext::format), and checks for it the moment its library
// is loaded. Qt makes that context at start only when asked before QApplication exists, which
// would load the GL driver into every start. The engine's views draw in software (the module
// sets Qt Quick's software adaptation), so nothing draws with the context: one that is never
// created serves (checked on Qt 6.4) and loads no GL at all.
void setShareContext()
{
    if constexpr (kWebEngineMakesShareContext) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        if (QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) || qt_gl_global_share_context())
            return;
        qt_gl_set_global_share_context(new QOpenGLContext(QCoreApplication::instance()));
#endif
    }
}

// Chromium refuses to start its sandbox as root (as on build machines and in containers): the
// first web page would end the process with nothing on screen. A normal user keeps the sandbox.
void disableSandboxForRoot()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
               .split(QLatin1Char(' '))
               .contains(QLatin1String("--no-sandbox")))
        return;
    qCWarning(lcWeb) << "running as root: the web engine runs without its sandbox (Chromium refuses it to root)";
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebEngineModule *loadModule()
{
    disableSandboxForRoot();
    setShareContext();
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
    // The engine draws into the window's own backing store, so no window ever needs GL; on X11
    // the first view would still load the GL driver only to ask what it offers.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
}
