#include "stubservice.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Families of paths served from folders compiled into the stub (files/ beside this source, under
// ":/stub/"): the service's demo pictures under "images/" and its static pages under "web/".
// A file added to a folder is served without a route of its own; an exact route of the same
// path (web/links, web/page ...) answers first.
namespace {

QByteArray contentTypeFor(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    if (suffix == QLatin1String("html"))
        return "text/html;charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css;charset=utf-8";
    if (suffix == QLatin1String("js"))
        return "text/javascript;charset=utf-8";
    return "application/octet-stream";
}

StubResponse notFound(const QString &path)
{
    StubResponse response = StubResponse::html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title>"
                                               "</head><body><p>没有这个文件: "
                                               + path.toHtmlEscaped().toUtf8() + "</p></body></html>");
    response.status = 404;
    return response;
}

// Serves the file named by the rest of the path from folder; pageSuffix is tried for a name
// without one ("web/about" is "about.html"). Names are plain segments of letters, digits and
// "_-.@": nothing reaches outside the folder.
StubHandler folderHandler(const QString &folder, const QString &pageSuffix = {})
{
    return [folder, pageSuffix](StubService &, const StubRequest &request) {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_@-][A-Za-z0-9_.@-]*$"));
        const QStringList segments = request.rest.split(QLatin1Char('/'));
        for (const QString &segment : segments) {
            if (!plainName.match(segment).hasMatch() || segment.contains(QLatin1String("..")))
                return notFound(request.path);
        }
        QString path = folder + request.rest;
        if (!pageSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += pageSuffix;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return notFound(request.path);
        return StubResponse::withContent(contentTypeFor(path), file.readAll());
    };
}

} // namespace

TWK_STUB_ROUTES(registerFolderRoutes)
{
    service.routePrefix(QStringLiteral("images/"), folderHandler(QStringLiteral(":/stub/images/")));
    service.routePrefix(QStringLiteral("web/"), folderHandler(QStringLiteral(":/stub/web/"), QStringLiteral(".html")));
}
