#pragma once

#include "foundation/service/netserviceengine.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The requests every login path shares: the login itself and the single-device check that
// follows each successful login.
namespace LoginSession {

// POST "userreg/login" with the phone number and the password (signed), started from the global
// queue. The callbacks run on the main thread, and only while context still exists.
void postLogin(const QString &phoneNumber, const QString &password, const QObject *context,
               std::function<void(const QVariant &reply)> success,
               std::function<void(const ServiceError &error)> failure);

// The member id that a "0000" login reply carries (a number written in decimal); empty when the
// reply has none.
QString userIdFromReply(const QVariant &reply);

// The single-device check, POST "/userreg/check_login_log": any answer but "0000" (a missing
// code too) is a forced logout; a transport failure, or a reply that is no object at all (an
// empty body, a list), calls onTransportFailure when given.
void checkLogin(const QString &userId, std::function<void()> onTransportFailure = {});

} // namespace LoginSession
