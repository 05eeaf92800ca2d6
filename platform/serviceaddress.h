#pragma once

#include <QString>
#include <QUrl>

// Every address built from a base setting (the API base, the web host, the agreement site, the
// upload host) is built here, for requests and pages alike. A base is read as a folder:
// "http://host/api" and "http://host/api/" are the same base, and a path always lands inside
// it, a leading "/" included, so the base's own path is never dropped.

// The base as a folder address (its path ends with "/").
QUrl baseAddress(const QString &base);
// PATH, with its query as the caller escaped it, inside BASE.
QString addressUnder(const QString &base, const QString &path);
// A request or page of the service, under the API base setting.
QString apiAddress(const QString &path);
// A page of the service's web site, under the web host setting.
QString webHostAddress(const QString &path);
// Whether TEXT is an http or https address with a host: what an address option must be.
bool isWebAddress(const QString &text);
