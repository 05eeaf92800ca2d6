/*
 * Records the member-state notifications by name as they arrive, and lets a test wait with a
 * timeout until one has been seen; the recorder observes them from construction until destruction.
 */
#include "accounttestsupport.h"

#include "account/userinfo.h"
#include "platform/notificationcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

NotificationRecorder::NotificationRecorder()
{
    for (QLatin1String name :
         {kUserinfoRefreshNotification, kUserinfoRefreshFailedNotification, kTaskinfoRefreshNotification,
          kTaskinfoRefreshFailedNotification, kMessageCountRefreshNotification}) {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
            // Each of these notifications must carry no sender object, and a failure names the
            // notification.
            EXPECT_TRUE(n.object.isNull()) << n.name.toStdString();
            names.append(n.name);
        });
    }
}

NotificationRecorder::~NotificationRecorder()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool NotificationRecorder::waitFor(const QString &name, int timeoutMs) const
{
    return waitUntil([&] { return names.contains(name); }, timeoutMs);
}
