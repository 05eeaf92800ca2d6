/*
 * Serves files from the documents folder over HTTP on the loopback interface. start() replaces any
 * running server with a StaticFileServer that keeps a reference to this DocumentsServer. Each
 * request it receives goes through resolve(), which turns the decoded URL path into a canonical
 * file path inside the root, or into an empty string that the server answers with 404. Because
 * m_server owns the listener, that reference never outlives the DocumentsServer it points to.
 */
#include "app/documentsserver.h"

#include "app/logging.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMimeDatabase>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Larger files are refused rather than read into memory.
constexpr qint64 kMaximumFileSize = 64 * 1024 * 1024;

class StaticFileServer final : public QAbstractHttpServer
{
public:
    explicit StaticFileServer(const DocumentsServer &owner) : m_owner(owner) {}

protected:
    // Every branch writes an answer and returns true: 405 with an Allow header for a method other
    // than GET or HEAD, 404 when resolve() refuses the path or the file cannot be opened, 413
    // above kMaximumFileSize, and otherwise the file with a MIME type taken from its name and
    // contents. HEAD gets the same type with an empty body.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        using Status = QHttpServerResponder::StatusCode;
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto method = request.method();
        if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
            responder.write(QByteArrayLiteral("GET only\n"), {{"Content-Type", "text/plain"}, {"Allow", "GET, HEAD"}},
                            Status::MethodNotAllowed);
            return true;
        }
        const QString path = m_owner.resolve(request.url().path(QUrl::FullyDecoded));
        if (path.isEmpty()) {
            responder.write(QByteArrayLiteral("not found\n"), "text/plain", Status::NotFound);
            return true;
        }
        QFile file(path);
        // The size is checked before open(), so a file over 64 MiB is refused without being read;
        // readAll() below holds the whole file in memory.
        if (file.size() > kMaximumFileSize) {
            responder.write(QByteArrayLiteral("too large\n"), "text/plain", Status::PayloadTooLarge);
            return true;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            responder.write(QByteArrayLiteral("not found\n"), "text/plain", Status::NotFound);
            return true;
        }
        const QByteArray mime = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
        responder.write(method == QHttpServerRequest::Method::Head ? QByteArray() : file.readAll(), mime);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    const DocumentsServer &m_owner;
};

} // namespace

DocumentsServer::DocumentsServer(const QString &rootPath) : m_root(rootPath) {}

DocumentsServer::~DocumentsServer() = default;

bool DocumentsServer::start(quint16 port)
{
    stop();
    auto server = std::make_unique<StaticFileServer>(*this);
    // listen() answers the port in use, or 0 when binding failed. The new server replaces m_server
    // only on success, and stop() has already cleared any earlier one.
    const quint16 listening = server->listen(QHostAddress::LocalHost, port);
    if (listening == 0) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        qCWarning(lcDocumentsServer).noquote() << "Error starting HTTP Server:" << m_error;
        return false;
    }
    m_server = std::move(server);
    m_port = listening;
    m_error.clear();
    qCInfo(lcDocumentsServer, "Started HTTP Server on port %hu", m_port);
    return true;
}

void DocumentsServer::stop()
{
    m_server.reset();
    m_port = 0;
}

QString DocumentsServer::resolve(const QString &requestPath) const
{
    if (requestPath.contains(QChar(0)) || requestPath.contains(QLatin1Char('\\')))
        return {};
    // SkipEmptyParts drops doubled and trailing slashes, so "/notes//a.txt/" gives [notes, a.txt].
    // "/" gives no segments and is refused below, so the folder itself is never served.
    const QStringList segments = requestPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (segment == QLatin1String("..") || segment == QLatin1String("."))
            return {};
    }
    if (segments.isEmpty())
        return {};
    const QString root = m_root.canonicalPath();
    if (root.isEmpty())
        return {};
    // The canonical path follows links: one that leads out of the folder is refused.
    const QFileInfo info(root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    const QString canonical = info.canonicalFilePath();
    // The added slash stops a sibling folder whose name starts with the root's name from passing;
    // canonicalFilePath() is empty for a path that does not exist.
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return {};
    const QFileInfo target(canonical);
    if (!target.isFile() || !target.isReadable())
        return {};
    return canonical;
}
