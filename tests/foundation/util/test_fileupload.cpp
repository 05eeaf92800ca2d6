/*
 * Tests FileUpload, which prepares a multipart form upload as a FileUploadOperation and sends it
 * only when that operation's start() is called, against a stub service. The pure helpers
 * multipartFormBody and makeMultipartBoundary are checked byte for byte first. The fixture then
 * points Config's upload base at the stub, runs one operation and compares the exact bytes the
 * stub recorded with a form rebuilt by hand from the boundary in the Content-Type header. Failure
 * cases use the stub's fault injection. The last test talks to the stub directly to show it
 * rejects malformed forms, which makes its acceptance of the real upload meaningful.
 */
#include "foundation/util/fileupload.h"

#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

// The header block of the upload's single part; it declares image/png even though the bytes sent
// are JPEG.
const QByteArray kPartHead = "Content-Disposition: form-data; name=\"file\"; filename=\"testImage\"\r\n"
                             "Content-Type: image/png\r\n\r\n";

// The outcome of one upload as a caller sees it.
struct UploadOutcome
{
    bool done = false;
    bool succeeded = false;
    QByteArray reply;
    QString error;
    QList<float> progress;
    QStringList progressTexts;
};

class FileUploadTest : public StubServiceTest
{
protected:
    void SetUp() override
    {
        StubServiceTest::SetUp();
        // The base SetUp runs first so the stub exists and has an address before that address
        // becomes the upload base.
        Config::instance().setOverride(QLatin1String(Config::UploadBase), stub().baseUrl().toString());
    }

    // Starts the prepared operation and waits for its end.
    static std::shared_ptr<UploadOutcome> run(FileUpload &upload)
    {
        // Held by shared pointer because the lambdas capture it and are tied to upload's lifetime
        // rather than this function's; the caller receives the same object.
        auto outcome = std::make_shared<UploadOutcome>();
        QObject::connect(&upload, &FileUpload::progressChanged, &upload,
                         [outcome](float progress, const QString &text) {
                             outcome->progress.append(progress);
                             outcome->progressTexts.append(text);
                         });
        // Connected before start() so the finished signal cannot be missed; using upload as the
        // context ends the connection when upload is destroyed.
        QObject::connect(upload.fileUploadOp(), &FileUploadOperation::finished, &upload,
                         [outcome](bool succeeded, const QByteArray &reply, const QString &error) {
                             outcome->done = true;
                             outcome->succeeded = succeeded;
                             outcome->reply = reply;
                             outcome->error = error;
                         });
        upload.fileUploadOp()->start();
        // Returns only once the finished handler has set done, so the caller can read succeeded,
        // reply and error directly.
        waitUntil([outcome] { return outcome->done; });
        return outcome;
    }
};

