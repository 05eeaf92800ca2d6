/*
 * Serves the task screens as HTML pages of tappable rows. Each row's href is a scheme followed by
 * an argument from linkArgument, and taskPage wraps the rows with a title and fixed styling.
 * listPage serves three list routes that differ only in title, and the detail route builds its own
 * rows. web/grow is a page whose height changes after a delay.
 */
#include "stubservice.h"

#include <QUrl>

// The task list pages and the task detail page: every command link the task screens act on,
// as tappable rows. Arguments travel as the service writes them: UTF-8, Base64, then "+" as
// "_" and "=" as "?".
namespace {

// For example, "ab" becomes UTF-8 bytes, then "YWI=", then "YWI?".
QByteArray linkArgument(const QString &text)
{
    QByteArray base64 = text.toUtf8().toBase64();
    base64.replace('+', '_');
    base64.replace('=', '?');
    return base64;
}

// The href and the label are HTML-escaped; the id goes in as it is, so callers pass plain
// literals.
QByteArray row(const QByteArray &id, const QByteArray &href, const QString &label)
{
    return "<a class=\"row\" id=\"" + id + "\" href=\"" + QString::fromUtf8(href).toHtmlEscaped().toUtf8() + "\">"
           + label.toHtmlEscaped().toUtf8() + "</a>";
}

// The title is used twice, as the document title and as the h3 heading.
QByteArray taskPage(const QString &title, const QByteArray &rows)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>"
           + title.toHtmlEscaped().toUtf8()
           + "</title><style>body{margin:0;background:#f2f2f2;font-family:\"Noto Sans CJK SC\",sans-serif}"
             ".row{display:block;height:56px;line-height:56px;margin:0 0 1px;padding:0 14px;background:#fff;"
             "color:#333;font-size:16px;text-decoration:none}h3{margin:0;padding:12px 14px;font-size:14px;"
             "color:#919191}</style></head><body><h3>"
           + title.toHtmlEscaped().toUtf8() + "</h3>" + rows + "</body></html>";
}

// Links point back at the host the client named in its Host header, so they follow whatever
// address and port reached the service.
QByteArray origin(const StubRequest &request)
{
    return "http://" + request.header("Host") + "/";
}

StubResponse listPage(const StubRequest &request, const QString &title)
{
    const QString taobaoId = request.param(QStringLiteral("taobao_account_id"));
    // taobao_account_id fills the fifth "--" field, with "55" when it is absent; an id of 7 gives
    // "3--1001--10--9001--7--…".
    const QString taken = QStringLiteral("3--1001--10--9001--%1--您领取的任务还没有完成，快去完成吧")
                              .arg(taobaoId.isEmpty() ? QStringLiteral("55") : taobaoId);
    QByteArray rows;
    rows += row("take", "objc://" + linkArgument(taken), QStringLiteral("领取任务：搜索并浏览商品"));
    rows +=
        row("showerror", "showerror://" + linkArgument(QStringLiteral("任务已被领完")), QStringLiteral("已领完的任务"));
    rows += row("receiveerror", "receiveerror://" + linkArgument(QStringLiteral("您还有未完成的任务")),
                QStringLiteral("继续未完成的任务"));
    rows += row("dopoints", "dopointstask://", QStringLiteral("做积分任务"));
    // The whole absolute URL, query included, is encoded, so its "?" and "=" reach the client
    // inside the Base64 text, not as literal characters.
    rows += row("openweb", "openweb://" + linkArgument(QString::fromUtf8(origin(request)) + "web/page?title=tutorial"),
                QStringLiteral("图文教程"));
    rows += row("noaccount", "noaccount://", QStringLiteral("没有绑定淘宝账号"));
    return StubResponse::html(taskPage(title, rows));
}

} // namespace

TWK_STUB_ROUTES(registerTaskPageRoutes)
{
    // The three list routes share listPage and differ only in the page title.
    service.route(QStringLiteral("task/default_task_list"), [](StubService &, const StubRequest &request) {
        return listPage(request, QStringLiteral("全部任务"));
    });
    service.route(QStringLiteral("task/query_task_list"), [](StubService &, const StubRequest &request) {
        return listPage(request, QStringLiteral("账号任务"));
    });
    service.route(QStringLiteral("task/init_nopass_tasks"), [](StubService &, const StubRequest &request) {
        return listPage(request, QStringLiteral("审核不通过的任务"));
    });
    service.route(QStringLiteral("task/init_task_detail"), [](StubService &, const StubRequest &request) {
        const QByteArray web = origin(request);
        QByteArray rows;
        rows += row("opengood", "opengood://" + linkArgument(QStringLiteral("520013145")), QStringLiteral("打开商品"));
        // Unlike the bare item id above, this argument is a full address whose query is already
        // percent-encoded (%3F, %3D) before it goes through Base64.
        rows += row("opengoodurl",
                    "opengood://" + linkArgument(QStringLiteral("http://item.taobao.com/item.htm%3Fid%3D520013145")),
                    QStringLiteral("打开商品地址"));
        rows += row("openkouling", "openkouling://" + linkArgument(QStringLiteral("￥AbC12dEf￥")),
                    QStringLiteral("复制口令并打开淘宝"));
        rows += row("opensearch", "opensearch://" + linkArgument(QStringLiteral("夏季 连衣裙")),
                    QStringLiteral("搜索关键词"));
        rows += row("openweb", "openweb://" + linkArgument(QString::fromUtf8(web) + "web/page?title=tutorial"),
                    QStringLiteral("图文教程"));
        rows += row("opencutpic", "opencutpic://" + linkArgument(QString::fromUtf8(web) + "web/page?title=example"),
                    QStringLiteral("截图示例"));
        rows +=
            row("showerror", "showerror://" + linkArgument(QStringLiteral("任务已过期")), QStringLiteral("过期提示"));
        rows += row("givuptask", "givuptask://", QStringLiteral("放弃任务"));
        // An empty orderid leaves only the prefix as the title.
        return StubResponse::html(taskPage(QStringLiteral("订单 ") + request.param(QStringLiteral("orderid")), rows));
    });

    // ?height=<px>&after=<ms>: a short page that grows by height after a while.
    service.route(
        QStringLiteral("web/grow"),
        [](StubService &, const StubRequest &request) {
            // toInt turns anything non-numeric into 0, so only digits reach the script.
            // height=400&after=500 makes the div 400px tall 500 ms after load.
            const QByteArray height = QByteArray::number(request.param(QStringLiteral("height")).toInt());
            const QByteArray after = QByteArray::number(request.param(QStringLiteral("after")).toInt());
            return StubResponse::html(
                taskPage(QStringLiteral("grow"), "<div id=\"more\"></div><script>setTimeout(function(){"
                                                 "document.getElementById('more').style.height='"
                                                     + height + "px';}," + after + ");</script>"));
        },
        false);
}
