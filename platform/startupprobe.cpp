#include "platform/startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>

namespace {

class FirstExposureProbe final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                std::fputs("exposed\n", stdout);
                std::fflush(stdout);
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }
};

} // namespace

void reportFirstExposureWhenAsked()
{
    if (!qEnvironmentVariableIsSet("TWK_STARTUP_PROBE") || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new FirstExposureProbe(QCoreApplication::instance()));
}
