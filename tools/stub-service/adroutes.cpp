#include "stubmember.h"
#include "stubservice.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

// The home tab's advertisements: two by default, one opening inside the application and one
// outside it. A test replaces the list with the state key "ads" (any JSON value, sent as
// data.ad_result as it is).
TWK_STUB_ROUTES(registerAdRoutes)
{
    service.route(QStringLiteral("web/load_ad"), [](StubService &service, const StubRequest &request) {
        StubResponse refusal;
        if (!stubIsMemberRequest(service, request, &refusal))
            return refusal;
        const QString base = service.baseUrl().toString();
        QUrlQuery inside;
        inside.addQueryItem(QStringLiteral("title"), QStringLiteral("新人福利"));
        inside.addQueryItem(QStringLiteral("text"), QStringLiteral("完成首单任务即可领取1金币奖励。"));
        QJsonValue ads = QJsonArray{
            QJsonObject{{"ad_url", QString(base + QStringLiteral("web/page?") + inside.toString(QUrl::FullyEncoded))},
                        {"ad_pic", QString(base + QStringLiteral("images/ad_1.png"))},
                        {"open_type", "0"}},
            QJsonObject{{"ad_url", QStringLiteral("https://www.miravel.example/welfare")},
                        {"ad_pic", QString(base + QStringLiteral("images/ad_2.png"))},
                        {"open_type", "1"}},
        };
        if (service.state().contains(QStringLiteral("ads")))
            ads = service.state().value(QStringLiteral("ads"));
        return StubResponse::envelope(QStringLiteral("0000"), QString(), QJsonObject{{"ad_result", ads}});
    });
}
