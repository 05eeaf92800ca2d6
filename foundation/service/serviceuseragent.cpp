/*
 * Keeps one process-wide text behind a mutex, so it can be set and read from any thread.
 */
#include "foundation/service/serviceuseragent.h"

#include <QMutex>

namespace {

QMutex g_mutex;
QString g_userAgent;

} // namespace

void setServiceUserAgent(const QString &userAgent)
{
    QMutexLocker lock(&g_mutex);
    g_userAgent = userAgent;
}

QString serviceUserAgent()
{
    QMutexLocker lock(&g_mutex);
    return g_userAgent;
}
