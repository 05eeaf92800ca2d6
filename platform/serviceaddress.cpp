/*
 * Builds addresses under the configured bases by joining text, and tells web addresses apart from
 * other text.
 */
#include "platform/serviceaddress.h"

#include "platform/config.h"

QUrl baseAddress(const QString &base)
{
    QUrl url(base.trimmed());
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QString addressUnder(const QString &base, const QString &path)
{
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    // Joined as text: resolving would decode what the caller escaped in the query.
    return baseAddress(base).toString() + QStringView(path).mid(start);
}

QString apiAddress(const QString &path)
{
    return addressUnder(Config::instance().apiBase(), path);
}

QString webHostAddress(const QString &path)
{
    return addressUnder(Config::instance().webHost(), path);
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}
