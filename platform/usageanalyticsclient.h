#pragma once

#include <QString>
#include <QVariantMap>

// The usage-analytics client. Nothing is uploaded from here: every call is recorded
// (PlatformRecorder, layer "UsageAnalyticsClient") and logged. Callable from any thread.
class UsageAnalyticsClient final
{
public:
    enum class ReportPolicy {
        SendAtInterval,
    };

    static UsageAnalyticsClient &shared();

    void startReporting(const QString &appKey, ReportPolicy policy, const QString &channelId);
    void setUploadInterval(int seconds);
    void setCrashCapture(bool enabled);
    void logEvent(const QString &event, const QVariantMap &attributes = {});
    void setReportedVersion(const QString &version);

private:
    UsageAnalyticsClient() = default;
};