TEST(MultipartBody, FramesEachPartExactly)
{
    // The bytes contain CR LF and a NUL, hence the explicit length 8; without it QByteArray would
    // stop at the NUL.
    const MultipartFilePart png{QStringLiteral("file"), QStringLiteral("testImage"), QStringLiteral("image/png"),
                                QByteArray("\x89PNG\r\n\x00\x01", 8)};
    // Data that looks like framing must pass through untouched.
    const MultipartFilePart tricky{QStringLiteral("second"), QStringLiteral("b.bin"),
                                   QStringLiteral("application/octet-stream"), QByteArray("\r\n--B\r\n\r\n--", 12)};
    // The expected body shows the rule: quotes and backslashes in names are backslash-escaped, and
    // CR LF in a filename becomes %0D%0A, so no name can break its header line.
    const MultipartFilePart quoted{QStringLiteral("a\"b"), QStringLiteral("x\\y\r\n.jpg"), QStringLiteral("image/jpeg"),
                                   QByteArray("z")};
    // With no parts the body is only the closing delimiter; otherwise each part is --B, two header
    // lines, a blank line, the raw data and CR LF, with the data copied unescaped.
    const struct
    {
        const char *what;
        QList<MultipartFilePart> parts;
        QByteArray expected;
    } cases[] = {
        {"no parts", {}, "--B--\r\n"},
        {"one part",
         {png},
         "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"testImage\"\r\n"
         "Content-Type: image/png\r\n\r\n"
             + png.data + "\r\n--B--\r\n"},
        {"two parts",
         {png, tricky},
         "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"testImage\"\r\n"
         "Content-Type: image/png\r\n\r\n"
             + png.data
             + "\r\n"
               "--B\r\nContent-Disposition: form-data; name=\"second\"; filename=\"b.bin\"\r\n"
               "Content-Type: application/octet-stream\r\n\r\n"
             + tricky.data + "\r\n--B--\r\n"},
        {"quotes and line breaks in names",
         {quoted},
         "--B\r\nContent-Disposition: form-data; name=\"a\\\"b\"; filename=\"x\\\\y%0D%0A.jpg\"\r\n"
         "Content-Type: image/jpeg\r\n\r\nz\r\n--B--\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(multipartFormBody("B", c.parts), c.expected) << c.what;
}

TEST(MultipartBody, BoundaryIsRandomAndAbsentFromTheData)
{
    // Boundary+ followed by 16 upper-case hex digits, the same shape the upload test then requires
    // in the Content-Type header.
    static const QRegularExpression shape(QStringLiteral("^Boundary\\+[0-9A-F]{16}$"));
    const QByteArray first = makeMultipartBoundary({});
    const QByteArray second = makeMultipartBoundary({});
    EXPECT_TRUE(shape.match(QString::fromLatin1(first)).hasMatch()) << first.constData();
    EXPECT_NE(first, second);
    // progressText formats to two decimals: 0.5 gives 0.50, and 1/3 gives 0.33.
    EXPECT_EQ(FileUpload::progressText(0.5f), QStringLiteral("0.50"));
    EXPECT_EQ(FileUpload::progressText(1.0f / 3.0f), QStringLiteral("0.33"));
}

TEST_F(FileUploadTest, PreparesWithoutSendingAndSendsTheFormByteForByte)
{
    FileUpload upload;
    // upload() only prepares the operation: the checks below show it exists and is not started,
    // and that the stub has received nothing.
    ASSERT_TRUE(upload.upload()) << qPrintable(upload.errorString());
    ASSERT_NE(upload.fileUploadOp(), nullptr);
    ASSERT_NE(upload.uploadFileClient(), nullptr);
    EXPECT_FALSE(upload.fileUploadOp()->isStarted());
    EXPECT_EQ(upload.fileUploadOp()->request().url(), sharedStub().url(QStringLiteral("upload")));
    // Lets queued events run, so an empty request log means nothing was sent, not merely that
    // nothing has been sent yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sharedStub().requests(QStringLiteral("upload")).isEmpty());

    const std::shared_ptr<UploadOutcome> outcome = run(upload);
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->succeeded) << qPrintable(outcome->error);

    const QJsonArray sent = sharedStub().requests(QStringLiteral("upload"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject request = sent.first().toObject();
    EXPECT_EQ(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    // As a write: alone on its connection, which closes after the answer.
    EXPECT_EQ(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("connection")).toString(),
              QStringLiteral("close"));
    const QString contentType =
        request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString();
    // The boundary is random, so it is captured from the header actually sent and reused to build
    // the expected body.
    const QRegularExpressionMatch boundary =
        QRegularExpression(QStringLiteral("^multipart/form-data; boundary=(Boundary\\+[0-9A-F]{16})$"))
            .match(contentType);
    ASSERT_TRUE(boundary.hasMatch()) << qPrintable(contentType);

    // The picture's bytes are the upload encoding of the bundled "home" picture: JPEG, whatever
    // the part's declared type says.
    const QImage home(QStringLiteral(":/bundle/home@2x.png"));
    ASSERT_FALSE(home.isNull());
    // FF D8 FF is the JPEG start marker, and decoding back to the source size checks that the data
    // is a whole image.
    const QByteArray picture = OperatorCenter::shareInstance()->image2Data(home);
    ASSERT_TRUE(picture.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage::fromData(picture).size(), home.size());

    const QByteArray b = boundary.captured(1).toLatin1();
    const QByteArray expected = "--" + b + "\r\n" + kPartHead + picture + "\r\n--" + b + "--\r\n";
    // The stub's log carries the body as base64 text inside JSON; decoding it gives back the raw
    // bytes.
    const QByteArray body = QByteArray::fromBase64(request.value(QStringLiteral("body")).toString().toLatin1());
    // Sizes are compared first for a readable failure; the byte comparison sits inside
    // EXPECT_TRUE, which keeps the binary bodies out of the failure message.
    EXPECT_EQ(body.size(), expected.size());
    EXPECT_TRUE(body == expected);

    // The service saw one well-formed file part.
    const QJsonArray parts = QJsonDocument::fromJson(outcome->reply)
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("parts"))
                                 .toArray();
    ASSERT_EQ(parts.size(), 1);
    const QJsonObject part = parts.first().toObject();
    EXPECT_EQ(part.value(QStringLiteral("name")).toString(), QStringLiteral("file"));
    EXPECT_EQ(part.value(QStringLiteral("filename")).toString(), QStringLiteral("testImage"));
    EXPECT_EQ(part.value(QStringLiteral("contentType")).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(part.value(QStringLiteral("md5")).toString(), externalMd5(picture));

    ASSERT_FALSE(outcome->progress.isEmpty());
    // The last progress report is exactly 1.0 with text 1.00, and the object's own progress()
    // agrees.
    EXPECT_FLOAT_EQ(outcome->progress.last(), 1.0f);
    EXPECT_EQ(outcome->progressTexts.last(), QStringLiteral("1.00"));
    EXPECT_FLOAT_EQ(upload.progress(), 1.0f);

    // A started operation is not sent twice.
    upload.fileUploadOp()->start();
    // A fixed wait gives any second send time to reach the stub before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(sharedStub().requests(QStringLiteral("upload")).size(), 1);
}

TEST_F(FileUploadTest, ServiceFailuresEndTheOperationAsFailed)
{
    // Each fault is set on the stub's upload route; errorHas is the status expected in the error
    // text, left empty for the reset, which has no status.
    const struct
    {
        const char *what;
        QJsonObject fault;
        QString errorHas;
    } cases[] = {
        {"server error",
         {{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("boom")}},
         QStringLiteral("500")},
        {"not found", {{QStringLiteral("status"), 404}}, QStringLiteral("404")},
        {"connection reset", {{QStringLiteral("action"), QStringLiteral("reset")}}, QString()},
        {"sent to another address",
         {{QStringLiteral("status"), 307},
          {QStringLiteral("location"), sharedStub().url(QStringLiteral("__echo")).toString()}},
         QStringLiteral("307")},
    };
    for (const auto &c : cases) {
        // Resetting between cases clears the previous fault and request log, so the expected count
        // of one applies to this case alone.
        ASSERT_TRUE(sharedStub().reset());
        ASSERT_TRUE(sharedStub().setFault(QStringLiteral("upload"), c.fault)) << c.what;
        FileUpload upload;
        ASSERT_TRUE(upload.upload()) << c.what;
        const std::shared_ptr<UploadOutcome> outcome = run(upload);
        ASSERT_TRUE(outcome->done) << c.what;
        EXPECT_FALSE(outcome->succeeded) << c.what;
        EXPECT_FALSE(outcome->error.isEmpty()) << c.what;
        EXPECT_TRUE(outcome->error.contains(c.errorHas)) << c.what << ": " << qPrintable(outcome->error);
        // Sent once, even over a connection that dropped under it, and never on to another address.
        EXPECT_EQ(sharedStub().requests(QStringLiteral("upload")).size(), 1) << c.what;
        EXPECT_TRUE(sharedStub().requests(QStringLiteral("__echo")).isEmpty()) << c.what;
    }
}

TEST_F(FileUploadTest, TheServiceRefusesMalformedForms)
{
    const struct
    {
        const char *what;
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        {"no boundary", "multipart/form-data", "--X\r\n\r\nx\r\n--X--\r\n"},
        {"not multipart", "application/x-www-form-urlencoded", "a=1"},
        {"no closing delimiter", "multipart/form-data; boundary=X", "--X\r\nA: b\r\n\r\nx\r\n"},
        {"no header block", "multipart/form-data; boundary=X", "--X\r\nx\r\n--X--\r\n"},
        {"junk after closing", "multipart/form-data; boundary=X", "--X\r\nA: b\r\n\r\nx\r\n--X--junk"},
    };
    for (const auto &c : cases) {
        // rawRequest bypasses FileUpload and sends the given body and Content-Type straight to the
        // stub.
        const StubServer::RawReply reply =
            sharedStub().rawRequest("POST", QStringLiteral("upload"), c.body, c.contentType);
        EXPECT_EQ(reply.status, 400) << c.what;
    }
    // A minimal valid form with the same boundary gets 200, so the 400s above come from the
    // malformations and not from the route.
    const StubServer::RawReply good = sharedStub().rawRequest(
        "POST", QStringLiteral("upload"), "--X\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n--X--\r\n",
        "multipart/form-data; boundary=X");
    EXPECT_EQ(good.status, 200);
}

} // namespace
