#include "stubservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

// Small web pages of the service: a page that follows one link in a chosen way when its box
// is tapped (the command links of the task and message pages travel like this), a plain page,
// and a page that the engine may keep in its cache.
namespace {

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A JavaScript string literal for an HTML attribute.
QByteArray scriptString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return escaped(QString::fromUtf8(array.mid(1, array.size() - 2)));
}

const char kStyle[] = R"(<meta name="viewport" content="width=device-width">
<style>
body { margin: 0; font-family: "Noto Sans CJK SC", sans-serif; background: #f2f2f2; color: #333; }
#go { display: block; position: absolute; left: 0; top: 0; width: 300px; height: 120px;
      background: #ea2760; color: #fff; font-size: 20px; line-height: 120px; text-align: center;
      text-decoration: none; border: 0; margin: 0; padding: 0; }
iframe#go { background: #fff; }
.text { position: absolute; top: 140px; left: 12px; right: 12px; font-size: 15px; line-height: 1.6; }
</style>
)";

QByteArray page(const QString &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escaped(title) + "</title>" + kStyle
           + "</head><body>" + body + "</body></html>";
}

// The box the tests tap, following href in the given way.
QByteArray linkBox(const QString &href, const QString &way, const QString &frameBase)
{
    const QByteArray label = escaped(way);
    if (way == QLatin1String("blank"))
        return "<a id=\"go\" target=\"_blank\" href=\"" + escaped(href) + "\">" + label + "</a>";
    if (way == QLatin1String("script"))
        return "<div id=\"go\" onclick=\"location.href = " + scriptString(href) + "\">" + label + "</div>";
    if (way == QLatin1String("open"))
        return "<div id=\"go\" onclick=\"window.open(" + scriptString(href) + ")\">" + label + "</div>";
    if (way == QLatin1String("frame")) {
        // The framed page comes from this host unless another one is named (an outside page).
        const QUrl other(frameBase);
        const QByteArray origin = other.isValid() && other.scheme().startsWith(QLatin1String("http"))
                                      ? other.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toEncoded()
                                      : QByteArray();
        const QByteArray inner = origin + "/web/links?way=anchor&title=frame&href=" + QUrl::toPercentEncoding(href);
        return "<iframe id=\"go\" src=\"" + escaped(QString::fromLatin1(inner)) + "\"></iframe>";
    }
    return "<a id=\"go\" href=\"" + escaped(href) + "\">" + label + "</a>";
}

} // namespace

TWK_STUB_ROUTES(registerWebPageRoutes)
{
    // ?href=<link>&way=anchor|blank|script|open|frame[&title=...][&text=...][&framebase=<url>]
    service.route(
        QStringLiteral("web/links"),
        [](StubService &, const StubRequest &request) {
            const QString title = request.param(QStringLiteral("title"));
            QByteArray body = linkBox(request.param(QStringLiteral("href")), request.param(QStringLiteral("way")),
                                      request.param(QStringLiteral("framebase")));
            const QString text = request.param(QStringLiteral("text"));
            if (!text.isEmpty())
                body += "<p class=\"text\">" + escaped(text) + "</p>";
            return StubResponse::html(page(title.isEmpty() ? QStringLiteral("links") : title, body));
        },
        false);

    // ?title=...&text=...[&height=<px>] — a plain page; height makes it taller than the screen.
    service.route(
        QStringLiteral("web/page"),
        [](StubService &, const StubRequest &request) {
            const QString title = request.param(QStringLiteral("title"));
            QByteArray body = "<h2 style=\"margin:16px 12px\">" + escaped(title)
                              + "</h2><p style=\"margin:0 12px;"
                                "font-size:15px;line-height:1.6\">"
                              + escaped(request.param(QStringLiteral("text"))) + "</p>";
            const int height = request.param(QStringLiteral("height")).toInt();
            if (height > 0)
                body += "<div style=\"height:" + QByteArray::number(height) + "px\"></div>";
            return StubResponse::html(page(title, body));
        },
        false);

    // ?status=302|307&to=<url> — sends the client on to another address.
    service.route(
        QStringLiteral("web/redirect"),
        [](StubService &, const StubRequest &request) {
            StubResponse response = StubResponse::html(page(QStringLiteral("moved"), "<p>moved</p>"));
            const int status = request.param(QStringLiteral("status")).toInt();
            response.status = status == 301 || status == 303 || status == 307 || status == 308 ? status : 302;
            response.headers.append({QByteArrayLiteral("Location"), request.param(QStringLiteral("to")).toUtf8()});
            return response;
        },
        false);

    // ?html=<body>&title=... — a page made of the given markup, for pages that act on their own.
    service.route(
        QStringLiteral("web/raw"),
        [](StubService &, const StubRequest &request) {
            const QString title = request.param(QStringLiteral("title"));
            return StubResponse::html(
                page(title.isEmpty() ? QStringLiteral("raw") : title, request.param(QStringLiteral("html")).toUtf8()));
        },
        false);

    // A one-pixel image.
    service.route(
        QStringLiteral("web/pixel"),
        [](StubService &, const StubRequest &) {
            StubResponse response;
            response.contentType = QByteArrayLiteral("image/gif");
            response.body = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
            return response;
        },
        false);

    // A page the engine may serve from its cache for an hour.
    service.route(
        QStringLiteral("web/cached"),
        [](StubService &, const StubRequest &) {
            StubResponse response = StubResponse::html(page(QStringLiteral("cached"), "<p>cached</p>"));
            response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=3600")});
            return response;
        },
        false);
}
