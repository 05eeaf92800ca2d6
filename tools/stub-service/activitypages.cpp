#include "stubservice.h"

// The service's promotion pages on the web host, plain pages that need no member:
//
//   "activity/load_shikeactivity1110"   the free-trial promotion (the home tab and the
//                                       withdrawal centre open it)
//   "activity/load_activity1125"        the buyer recruitment (the withdrawal centre)

namespace {

StubResponse activityPage(const QString &title, const QString &text)
{
    const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                            "<meta name=\"viewport\" content=\"width=device-width\"><title>"
                            + title.toHtmlEscaped().toUtf8()
                            + "</title><style>body { margin: 0; font-family: \"Noto Sans CJK SC\", sans-serif;"
                              " background: #fff4f7; color: #333; }"
                              " h2 { margin: 0; padding: 24px 12px; background: #ea2760; color: #fff; }"
                              " p { margin: 16px 12px; font-size: 15px; line-height: 1.6; }</style></head><body><h2>"
                            + title.toHtmlEscaped().toUtf8() + "</h2><p>" + text.toHtmlEscaped().toUtf8()
                            + "</p></body></html>";
    return StubResponse::html(page);
}

} // namespace

TWK_STUB_ROUTES(registerActivityPages)
{
    service.route(
        QStringLiteral("activity/load_shikeactivity1110"),
        [](StubService &, const StubRequest &) {
            return activityPage(QStringLiteral("Miravel免费试用"),
                                QStringLiteral("高单价商品免费试用：报名成功领取试用，赠送额外提现机会1次。"));
        },
        false);
    service.route(
        QStringLiteral("activity/load_activity1125"),
        [](StubService &, const StubRequest &) {
            return activityPage(QStringLiteral("Orbelle招募买手"),
                                QStringLiteral("Orbelle招募买手：每月完成10单以上即送1次提现。"));
        },
        false);
}
