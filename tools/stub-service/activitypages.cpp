#include "stubservice.h"

// The activity page on the web host, opened from the home tab's welfare block (and from the
// withdrawal centre).
TWK_STUB_ROUTES(registerActivityPages)
{
    service.route(
        QStringLiteral("activity/load_shikeactivity1110"),
        [](StubService &, const StubRequest &) {
            return StubResponse::html(QByteArrayLiteral(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width\"><title>福利活动</title>"
                "<style>body { margin: 0; font-family: \"Noto Sans CJK SC\", sans-serif; background: #f2f2f2; "
                "color: #333; } h2 { margin: 16px 12px; font-size: 18px; } p { margin: 0 12px 12px; "
                "font-size: 15px; line-height: 1.6; }</style></head><body><h2>Tarnwick福利</h2>"
                "<p>每日十万份均价200-500元商品免费送，首次申请100%中奖。</p></body></html>"));
        },
        false);
}
