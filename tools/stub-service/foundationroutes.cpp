/*
 * Registers two echo routes. Each answers a "0000" envelope holding the request's method, path,
 * raw query, body, parameters and headers. The two differ only in the arguments passed to route.
 */
#include "stubservice.h"

#include <QJsonObject>

namespace {

QJsonObject describe(const StubRequest &request)
{
    QJsonObject params;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
        params.insert(it.key(), it.value());
    QJsonObject headers;
    for (const auto &h : request.headers)
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromUtf8(h.second));
    return {
        {QStringLiteral("method"), request.method},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("query"), QString::fromLatin1(request.rawQuery)},
        {QStringLiteral("body"), QString::fromUtf8(request.body)},
        {QStringLiteral("params"), params},
        {QStringLiteral("headers"), headers},
    };
}

} // namespace

// Echo routes for the client's own tests: they answer with what they received.
TWK_STUB_ROUTES(registerFoundationRoutes)
{
    const auto echo = [](StubService &, const StubRequest &request) {
        return StubResponse::envelope(QStringLiteral("0000"), QString(), describe(request));
    };
    service.route(QStringLiteral("__echo"), echo, false);
    service.route(QStringLiteral("__signed_echo"), echo, true, {QStringLiteral("late")});
}
