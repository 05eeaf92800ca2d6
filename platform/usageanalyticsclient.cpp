/*
 * Stands in for the usage-analytics client. Each method only records one call under the
 * "UsageAnalyticsClient" layer, so reporting settings and events can be checked in order and no
 * data leaves the process.
 */
#include "platform/usageanalyticsclient.h"

#include "platform/platformrecorder.h"

namespace {
const QString kUsageAnalyticsClientLayer = QStringLiteral("UsageAnalyticsClient");
}

UsageAnalyticsClient &UsageAnalyticsClient::shared()
{
    static UsageAnalyticsClient client;
    return client;
}

void UsageAnalyticsClient::startReporting(const QString &appKey, ReportPolicy policy, const QString &channelId)
{
    // The policy argument never reaches the record: "sendAtInterval" is recorded whatever was
    // passed. appKey is named as a secret argument.
    Q_UNUSED(policy) // one policy only
    PlatformRecorder::shared().record(kUsageAnalyticsClientLayer, QStringLiteral("startReporting"),
                                      {{QStringLiteral("appKey"), appKey},
                                       {QStringLiteral("policy"), QStringLiteral("sendAtInterval")},
                                       {QStringLiteral("channelId"), channelId}},
                                      {QStringLiteral("appKey")});
}

void UsageAnalyticsClient::setUploadInterval(int seconds)
{
    // The interval is recorded as given, with no check on its range.
    PlatformRecorder::shared().record(kUsageAnalyticsClientLayer, QStringLiteral("setUploadInterval"),
                                      {{QStringLiteral("seconds"), seconds}});
}

void UsageAnalyticsClient::setCrashCapture(bool enabled)
{
    PlatformRecorder::shared().record(kUsageAnalyticsClientLayer, QStringLiteral("setCrashCapture"),
                                      {{QStringLiteral("enabled"), enabled}});
}

void UsageAnalyticsClient::logEvent(const QString &event, const QVariantMap &attributes)
{
    // The attributes map is nested whole under "attributes", so its keys stay apart from the
    // call's own argument names.
    PlatformRecorder::shared().record(kUsageAnalyticsClientLayer, QStringLiteral("logEvent"),
                                      {{QStringLiteral("event"), event}, {QStringLiteral("attributes"), attributes}});
}

void UsageAnalyticsClient::setReportedVersion(const QString &version)
{
    // The version string is recorded as passed; nothing here checks its form.
    PlatformRecorder::shared().record(kUsageAnalyticsClientLayer, QStringLiteral("setReportedVersion"),
                                      {{QStringLiteral("version"), version}});
}
