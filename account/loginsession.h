#pragma once

#include "foundation/service/netserviceengine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What every login path shares: the login request, the single-device check that follows each
// successful login, and the steps that take the accepted member in.
namespace LoginSession {

// POST "userreg/login" with the phone number and the password (signed), bound to context (see
// NetServiceEngine::postPath).
void postLogin(const QObject *context, const QString &phoneNumber, const QString &password, ReplyHandler success,
               FailureHandler failure);

// The member id that a "0000" login reply carries (a number written in decimal); empty when the
// reply has none.
QString userIdFromReply(const ServiceEnvelope &reply);

// How the login form and the registration read the service's answer: a refusal (also "5000":
// nobody is logged in yet) shows its message in an alert and closes the overlay; an answer that
// names no member (nothing, a list, a success without a member id) ends the overlay with the
// network text after errorSeconds. The member's id when the answer can be used, else empty.
QString acceptedUserId(const ServiceEnvelope &reply, double errorSeconds);

// The single-device check, POST "/userreg/check_login_log": any answer but "0000" (a missing
// code too) is a forced logout; a transport failure, or a reply that is no object at all (an
// empty body, a list), calls onUnanswered when given. It runs to its end whatever became of the
// screen that logged in.
void checkLogin(const QString &userId, std::function<void()> onUnanswered = {});

// Where the login paths differ once the service has accepted a member.
struct LoginAdoption
{
    QString userId;
    // The number the member logged in with.
    QString phoneNumber;
    // How the path keeps the login record: the form and the registration store it whole, the
    // start screen only the date.
    std::function<void()> saveLoginInfo;
    // What the path shows when the single-device check gets no answer (nothing when unset).
    std::function<void()> checkUnanswered;
    // Seconds until the main interface follows; unset when the path switches itself (the
    // registration does when its alert closes, see AccountShell::pendingMainViewDisplay).
    std::optional<double> mainViewDelay;
};

// How the login form and the registration keep their login: on the main thread's next turn,
// "LoginSucceedNotification" goes out and the whole record is stored (the password as typed).
void saveFormLogin(const QString &account, const QString &password);

// Takes the accepted member in, in this order: the member state gets the id and the phone
// number and fetches the web key (once now, then hourly); the single-device check starts; the
// path saves its login record; the main interface is scheduled; the analytics login event goes
// out.
void adoptLogin(const LoginAdoption &login);

} // namespace LoginSession
