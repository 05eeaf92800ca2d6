#pragma once

#include "foundation/service/netserviceengine.h"

#include <QString>
#include <QVariantMap>

// The service client's request builder with a cipher switch: with shouldEntry the form text
// (the POST body, or the query of a GET) travels as the triple-DES text cipher of it under the
// request cipher key of the settings. Without it the request is the plain one. No send
// operation uses this builder.
BuiltRequest requestWithMethod(const QString &method, const QString &path, bool shouldEntry,
                               const QVariantMap &parameters);
