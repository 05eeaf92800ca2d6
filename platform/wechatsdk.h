#pragma once

#include <QString>

// The WeChat SDK: the application registers its app id at start. Recorded
// (PlatformRecorder, layer "WeChatSdk"); nothing reaches a WeChat client from a desktop.
class WeChatSdk final
{
public:
    static WeChatSdk &shared();

    bool registerApp(const QString &appId);
    bool isRegistered() const { return !m_appId.isEmpty(); }
    QString appId() const { return m_appId; }

private:
    WeChatSdk() = default;

    QString m_appId;
};
