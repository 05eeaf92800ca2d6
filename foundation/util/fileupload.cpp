/*
 * Builds multipart form uploads and sends each one once. multipartFormBody lays the parts out
 * between boundary lines, and makeMultipartBoundary picks a boundary that no part's bytes contain.
 * FileUpload::upload encodes the bundle picture, builds the request and a FileUploadOperation, and
 * relays the operation's progress. The operation's start sends the body through the service
 * engine's one-shot send, and done turns the reply into a finished signal. The reply and the
 * operation's network manager are both released after the answer.
 */
#include "foundation/util/fileupload.h"

#include "foundation/service/netserviceengine.h"
#include "foundation/util/logging.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/serviceaddress.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// Quotes in a form field or file name would end the quoted value early.
QByteArray quotedFormValue(const QString &value)
{
    // Backslashes are escaped before quotes, so the backslash put in front of a quote is not
    // doubled again; a raw CR or LF would end the header line, so line breaks are percent-encoded.
    QByteArray bytes = value.toUtf8();
    bytes.replace('\\', "\\\\");
    bytes.replace('"', "\\\"");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

QByteArray multipartFormBody(const QByteArray &boundary, const QList<MultipartFilePart> &parts)
{
    QByteArray body;
    for (const MultipartFilePart &part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedFormValue(part.name)
                + "; filename=" + quotedFormValue(part.fileName) + "\r\n";
        body += "Content-Type: " + part.mimeType.toLatin1() + "\r\n";
        body += "\r\n";
        body += part.data;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray makeMultipartBoundary(const QList<MultipartFilePart> &parts)
{
    // Draws again until no part contains the candidate, since a part holding the boundary would be
    // split at that point when the body is parsed.
    for (;;) {
        const quint64 random = QRandomGenerator::global()->generate64();
        // rightJustified pads to 16 digits: a random value of 0xABC gives
        // "Boundary+0000000000000ABC".
        const QByteArray boundary = "Boundary+" + QByteArray::number(random, 16).toUpper().rightJustified(16, '0');
        const bool clashes = std::any_of(parts.cbegin(), parts.cend(),
                                         [&](const MultipartFilePart &p) { return p.data.contains(boundary); });
        if (!clashes)
            return boundary;
    }
}

FileUploadOperation::FileUploadOperation(const QNetworkRequest &request, const QByteArray &body, QObject *parent)
    : QObject(parent), m_client(new QNetworkAccessManager(this)),
      m_request(NetServiceEngine::asWrite(request, body.size())), m_body(body)
{}

QNetworkAccessManager *FileUploadOperation::client() const
{
    return m_client;
}

void FileUploadOperation::start()
{
    if (m_started)
        return;
    m_started = true;
    QNetworkReply *reply = NetServiceEngine::sendOnce(m_client, m_request, QByteArrayLiteral("POST"), m_body);
    connect(reply, &QNetworkReply::uploadProgress, this, &FileUploadOperation::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
}

void FileUploadOperation::done(QNetworkReply *reply)
{
    // deleteLater keeps reply usable for the rest of this call; both objects are deleted once
    // control returns to the event loop.
    reply->deleteLater();
    // And its connection with it: nothing else ever rides on it.
    m_client->deleteLater();
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        Q_EMIT finished(true, answer, QString());
        return;
    }
    // An answer with a status says more than the error beside it (Qt fails a 307 or 308 for a body
    // it cannot send again, although it never would).
    QString error = reply->errorString();
    if (status > 0)
        error = QStringLiteral("HTTP %1: %2").arg(status).arg(error);
    else if (reply->error() == QNetworkReply::ContentReSendError)
        error = QStringLiteral("the connection closed before the answer; the upload was not sent again");
    Q_EMIT finished(false, answer, error);
}

FileUpload::FileUpload(QObject *parent) : QObject(parent) {}

FileUpload::~FileUpload() = default;

QString FileUpload::progressText(float progress)
{
    // The value is rounded to two decimals, so 0.3333 shows as "0.33" and 1 shows as "1.00".
    return QString::asprintf("%.2f", double(progress));
}

bool FileUpload::upload()
{
    m_errorString.clear();
    const QImage image(QStringLiteral(":/bundle/home@2x.png"));
    // image2Data is only called for a picture that loaded; an empty result from it counts as the
    // same failure.
    const QByteArray bytes = image.isNull() ? QByteArray() : OperatorCenter::shareInstance()->image2Data(image);
    if (bytes.isEmpty()) {
        m_errorString = QStringLiteral("the picture \"home\" cannot be read or encoded");
        qCWarning(lcUpload).noquote() << m_errorString;
        return false;
    }

    const QList<MultipartFilePart> parts = {
        {QStringLiteral("file"), QStringLiteral("testImage"), QStringLiteral("image/png"), bytes},
    };
    const QByteArray boundary = makeMultipartBoundary(parts);
    QNetworkRequest request(
        QUrl(addressUnder(Config::instance().value(QLatin1String(Config::UploadBase)), QStringLiteral("upload"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
    request.setTransferTimeout(Config::instance().networkTimeoutMs());

    // An operation from an earlier call is scheduled for deletion before the new one replaces it,
    // so repeated calls do not pile up children.
    if (m_fileUploadOp)
        m_fileUploadOp->deleteLater();
    m_progress = 0;
    m_fileUploadOp = new FileUploadOperation(request, multipartFormBody(boundary, parts), this);
    connect(m_fileUploadOp, &FileUploadOperation::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // The total can be unknown or zero early in a transfer, and skipping it avoids a division
        // by zero; 512 of 2048 bytes gives 0.25 and the text "0.25".
        if (total <= 0)
            return;
        m_progress = float(sent) / float(total);
        Q_EMIT progressChanged(m_progress, progressText(m_progress));
    });
    connect(m_fileUploadOp, &FileUploadOperation::finished, this,
            [](bool succeeded, const QByteArray &reply, const QString &error) {
                if (succeeded)
                    qCInfo(lcUpload).noquote() << "upload finish ---" + QString::fromUtf8(reply);
                else
                    qCWarning(lcUpload).noquote() << "error" << error;
            });
    return true;
}
