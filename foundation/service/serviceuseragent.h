#pragma once

#include <QString>

// The web authentication key that the member state fetches from the service: the in-app web
// pages send it as their user agent to the service's own hosts (the web view's request
// interceptor reads it here). Kept in memory for this run only; safe from any thread.
void setServiceUserAgent(const QString &userAgent);
QString serviceUserAgent();
