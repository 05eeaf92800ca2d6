/*
 * Runs the steps every login path shares: the signed login request, reading the member id out of
 * the reply, the single-device check, storing the form's login record and adopting the accepted
 * member. adoptLogin sets up the member state, then starts checkLogin, saves the path's record and
 * schedules the main interface, in that order.
 */
#include "account/loginsession.h"

#include "account/accountshell.h"
#include "account/forcedlogout.h"
#include "account/logging.h"
#include "account/loginrecord.h"
#include "account/memberrequest.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"

#include <QCoreApplication>

namespace LoginSession {

void postLogin(const QObject *context, const QString &phoneNumber, const QString &password, ReplyHandler success,
               FailureHandler failure)
{
    QVariantMap parameters{{QStringLiteral("phone_num"), phoneNumber}, {QStringLiteral("password"), password}};
    NetServiceEngine::sharedInstance()->postPath(context, QStringLiteral("userreg/login"), md5(parameters),
                                                 std::move(success), std::move(failure));
}

QString userIdFromReply(const ServiceEnvelope &reply)
{
    // A reply without a data object yields an invalid value, which falls to the default case and
    // gives an empty id.
    const QVariant value = reply.dataObject().value_or(QVariantMap()).value(QStringLiteral("user_id"));
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().trimmed();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
        // Integer values are written in decimal: 42 gives "42".
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Only whole doubles count: 42.0 gives "42", and 42.5 gives an empty id.
        return number == static_cast<qint64>(number) ? QString::number(static_cast<qint64>(number)) : QString();
    }
    default:
        return {};
    }
}

QString acceptedUserId(const ServiceEnvelope &reply, double errorSeconds)
{
    // A reply that is no object skips the alert. Having no member id, it ends with the network
    // text below instead.
    if (reply.kind() != ServiceEnvelope::Kind::NoObject && !reply.isSuccess()) {
        AlertView::showAlert(QString(), reply.message());
        StatusOverlay::dismiss();
        return {};
    }
    const QString userId = userIdFromReply(reply);
    if (userId.isEmpty()) {
        qCWarning(lcLogin) << "the answer names no member";
        // The empty id is still returned and tells the caller the answer cannot be used.
        StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, errorSeconds);
    }
    return userId;
}

void checkLogin(const QString &userId, std::function<void()> onUnanswered)
{
    QVariantMap parameters{
        {QStringLiteral("userid"), userId},
        {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("app_version"), QCoreApplication::applicationVersion()},
    };
    // Bound to the member state, which lives on: a refusal logs out even after the screen that
    // logged in has gone.
    postPathForMember(
        QStringLiteral("/userreg/check_login_log"), md5(parameters),
        [onUnanswered](const ServiceEnvelope &reply) {
            // An empty body or anything but an object says nothing about this device: it is no
            // answer, and no reason to throw the member out.
            if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
                qCWarning(lcLogin) << "checkLogin: the answer is no envelope";
                if (onUnanswered)
                    onUnanswered();
                return;
            }
            if (reply.isSuccess())
                return;
            qCInfo(lcLogin) << "the single-device check refused this device";
            // Any other code ends the session, a missing code included, and the status overlay is
            // left as it is.
            runForcedLogout(ForcedLogoutOverlay::Leave);
        },
        [onUnanswered](const ServiceError &error) {
            qCWarning(lcLogin).noquote() << "checkLogin:" << error.toString();
            if (onUnanswered)
                onUnanswered();
        });
}

void saveFormLogin(const QString &account, const QString &password)
{
    // Capturing by value means the record saved on the next turn holds the strings passed now.
    dispatchMain([account, password] {
        // The notification goes out before the record is stored.
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LoginSucceedNotification"));
        LoginRecord::saveLogin(account, password);
    });
}

void adoptLogin(const LoginAdoption &login)
{
    UserInfo *member = UserInfo::shareInstance();
    member->setUserId(login.userId);
    member->setPhoneNum(login.phoneNumber);
    member->getUserAgent();
    member->startUserAgentEngine();
    // The check starts before the record is saved and before the main interface is scheduled.
    checkLogin(login.userId, login.checkUnanswered);
    if (login.saveLoginInfo)
        login.saveLoginInfo();
    AccountShell *shell = AccountShell::current();
    // Without a shell, the id and the engines are already set and the check runs, but no switch is
    // scheduled and no analytics event goes out.
    if (!shell) {
        qCWarning(lcLogin) << "no application shell to show the main interface";
        return;
    }
    // An unset delay leaves the switch to the path itself.
    if (login.mainViewDelay)
        shell->setCurrentMainViewDisplayAfter(*login.mainViewDelay);
    shell->excuteExtendOperationWhileLoginSuccess();
}

} // namespace LoginSession
