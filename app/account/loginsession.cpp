/*
 * Sends the login request and the single-device check, each signed with md5 over its parameters
 * and posted from the global queue, and reads the member id out of a login reply. postLogin hands
 * each outcome back to its caller, and only while the context object still exists. checkLogin acts
 * on its own answer instead: it forces a logout when the service refuses the device, and it
 * reports a transport failure or an answer with no envelope through its optional callback.
 */
#include "app/account/loginsession.h"

#include "app/account/forcedlogout.h"
#include "app/account/logging.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QPointer>

namespace LoginSession {

void postLogin(const QString &phoneNumber, const QString &password, const QObject *context,
               std::function<void(const QVariant &reply)> success,
               std::function<void(const ServiceError &error)> failure)
{
    QVariantMap parameters{{QStringLiteral("phone_num"), phoneNumber}, {QStringLiteral("password"), password}};
    // md5 is given the finished map, after every field has been set; a field added later would
    // fall outside what it processed.
    md5(parameters);
    // The reply arrives later, and both callbacks test this QPointer, so a context destroyed in
    // the meantime gets neither the success nor the failure.
    QPointer<const QObject> guard(context);
    dispatchGlobal([parameters, guard, success = std::move(success), failure = std::move(failure)] {
        NetServiceEngine::sharedInstance()->postPath(
            QStringLiteral("userreg/login"), parameters,
            [guard, success](const ServiceOperation &, const QVariant &reply) {
                if (guard)
                    success(reply);
            },
            [guard, failure](const ServiceOperation &, const ServiceError &error) {
                if (guard)
                    failure(error);
            });
    });
}

QString userIdFromReply(const QVariant &reply)
{
    // When data or user_id is missing, value is an invalid QVariant; it falls to the default case
    // and the result is empty.
    const QVariant value = reply.toMap().value(QStringLiteral("data")).toMap().value(QStringLiteral("user_id"));
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().trimmed();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    // A JSON number can arrive as a double: 12345.0 becomes "12345", while 12.5 fails the
    // whole-number test and yields an empty string.
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number == static_cast<qint64>(number) ? QString::number(static_cast<qint64>(number)) : QString();
    }
    default:
        return {};
    }
}

void checkLogin(const QString &userId, std::function<void()> onTransportFailure)
{
    QVariantMap parameters{
        {QStringLiteral("userid"), userId},
        {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("app_version"), QCoreApplication::applicationVersion()},
    };
    md5(parameters);
    // The callback is moved into the task and copied into both handlers, so each failure path can
    // call it after this function has returned.
    dispatchGlobal([parameters, onTransportFailure = std::move(onTransportFailure)] {
        NetServiceEngine::sharedInstance()->postPath(
            QStringLiteral("/userreg/check_login_log"), parameters,
            [onTransportFailure](const ServiceOperation &, const QVariant &reply) {
                // An empty body or anything but an object says nothing about this device: it
                // is no answer, and no reason to throw the member out.
                if (reply.typeId() != QMetaType::QVariantMap) {
                    qCWarning(lcLogin) << "checkLogin: the answer is no envelope";
                    if (onTransportFailure)
                        onTransportFailure();
                    return;
                }
                const QVariant code = reply.toMap().value(QStringLiteral("code"));
                // Only the code "0000" accepts the device; a missing code or any other value falls
                // through to the forced logout below.
                if (OperatorCenter::shareInstance()->isCurrentStringA(code, QStringLiteral("0000")))
                    return;
                qCInfo(lcLogin) << "the single-device check refused this device";
                runForcedLogout(ForcedLogoutOverlay::Leave);
            },
            [onTransportFailure](const ServiceOperation &, const ServiceError &error) {
                qCWarning(lcLogin).noquote() << "checkLogin:" << error.toString();
                if (onTransportFailure)
                    onTransportFailure();
            });
    });
}

} // namespace LoginSession
