#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// One file of a multipart form.
struct MultipartFilePart
{
    QString name; // the form field
    QString fileName;
    QString mimeType;
    QByteArray data;
};

// A multipart/form-data body: for each part the delimiter line, its Content-Disposition and
// Content-Type lines, a blank line and the bytes unchanged; then the closing delimiter.
// Every line ends in CRLF.
QByteArray multipartFormBody(const QByteArray &boundary, const QList<MultipartFilePart> &parts);
// A random boundary ("Boundary+" and 16 upper-case hexadecimal digits) found in none of the parts.
QByteArray makeMultipartBoundary(const QList<MultipartFilePart> &parts);

// A built upload: the request and its body, sent once when started. It goes as the service
// client sends a write: on a network manager of its own, made with the operation and dropped
// after the answer (so its connection carries nothing before or after it), and never sent twice:
// when the connection drops after the body went out, it fails with its outcome unknown. Progress
// and the outcome arrive as signals on the thread it lives on.
class FileUploadOperation final : public QObject
{
    Q_OBJECT

public:
    FileUploadOperation(const QNetworkRequest &request, const QByteArray &body, QObject *parent = nullptr);

    // The request as it is sent, with what a write asks of its connection.
    const QNetworkRequest &request() const { return m_request; }
    QNetworkAccessManager *client() const;
    const QByteArray &body() const { return m_body; }
    bool isStarted() const { return m_started; }

    // Sends the request; a second call does nothing.
    void start();

Q_SIGNALS:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    // succeeded for an answer with a 2xx status; reply is the answer's body either way.
    void finished(bool succeeded, const QByteArray &reply, const QString &error);

private:
    void done(QNetworkReply *reply);

    QPointer<QNetworkAccessManager> m_client;
    QNetworkRequest m_request;
    QByteArray m_body;
    bool m_started = false;
};

// Prepares the upload of the bundle's "home" picture as the form file "file" ("testImage",
// declared image/png, its bytes as the upload text routine encodes them) to "upload" on the
// upload host of the settings. Nothing in the application starts it.
class FileUpload final : public QObject
{
    Q_OBJECT

public:
    explicit FileUpload(QObject *parent = nullptr);
    ~FileUpload() override;

    // Builds the request and the operation with its client, without starting it. False, with
    // the reason in errorString(), when the picture cannot be read or encoded.
    bool upload();

    // The client of the operation last built, until it has answered.
    QNetworkAccessManager *uploadFileClient() const { return m_fileUploadOp ? m_fileUploadOp->client() : nullptr; }
    FileUploadOperation *fileUploadOp() const { return m_fileUploadOp; }
    float progress() const { return m_progress; }
    QString errorString() const { return m_errorString; }

    // A progress value as shown to the user: two decimals.
    static QString progressText(float progress);

Q_SIGNALS:
    // Bytes written over bytes expected while the operation runs, with its text for the screen.
    void progressChanged(float progress, const QString &text);

private:
    FileUploadOperation *m_fileUploadOp = nullptr;
    float m_progress = 0;
    QString m_errorString;
};
