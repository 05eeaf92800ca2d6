// The start benchmark's baseline: a bare Qt Widgets window with three fields, linked with Qt
// Widgets only, reporting its first exposure as the application does.
#include "platform/startupprobe.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    reportFirstExposureWhenAsked();
    QWidget window;
    window.resize(375, 667);
    auto *layout = new QVBoxLayout(&window);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(new QLineEdit(&window));
    layout->addStretch();
    window.show();
    return app.exec();
}
