/*
 * Serves four member requests straight from the member object. Each route first checks that the
 * request's userid belongs to a known account. It then answers with one key of stubMember, either
 * bare or wrapped in an object under the key's own name.
 */
#include "stubmember.h"
#include "stubservice.h"

#include <functional>

namespace {

// A route that answers the stub's member with the data picked from it, and refuses others.
StubHandler memberAnswer(std::function<QJsonValue(const QJsonObject &member)> pick)
{
    // The handler rebuilds the member on every call, so overrides stored since the last call show
    // up at once.
    return [pick = std::move(pick)](StubService &service, const StubRequest &request) {
        StubResponse refusal;
        if (!stubIsMemberRequest(service, request, &refusal))
            return refusal;
        return StubResponse::envelope(QStringLiteral("0000"), QString(), pick(stubMember(service)));
    };
}

StubHandler memberKey(const QString &key)
{
    return memberAnswer([key](const QJsonObject &member) { return member.value(key); });
}

StubHandler memberKeyInObject(const QString &key)
{
    // This is the wrapped form: an isnoread_num of "3" answers data {"isnoread_num": "3"}.
    return memberAnswer([key](const QJsonObject &member) { return QJsonObject{{key, member.value(key)}}; });
}

} // namespace

// The member state's four requests.
TWK_STUB_ROUTES(registerMemberRoutes)
{
    service.route(QStringLiteral("user/load_home"), memberKey(QStringLiteral("load_home")));
    service.route(QStringLiteral("task/task_manage"), memberKey(QStringLiteral("task_manage")));
    service.route(QStringLiteral("message/query_noread_message"), memberKeyInObject(QStringLiteral("isnoread_num")));
    service.route(QStringLiteral("userreg/get_auth_code"), memberKeyInObject(QStringLiteral("auth_key")));
}
