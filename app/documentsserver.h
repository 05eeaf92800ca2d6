#pragma once

#include <QDir>
#include <QString>

#include <memory>

class QAbstractHttpServer;

// A small static-file server over the application's documents folder. It listens on the
// loopback interface only, answers GET (and HEAD) only, and serves regular files that lie inside
// the folder: no "..", no link that leads out, no directory listing.
class DocumentsServer final
{
public:
    static constexpr quint16 DefaultPort = 12345;
    static QString serviceType() { return QStringLiteral("_http._tcp."); }

    explicit DocumentsServer(const QString &rootPath);
    ~DocumentsServer();

    // Stops a running server first. False, with errorString() set, when it could not listen.
    bool start(quint16 port = DefaultPort);
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    quint16 listeningPort() const { return m_port; }
    QString errorString() const { return m_error; }
    QString rootPath() const { return m_root.absolutePath(); }

    // The file a request path names, or an empty text when it must not be served.
    QString resolve(const QString &requestPath) const;

private:
    QDir m_root;
    std::unique_ptr<QAbstractHttpServer> m_server;
    quint16 m_port = 0;
    QString m_error;
};
