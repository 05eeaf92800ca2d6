#pragma once

#include <QString>
#include <QStringList>

// What a request does at the service, which decides how it travels. A read changes nothing there
// and the service counts nothing by it: it may be sent again when its connection closed under
// it, and it shares kept-alive connections. Anything else is a write: sent at most once, alone on
// a connection of its own.
enum class RequestKind { Read, Write };

// The kind of the request to path (relative to the API base, with or without a leading "/", any
// query ignored). Only the paths that readPaths() names are reads, so a request nobody has
// decided on is never sent twice by mistake.
RequestKind requestKindOf(const QString &path);

// The reads of the application, each written without its leading "/".
const QStringList &readPaths();
