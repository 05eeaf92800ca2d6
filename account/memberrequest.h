#pragma once

#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <type_traits>
#include <utility>

// Requests whose outcome belongs to the member rather than to the screen that asked: a binding,
// a submission, a password change, or any reply that may carry a forced logout. They are bound
// to the member state, which lives on, so the reply is handled even when the member has left the
// screen meanwhile. The screen is held weakly: the handlers get it while it is alive and nullptr
// once it has gone, so each handler does the member's part always and the screen's part only
// when there is a screen.
//
//     postPathForMember(this, QStringLiteral("user/bind_bank"), parameters,
//         [](BindBankCardViewController *screen, const ServiceEnvelope &reply) {
//             ... update the member ...
//             if (screen) ... update the screen ...
//         },
//         [](BindBankCardViewController *screen, const ServiceError &error) { ... });
//
// A handler that calls out to something that may close the screen (a completion callback, a
// navigation) and uses the screen afterwards takes a QPointer of it first. Everything else is
// as NetServiceEngine::postPath with a context: both handlers run on the main thread, and a
// missing handler is skipped.
//
// A write (a request that changes the service's state) goes with the screen's WriteGuard for it,
// which holds the write, application-wide, while its request runs and while an unknown outcome
// is settled.

template<typename Screen>
using MemberReplyHandler = std::function<void(Screen *screen, const ServiceEnvelope &reply)>;
template<typename Screen>
using MemberFailureHandler = std::function<void(Screen *screen, const ServiceError &error)>;

namespace MemberRequest {

// The handlers as the client takes them: the screen's, given the screen while it lives.
template<typename Screen>
std::pair<ReplyHandler, FailureHandler> boundToScreen(Screen *screen, MemberReplyHandler<Screen> success,
                                                      MemberFailureHandler<Screen> failure)
{
    static_assert(std::is_base_of_v<QObject, Screen>, "the screen is held by a QPointer");
    const QPointer<Screen> weak(screen);
    ReplyHandler replied;
    if (success)
        replied = [weak, success = std::move(success)](const ServiceEnvelope &reply) { success(weak.data(), reply); };
    FailureHandler failed;
    if (failure)
        failed = [weak, failure = std::move(failure)](const ServiceError &error) { failure(weak.data(), error); };
    return {std::move(replied), std::move(failed)};
}

inline void send(const QString &path, const QVariantMap &parameters, std::pair<ReplyHandler, FailureHandler> handlers)
{
    NetServiceEngine::sharedInstance()->postPath(UserInfo::shareInstance(), path, parameters, std::move(handlers.first),
                                                 std::move(handlers.second));
}

} // namespace MemberRequest

template<typename Screen>
void postPathForMember(Screen *screen, const QString &path, const QVariantMap &parameters,
                       std::type_identity_t<MemberReplyHandler<Screen>> success,
                       std::type_identity_t<MemberFailureHandler<Screen>> failure)
{
    MemberRequest::send(path, parameters,
                        MemberRequest::boundToScreen<Screen>(screen, std::move(success), std::move(failure)));
}

// The same for a request no screen waits for (the login's single-device check, the profile's avatar and field saves).
inline void postPathForMember(const QString &path, const QVariantMap &parameters, ReplyHandler success,
                              FailureHandler failure)
{
    MemberRequest::send(path, parameters, {std::move(success), std::move(failure)});
}

// A write of the screen, through its guard (account/writeguard.h): false, and nothing sent,
// while the write is held.
template<typename Screen>
bool postPathForMember(Screen *screen, WriteGuard &write, const QString &path, const QVariantMap &parameters,
                       std::type_identity_t<MemberReplyHandler<Screen>> success,
                       std::type_identity_t<MemberFailureHandler<Screen>> failure)
{
    auto [replied, failed] = MemberRequest::boundToScreen<Screen>(screen, std::move(success), std::move(failure));
    return write.send(path, parameters, std::move(replied), std::move(failed));
}

inline bool postPathForMember(WriteGuard &write, const QString &path, const QVariantMap &parameters,
                              ReplyHandler success, FailureHandler failure)
{
    return write.send(path, parameters, std::move(success), std::move(failure));
}
