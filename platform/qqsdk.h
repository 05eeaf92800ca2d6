#pragma once

#include <QString>

// The QQ connect SDK: a chat with a QQ number, sent to the QQ client. On a desktop the QQ
// client is reached through its "mqq" address scheme when the Launcher knows a handler for it.
// Every request is recorded (PlatformRecorder, layer "QQSdk").

// The message object for a chat with one QQ number.
struct QQChatMessage
{
    QString qqNumber;
};

// The send-message request that carries a message to the QQ client.
struct QQSendMessageRequest
{
    QQChatMessage message;
};

class QQSdk final
{
public:
    // The QQ client's answers to a send request.
    enum SendResult {
        SendFailed = -1,
        Sent = 0,
        QQNotInstalled = 1,
        ApiNotSupported = 2,
        MessageTypeInvalid = 3,
        MessageContentNull = 4,
        MessageContentInvalid = 5,
        AppNotRegistered = 6,
    };

    static QQSdk &shared();

    // Done by the social-share package when it connects QQ (the SDK's authorisation class).
    void registerApp(const QString &appId);
    bool isRegistered() const { return !m_appId.isEmpty(); }
    QString appId() const { return m_appId; }

    // Sends through the SDK's message interface. A QQ number is digits only; anything else
    // (a page may hand over any text) is refused as invalid content before it reaches a client.
    SendResult sendRequest(const QQSendMessageRequest &request);

    // The address that opens a chat in the QQ client.
    static QString chatAddress(const QString &qqNumber);

private:
    QQSdk() = default;

    QString m_appId;
};
