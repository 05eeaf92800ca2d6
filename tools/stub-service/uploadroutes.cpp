/*
 * Answers "upload" with a description of each part of a multipart form. boundaryOf takes the
 * boundary from the Content-Type header, and splitForm cuts the body into header and data blocks.
 * Each part is then reported by its name, filename, content type, size and MD5. A missing boundary
 * or a malformed body gets status 400 with code 4000.
 */
#include "stubservice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// One part of the form: its header block, and its data after the blank line, with no trailing
// CRLF.
struct FormPart
{
    QByteArray headers;
    QByteArray data;
};

// Accepts a quoted or a bare boundary. boundary="a b" gives "a b"; boundary=xyz; charset=x gives
// "xyz". A type other than multipart/form-data gives an empty result, which the route refuses.
QByteArray boundaryOf(const QByteArray &contentType)
{
    static const QRegularExpression pattern(
        QStringLiteral("^multipart/form-data\\s*;.*\\bboundary=(\"([^\"]+)\"|([^;\\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    const QString quoted = match.captured(2);
    return (quoted.isEmpty() ? match.captured(3) : quoted).toLatin1();
}

// Splits a multipart body strictly: it must open with the delimiter, every part must have its
// header block, and the closing delimiter must end it. Nothing on any deviation.
std::optional<QList<FormPart>> splitForm(const QByteArray &body, const QByteArray &boundary)
{
    // With boundary "B", the body "--B\r\nH\r\n\r\nD\r\n--B--\r\n" starts at position 5 and yields
    // one part with headers "H" and data "D". Data that contains "\r\n--B" is cut short there.
    const QByteArray delimiter = "--" + boundary;
    const QByteArray separator = "\r\n" + delimiter;
    if (!body.startsWith(QByteArray(delimiter + "\r\n")))
        return std::nullopt;
    QList<FormPart> parts;
    qsizetype position = delimiter.size() + 2;
    for (;;) {
        const qsizetype next = body.indexOf(separator, position);
        if (next < 0)
            return std::nullopt;
        const QByteArray part = body.mid(position, next - position);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split < 0)
            return std::nullopt;
        parts.append({part.left(split), part.mid(split + 4)});
        position = next + 2 + delimiter.size();
        // The closing delimiter must be followed by exactly "--\r\n" at the very end; any text
        // after it refuses the body.
        if (body.mid(position) == "--\r\n")
            return parts;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
    }
}

QString headerParameter(const QByteArray &headers, const QString &name)
{
    // \b keeps "name" from matching inside "filename". A parameter that is absent gives an empty
    // string.
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return pattern.match(QString::fromUtf8(headers)).captured(1);
}

QString contentTypeOf(const QByteArray &headers)
{
    // Anchored to the start of a header line, so the text only counts when it begins a line.
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\r\\n)Content-Type:\\s*([^\\r\\n]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(QString::fromUtf8(headers)).captured(1);
}

} // namespace

// The picture upload: answers with what each part of the form held. The raw body is in the
// request log (Base64), so tests can compare it byte for byte.
TWK_STUB_ROUTES(registerUploadRoutes)
{
    service.route(
        QStringLiteral("upload"),
        [](StubService &, const StubRequest &request) {
            const QByteArray boundary = boundaryOf(request.header("content-type"));
            const auto parts = boundary.isEmpty() ? std::nullopt : splitForm(request.body, boundary);
            if (!parts) {
                StubResponse refused = StubResponse::envelope(QStringLiteral("4000"), QStringLiteral("表单格式错误"));
                // A malformed form is refused at the HTTP level as well, with status 400 alongside
                // the envelope code.
                refused.status = 400;
                return refused;
            }
            QJsonArray described;
            for (const FormPart &part : *parts) {
                described.append(QJsonObject{
                    {QStringLiteral("name"), headerParameter(part.headers, QStringLiteral("name"))},
                    {QStringLiteral("filename"), headerParameter(part.headers, QStringLiteral("filename"))},
                    {QStringLiteral("contentType"), contentTypeOf(part.headers)},
                    {QStringLiteral("size"), part.data.size()},
                    {QStringLiteral("md5"),
                     QString::fromLatin1(QCryptographicHash::hash(part.data, QCryptographicHash::Md5).toHex())},
                });
            }
            return StubResponse::envelope(QStringLiteral("0000"), QString(),
                                          QJsonObject{{QStringLiteral("parts"), described}});
        },
        false);
}
