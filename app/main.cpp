#include "foundation/screenkit/phonewindow.h"
#include "platform/config.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("twk-client"));
    QApplication::setOrganizationName(QStringLiteral("twk"));
    QApplication::setApplicationVersion(QStringLiteral(TWK_VERSION));

    QString error;
    if (!Config::instance().applyArguments(QApplication::arguments(), &error)) {
        std::fprintf(stderr, "twk-client: %s\n", qPrintable(error));
        return 2;
    }

    PhoneWindow window;
    window.setWindowTitle(QStringLiteral("twk-client"));
    window.show();
    return app.exec();
}
