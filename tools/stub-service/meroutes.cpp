/*
 * Builds the tab's HTML pages and its feedback request. Every page goes through servicePage, which
 * escapes the title and wraps the body in shared markup and style. Values taken from the query are
 * HTML-escaped before they are placed. messageList and userFeedback first require a known account
 * through stubIsMemberRequest, and userFeedback then reads and writes service.state().
 */
#include "stubmember.h"
#include "stubservice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

// The "我" tab's pages and its one request.
//
//   "web/load_about"             the about page, showing the "version" it was asked with
//   "web/init_xinshou_jc"        the tutorial
//   "web/load_help"              the help page (signed; "platform")
//   "message/init_message_list"  the member's messages (signed; "userid", "phone_id"); its box
//                                opens a message whose own box links back to the list
//   "/user/user_feedback"        keeps the member's feedback ("pic1" to "pic3" travel unsigned)
//                                under the state key "feedback"; a text outside 5 to 150 units
//                                or a picture that is no Base64 is refused
//
// State keys a test may set: "loginTakenOver" (the feedback answers "5000").

namespace {

// Every title and request value passes through here before entering HTML, so markup sent in a
// parameter shows as text.
QByteArray escapedText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The #go link is a fixed 300 by 120 box at the top left, and the list starts at 130 pixels so it
// sits below the link.
const char kPageStyle[] = R"(<meta name="viewport" content="width=device-width">
<style>
body { margin: 0; font-family: "Noto Sans CJK SC", sans-serif; background: #f2f2f2; color: #333; }
#go { display: block; position: absolute; left: 0; top: 0; width: 300px; height: 120px;
      background: #ea2760; color: #fff; font-size: 20px; line-height: 120px; text-align: center;
      text-decoration: none; }
.list { position: absolute; top: 130px; left: 0; right: 0; }
.item { background: #fff; margin: 0 0 1px; padding: 10px 12px; font-size: 15px; line-height: 1.5; }
.item small { color: #919191; display: block; }
.text { margin: 12px; font-size: 15px; line-height: 1.6; }
</style>
)";

QByteArray servicePage(const QString &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapedText(title) + "</title>" + kPageStyle
           + "</head><body>" + body + "</body></html>";
}

StubResponse aboutPage(StubService &, const StubRequest &request)
{
    const QString version = request.param(QStringLiteral("version"));
    return StubResponse::html(servicePage(QStringLiteral("关于我们"),
                                          "<h3 class=\"text\">Tarnwick</h3><p class=\"text\" id=\"version\">版本 "
                                              + escapedText(version)
                                              + "</p><p class=\"text\">做任务，赚金币。这是测试服务的关于页。</p>"));
}

StubResponse tutorialPage(StubService &, const StubRequest &)
{
    return StubResponse::html(
        servicePage(QStringLiteral("新手教程"),
                    "<h3 class=\"text\">新手教程</h3><p class=\"text\">1. 绑定淘宝买家账号，等待审核通过。</p>"
                    "<p class=\"text\">2. 在主页领取任务，按任务页的提示在淘宝完成浏览、收藏或加购。</p>"
                    "<p class=\"text\">3. 上传截图提交任务，商家审核通过后金币到账。</p>"));
}

StubResponse helpPage(StubService &, const StubRequest &request)
{
    const QString platform = request.param(QStringLiteral("platform"));
    return StubResponse::html(
        servicePage(QStringLiteral("帮助中心"),
                    "<h3 class=\"text\">帮助中心</h3><p class=\"text\" id=\"platform\">" + escapedText(platform)
                        + "</p><p class=\"text\">提现为什么要收手续费？每笔提现收取5%的手续费。</p>"));
}

StubResponse messageList(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    // This is the list's own address, rebuilt from the base address, the path and the raw query.
    // The message page can then link back with the same query.
    const QString self =
        service.baseUrl().toString() + request.path + QLatin1Char('?') + QString::fromLatin1(request.rawQuery);
    // The message's page: its box leads back to the list.
    const QString message = service.baseUrl().toString() + QStringLiteral("web/links?way=anchor&title=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("消息详情")))
                            + QStringLiteral("&text=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("您的提现申请已通过审核。")))
                            + QStringLiteral("&href=") + QString::fromLatin1(QUrl::toPercentEncoding(self));
    // The unread count is stored as a string, so it goes through QVariant to become an int. The
    // first that many titles are marked unread: "3" marks three of the four.
    const int unread = stubMember(service).value(QStringLiteral("isnoread_num")).toVariant().toInt();
    QByteArray items;
    const QStringList titles{QStringLiteral("提现审核通过"), QStringLiteral("任务审核未通过"),
                             QStringLiteral("淘宝账号审核通过"), QStringLiteral("系统公告")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        items += "<div class=\"item\">" + escapedText(titles.at(i)) + "<small>"
                 + (i < unread ? QByteArrayLiteral("未读") : QByteArrayLiteral("已读")) + "</small></div>";
    }
    return StubResponse::html(servicePage(QStringLiteral("我的消息"), "<a id=\"go\" href=\"" + escapedText(message)
                                                                          + "\">查看消息</a><div class=\"list\">"
                                                                          + items + "</div>"));
}

// Requires non-empty text that decodes under strict Base64 rules to at least one byte. It does not
// check that the bytes form an image.
bool isBase64Picture(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    return !bytes.isEmpty() && decoded && !decoded.decoded.isEmpty();
}

StubResponse userFeedback(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    // A taken-over login is answered before the content is checked, so such a request is refused
    // even when its content is valid.
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    const QString content = request.param(QStringLiteral("content"));
    // size() counts UTF-16 units: four characters fail, five pass, and a character outside the BMP
    // counts as two.
    if (content.size() < 5 || content.size() > 150)
        return StubResponse::envelope(QStringLiteral("2001"), QStringLiteral("反馈内容须为5到150字"));
    QJsonObject kept{{QStringLiteral("content"), content}};
    // Only pictures that were sent are checked, and the first bad one refuses the whole feedback
    // before anything is stored. The record keeps each picture's text length, not the picture
    // itself.
    for (const QString &key : {QStringLiteral("pic1"), QStringLiteral("pic2"), QStringLiteral("pic3")}) {
        if (!request.params.contains(key))
            continue;
        if (!isBase64Picture(request.param(key)))
            return StubResponse::envelope(QStringLiteral("2010"), QStringLiteral("图片格式不正确"));
        kept.insert(key, int(request.param(key).size()));
    }
    // QJsonArray is a value, so the appended record reaches the state only through the insert that
    // follows.
    QJsonArray all = service.state().value(QStringLiteral("feedback")).toArray();
    all.append(kept);
    service.state().insert(QStringLiteral("feedback"), all);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("问题已提交"));
}

} // namespace

TWK_STUB_ROUTES(registerMeRoutes)
{
    // The third argument marks the routes the header lists as signed, and the fourth names the
    // parameters that travel unsigned.
    service.route(QStringLiteral("web/load_about"), aboutPage, false);
    service.route(QStringLiteral("web/init_xinshou_jc"), tutorialPage, false);
    service.route(QStringLiteral("web/load_help"), helpPage, true);
    service.route(QStringLiteral("message/init_message_list"), messageList, true);
    service.route(QStringLiteral("/user/user_feedback"), userFeedback, true,
                  {QStringLiteral("pic1"), QStringLiteral("pic2"), QStringLiteral("pic3")});
}
