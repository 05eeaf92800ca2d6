#include "account/loginrecord.h"
#include "app/appdelegate.h"
#include "foundation/screenkit/web/webengine.h"
#include "platform/config.h"
#include "platform/credentialstore.h"
#include "platform/logrules.h"
#include "platform/startupprobe.h"
#include "platform/terminationsignals.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("twk-client"));
    QCoreApplication::setOrganizationName(QStringLiteral("twk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TWK_VERSION));
}

// Applies the command line; the exit code when the process ends here (help or version printed,
// or a malformed option), nothing when the application runs.
std::optional<int> applyCommandLine()
{
    QString error;
    QString answer;
    if (!Config::instance().applyArguments(QCoreApplication::arguments(), &error, &answer)) {
        std::fprintf(stderr, "twk-client: %s\n", qPrintable(error));
        return 2;
    }
    if (!answer.isEmpty()) {
        std::fputs(qPrintable(answer), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if constexpr (!kWebEngineMakesShareContext)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Every option is read and checked before anything needs a display, so that help, the
    // version and a bad option's message come without one.
    {
        QCoreApplication terminal(argc, argv);
        nameApplication();
        if (const std::optional<int> exitCode = applyCommandLine())
            return *exitCode;
    }
    QApplication app(argc, argv);
    prepareWindowsForWebPages();
    reportFirstExposureWhenAsked();
    nameApplication();
    applyLogRules(Config::instance().verbose());

    // A session ending, kill or Ctrl+C ends the application as closing its window does: the
    // window goes (the application enters the background and writes what it writes there),
    // then the event loop ends and the termination path runs.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });

    // The real keychain for a real run; the stored password is read while the launch image
    // shows (from its first frame on), which waits for it before the stored login.
    CredentialStore::setShared(
        std::make_unique<KeychainCredentialStore>(Config::instance().value(Config::KeychainService)));
    CredentialStore::shared().loadAfterFirstExposure({LoginRecord::PasswordKey});

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    const int result = app.exec();
    CredentialStore::shared().flush();
    return result;
}
