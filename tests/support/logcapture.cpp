/*
 * Collects log messages into a process-wide list guarded by a mutex. It does this by installing a
 * message handler and a category filter that turns debug and info on; the destructor restores
 * both.
 */
#include "support/logcapture.h"

#include <QMutex>

namespace {

QMutex g_mutex;
QStringList g_lines;
// Kept global because the filter is a plain function pointer with nowhere else to keep it.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_lines.append(message);
}

void enableEverything(QLoggingCategory *category)
{
    // The earlier filter runs first, then debug and info are forced on over its choice.
    if (g_previousFilter)
        g_previousFilter(category);
    category->setEnabled(QtDebugMsg, true);
    category->setEnabled(QtInfoMsg, true);
}

} // namespace

LogCapture::LogCapture()
{
    {
        QMutexLocker lock(&g_mutex);
        // Each new capture starts with an empty list.
        g_lines.clear();
    }
    m_previousHandler = qInstallMessageHandler(collect);
    g_previousFilter = QLoggingCategory::installFilter(enableEverything);
}

LogCapture::~LogCapture()
{
    QLoggingCategory::installFilter(g_previousFilter);
    g_previousFilter = nullptr;
    qInstallMessageHandler(m_previousHandler);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

QString LogCapture::text() const
{
    return lines().join(QLatin1Char('\n'));
}
