#include "platform/config.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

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

    QWidget window;
    window.setWindowTitle(QStringLiteral("twk-client"));
    window.setFixedSize(Config::instance().screenSize());
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return app.exec();
}
