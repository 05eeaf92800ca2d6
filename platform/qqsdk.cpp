/*
 * Stands in for the QQ SDK. registerApp keeps the app id that gates sending, and sendRequest
 * checks a chat request before handing a chat address to the Launcher, recording every outcome
 * under the "QQSdk" layer.
 */
#include "platform/qqsdk.h"

#include "platform/launcher.h"
#include "platform/platformrecorder.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kQQSdkLayer = QStringLiteral("QQSdk");
const QString kQQScheme = QStringLiteral("mqq");
} // namespace

QQSdk &QQSdk::shared()
{
    static QQSdk sdk;
    return sdk;
}

void QQSdk::registerApp(const QString &appId)
{
    m_appId = appId;
    PlatformRecorder::shared().record(kQQSdkLayer, QStringLiteral("registerApp"), {{QStringLiteral("appId"), appId}});
}

QString QQSdk::chatAddress(const QString &qqNumber)
{
    return kQQScheme + QStringLiteral("://im/chat?chat_type=wpa&uin=") + qqNumber
           + QStringLiteral("&version=1&src_type=web");
}

QQSdk::SendResult QQSdk::sendRequest(const QQSendMessageRequest &request)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString number = request.message.qqNumber;
    SendResult result = Sent;
    // The checks run in this order and the first failure wins. With a registered app, "12a" gives
    // MessageContentInvalid, as does a 16-digit number, and the Launcher is never asked.
    if (!isRegistered())
        result = AppNotRegistered;
    else if (number.isEmpty())
        result = MessageContentNull;
    else if (!digits.match(number).hasMatch())
        result = MessageContentInvalid;
    else if (!Launcher::shared().canOpenURL(kQQScheme + QStringLiteral("://")))
        result = QQNotInstalled;
    else if (!Launcher::shared().openURL(chatAddress(number)))
        result = SendFailed;
    // The call is recorded whatever the result, with the result stored as its integer value.
    PlatformRecorder::shared().record(
        kQQSdkLayer, QStringLiteral("sendRequest"),
        {{QStringLiteral("qqNumber"), number}, {QStringLiteral("result"), static_cast<int>(result)}});
    return result;
}
