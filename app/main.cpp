#include "account/loginrecord.h"
#include "app/appdelegate.h"
#include "foundation/screenkit/web/webengine.h"
#include "platform/config.h"
#include "platform/credentialstore.h"
#include "platform/logrules.h"
#include "platform/startupprobe.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if constexpr (!kWebEngineMakesShareContext)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    prepareWindowsForWebPages();
    reportFirstExposureWhenAsked();
    QApplication::setApplicationName(QStringLiteral("twk-client"));
    QApplication::setOrganizationName(QStringLiteral("twk"));
    QApplication::setApplicationVersion(QStringLiteral(TWK_VERSION));

    QString error;
    if (!Config::instance().applyArguments(QApplication::arguments(), &error)) {
        std::fprintf(stderr, "twk-client: %s\n", qPrintable(error));
        return 2;
    }
    applyLogRules(Config::instance().verbose());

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
