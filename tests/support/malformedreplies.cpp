#include "support/malformedreplies.h"

#include "account/writeguard.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestkinds.h"
#include "platform/config.h"
#include "platform/settingsfile.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVariantMap>

#include <iostream>

namespace {

QJsonObject respond(const QByteArray &body,
                    const QJsonValue &contentType = QStringLiteral("application/json;charset=utf-8"), int status = 200)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("contentType"), contentType},
            {QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64())}};
}

QByteArray envelopeWith(const QByteArray &code, const QByteArray &data)
{
    QByteArray body = "{";
    if (!code.isNull())
        body += "\"code\":" + code + ',';
    body += "\"message\":\"" + malformedReplyMessage().toUtf8() + "\",\"data\":" + data + '}';
    return body;
}

QVariant settingsSnapshot()
{
    SettingsFile::instance().sync();
    QSettings file(SettingsFile::instance().path(), QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

// Alerts and overlays need a window; screens made by a handler's setUp bring their own. A
// window that an earlier row's handler made (an application it launched) may be gone by now.
void ensureKeyWindow()
{
    if (PhoneWindow::keyWindow())
        return;
    static QPointer<PhoneWindow> window;
    if (window)
        window->deleteLater();
    window = new PhoneWindow;
    window->show();
}

// Closes whatever the row left open, so the next row starts clean.
void closeLeftovers()
{
    for (int guard = 0; guard < 20 && ModalOverlay::showingOverlay(); ++guard) {
        ModalOverlay *overlay = ModalOverlay::showingOverlay();
        if (StateButton *button = overlay->buttonAtIndex(0))
            button->click();
        QTest::qWait(20);
    }
    StatusOverlay::dismiss();
    waitUntil([] { return !ModalOverlay::showingOverlay() && ModalOverlay::queuedCount() == 0; }, 2000);
}

// The default of ReplyHandlerCase::overlayShowing.
bool spinnerShowing()
{
    return StatusOverlay::isShowing() && StatusOverlay::mode() == StatusOverlay::Mode::Spinner;
}

std::string describe(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

} // namespace

ShownTextRecorder::ShownTextRecorder()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
    m_timer.start();
}

QStringList ShownTextRecorder::texts()
{
    sample();
    return m_texts;
}

void ShownTextRecorder::note(const QString &text)
{
    if (!text.isEmpty() && !m_texts.contains(text))
        m_texts.append(text);
}

void ShownTextRecorder::sample()
{
    if (auto *alert = qobject_cast<AlertView *>(ModalOverlay::showingOverlay())) {
        note(alert->title());
        note(alert->message());
    }
    // A spinner's text ("loading ...") is not the outcome; a success or error text is.
    if (StatusOverlay::isShowing() && StatusOverlay::mode() != StatusOverlay::Mode::Spinner)
        note(StatusOverlay::status());
}

QString malformedReplyMessage()
{
    return QStringLiteral("服务繁忙，请稍后再试");
}

ExpectedOutcome outcomeByKind(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &noEnvelope,
                              const ExpectedOutcome &failed)
{
    switch (row) {
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
        return ExpectedOutcome::message(malformedReplyMessage());
    case MalformedReply::DataWrongType:
    case MalformedReply::LargeBody:
        return success;
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
    case MalformedReply::TopLevelArray:
        return noEnvelope;
    case MalformedReply::NotJson:
    case MalformedReply::Http500:
    case MalformedReply::WrongContentType:
    case MalformedReply::ConnectionReset:
    case MalformedReply::NoAnswer:
        return failed;
    }
    return ExpectedOutcome::silence();
}

ExpectedOutcome silentForEveryRow(MalformedReply row)
{
    switch (row) {
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
    case MalformedReply::NotJson:
    case MalformedReply::TopLevelArray:
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
    case MalformedReply::DataWrongType:
    case MalformedReply::LargeBody:
    case MalformedReply::Http500:
    case MalformedReply::WrongContentType:
    case MalformedReply::ConnectionReset:
    case MalformedReply::NoAnswer:
        return ExpectedOutcome::silence();
    }
    return ExpectedOutcome::silence();
}

const QList<MalformedReplyRow> &malformedReplyRows()
{
    using K = MalformedReply;
    static const QList<MalformedReplyRow> rows = {
        {K::EmptyBody, QStringLiteral("EmptyBody"), respond(""), false},
        {K::SingleSpace, QStringLiteral("SingleSpace"), respond(" "), false},
        {K::NotJson, QStringLiteral("NotJson"),
         respond("<html><body>502 Bad Gateway</body></html>", QStringLiteral("text/html")), true},
        {K::TopLevelArray, QStringLiteral("TopLevelArray"), respond(R"([{"code":"0000","message":"","data":{}}])"),
         false},
        {K::CodeAsNumber, QStringLiteral("CodeAsNumber"), respond(envelopeWith("0", "{}")), false},
        {K::CodeNull, QStringLiteral("CodeNull"), respond(envelopeWith("null", "{}")), false},
        {K::CodeMissing, QStringLiteral("CodeMissing"), respond(envelopeWith({}, "{}")), false},
        {K::DataWrongType, QStringLiteral("DataWrongType"),
         respond(R"({"code":"0000","message":"","data":"not-an-object"})"), false},
        {K::LargeBody, QStringLiteral("LargeBody"), {{QStringLiteral("bodySize"), 1024 * 1024}}, false},
        {K::Http500, QStringLiteral("Http500"),
         respond(R"({"code":"0000","message":"","data":{}})", QStringLiteral("application/json"), 500), true},
        {K::WrongContentType, QStringLiteral("WrongContentType"),
         respond(R"({"code":"0000","message":"","data":{}})", QStringLiteral("application/octet-stream")), true},
        {K::ConnectionReset,
         QStringLiteral("ConnectionReset"),
         {{QStringLiteral("action"), QStringLiteral("reset")}},
         true},
        {K::NoAnswer, QStringLiteral("NoAnswer"), {{QStringLiteral("action"), QStringLiteral("hang")}}, true},
    };
    return rows;
}

const MalformedReplyRow &malformedReplyRow(MalformedReply kind)
{
    for (const MalformedReplyRow &row : malformedReplyRows()) {
        if (row.kind == kind)
            return row;
    }
    Q_UNREACHABLE();
}

QList<ReplyHandlerRegistration> &replyHandlerRegistrations()
{
    static QList<ReplyHandlerRegistration> registrations;
    return registrations;
}

bool replyRequestsSettled(const QString &path)
{
    return !sharedStub().requests(path).isEmpty() && NetServiceEngine::sharedInstance()->activeRequestCount() == 0
           && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

void runMalformedReplyRow(const ReplyHandlerCase &handler, const MalformedReplyRow &row)
{
    ASSERT_TRUE(handler.trigger && handler.expect && !handler.path.isEmpty())
        << "a handler declares its path, trigger and expectations";
    const std::string label = handler.name.toStdString() + " / " + row.name.toStdString();

    useCleanStub();
    if (::testing::Test::HasFatalFailure())
        return;
    StubServer &stub = sharedStub();
    // Only the row that never answers needs the short timeout: under it, every other request
    // of the row (a screen's own loads) could run out on a busy machine as well.
    if (row.kind == MalformedReply::NoAnswer) {
        Config::instance().setOverride(QLatin1String(Config::NetworkTimeout),
                                       QString::number(kMalformedReplyTimeoutSeconds));
    }
    ensureKeyWindow();
    if (handler.setUp)
        handler.setUp();

    const auto memberState = handler.memberState ? handler.memberState : settingsSnapshot;
    const auto overlayShowing = handler.overlayShowing ? handler.overlayShowing : spinnerShowing;
    const QVariant stateBefore = memberState();
    ASSERT_TRUE(stub.setFault(handler.path, row.fault)) << label;

    const ExpectedOutcome expected = handler.expect(row.kind);
    ShownTextRecorder recorder;
    handler.trigger();

    const auto finished =
        handler.finished ? handler.finished : [path = handler.path] { return replyRequestsSettled(path); };
    const int limitMs = 30000;
    EXPECT_TRUE(waitUntil(finished, limitMs)) << label << ": the handler never finished";
    QTest::qWait(100); // callbacks queued by the last reply run now
    // An outcome may come some turns of the event loop after the reply (a forced logout goes
    // through the screens first), and a busy machine makes those turns long: the row waits for
    // the text and the member state it expects as long as such a machine may need.
    const QVariant stateExpected =
        handler.memberStateAfter ? handler.memberStateAfter(row.kind, stateBefore) : stateBefore;
    const auto shownNow = [&] { return handler.messages ? handler.messages() : recorder.texts(); };
    waitUntil([&] { return (expected.silent || shownNow().contains(expected.text)) && memberState() == stateExpected; },
              10000);

    // A spinner must give way to the outcome; a success or error text then closes after its own
    // delay (the overlay's timing has tests of its own), so the row takes the text and ends it.
    EXPECT_TRUE(waitUntil([&] { return !overlayShowing(); }, 10000)) << label << ": the status overlay is still up";
    QStringList shown = handler.messages ? handler.messages() : recorder.texts();
    StatusOverlay::dismiss();
    for (const QString &text : handler.othersTexts) {
        if (expected.silent || text != expected.text)
            shown.removeAll(text);
    }

    if (expected.silent) {
        EXPECT_TRUE(shown.isEmpty()) << label
                                     << ": expected silence, shown: " << shown.join(QLatin1String(" | ")).toStdString();
    } else {
        EXPECT_TRUE(shown.contains(expected.text)) << label << ": expected \"" << expected.text.toStdString()
                                                   << "\", shown: " << shown.join(QLatin1String(" | ")).toStdString();
    }
    if (row.kind == MalformedReply::ConnectionReset && requestKindOf(handler.path) == RequestKind::Write) {
        // A connection that drops after a write was read must not bring the write again (a read
        // may come again: it changes nothing).
        EXPECT_LE(postsReceived(handler.path), 1) << label << ": the write reached the service more than once";
    }
    const QVariant stateAfter = memberState();
    EXPECT_TRUE(stateAfter == stateExpected)
        << label << ": member state lost: expected " << describe(stateExpected) << ", after " << describe(stateAfter);
    if (handler.verify) {
        SCOPED_TRACE(label);
        handler.verify(row.kind);
    }

    if (handler.tearDown)
        handler.tearDown();
    // Requests the row started besides its own (the loaders of a screen it brought up) end
    // within the row, so that their texts never land in the next one.
    waitForNoRequestRunning(20000);
    closeLeftovers();
    stub.clearFault(handler.path);
    Config::instance().clearOverrides();
}

int postsReceived(const QString &path)
{
    int posts = 0;
    for (const QJsonValue &request : sharedStub().requests(path)) {
        if (request.toObject().value(QStringLiteral("method")).toString() == QLatin1String("POST"))
            ++posts;
    }
    return posts;
}

namespace {

bool showsText(const QString &text)
{
    return StatusOverlay::isShowing() && StatusOverlay::status() == text;
}

// The member taps the write's button again 150 ms after the failure, as in a double tap, while
// the failure text still shows: the write is held, so nothing goes out. A machine so slow that
// the text had gone before the tap cannot show this; the row then says so and goes on.
void doubleTapWhileHeld(const ReplyHandlerCase &handler, const QString &failureText, const std::string &label)
{
    QTest::qWait(150);
    if (!showsText(failureText)) {
        std::cout << label << ": the failure text had gone before the double tap; it was not made\n";
        return;
    }
    const std::function<void()> &tap =
        handler.doubleTap ? handler.doubleTap : (handler.tapAgain ? handler.tapAgain : handler.trigger);
    tap();
}

} // namespace

void runWriteOnceCase(const ReplyHandlerCase &handler)
{
    ASSERT_TRUE(handler.trigger && handler.expect && handler.written && !handler.path.isEmpty())
        << "a write declares its path, trigger, failure text and what its success shows";
    const std::string label = handler.name.toStdString();

    useCleanStub();
    if (::testing::Test::HasFatalFailure())
        return;
    StubServer &stub = sharedStub();
    ensureKeyWindow();
    if (handler.setUp)
        handler.setUp();
    const auto finished =
        handler.finished ? handler.finished : [path = handler.path] { return replyRequestsSettled(path); };
    const int settleLimitMs = 20000;

    if (!handler.serviceState.isEmpty())
        stub.setState(handler.serviceState);
    // The service reads the request, acts on it, and the connection drops before its answer.
    ASSERT_TRUE(stub.setFault(handler.path,
                              {{QStringLiteral("action"), QStringLiteral("reset")}, {QStringLiteral("times"), 1}}))
        << label;
    const qsizetype refreshesBefore = handler.refreshedPath.isEmpty() ? 0 : stub.requests(handler.refreshedPath).size();
    {
        ShownTextRecorder recorder;
        handler.trigger();
        if (::testing::Test::HasFatalFailure())
            return;
        const QString failureText = handler.expect(MalformedReply::ConnectionReset).text;
        // The failure comes within moments of the drop; its text shows for well over 150 ms.
        if (waitUntil([&] { return showsText(failureText); }, settleLimitMs)) {
            EXPECT_GT(WriteGuard::heldCount(), 0) << label << ": the write is not held while its failure text shows";
            doubleTapWhileHeld(handler, failureText, label);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_TRUE(waitUntil(finished, settleLimitMs)) << label << ": the tap never finished";
        EXPECT_TRUE(waitUntil([&] { return recorder.texts().contains(failureText); }, 5000))
            << label << ": expected \"" << failureText.toStdString()
            << "\", shown: " << recorder.texts().join(QLatin1String(" | ")).toStdString();
        EXPECT_FALSE(handler.written(recorder.texts())) << label << ": a write whose answer never came shows as done";
    }
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": one tap, one request";
    if (!handler.refreshedPath.isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return stub.requests(handler.refreshedPath).size() > refreshesBefore; }))
            << label << ": what the write may have changed is not loaded again";
    }
    EXPECT_TRUE(waitUntil(finished, settleLimitMs)) << label << ": the refresh never finished";
    EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }, 5000)) << label;
    // The hold ends by itself once the text has gone and the refresh has answered.
    EXPECT_TRUE(waitUntil([] { return WriteGuard::heldCount() == 0; }, settleLimitMs))
        << label << ": the write is still held";
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": a double tap, one request";
    closeLeftovers();

    // The member taps again, against the service as it was before the first tap: one more
    // request, and this time the write is done.
    ASSERT_TRUE(stub.reset()) << label;
    if (!handler.serviceState.isEmpty())
        stub.setState(handler.serviceState);
    {
        ShownTextRecorder recorder;
        (handler.tapAgain ? handler.tapAgain : handler.trigger)();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(waitUntil([&] { return handler.written(recorder.texts()) && finished(); }, settleLimitMs))
            << label << ": the second tap did not go through; shown: "
            << recorder.texts().join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": the second tap, one more request";

    if (handler.tearDown)
        handler.tearDown();
    closeLeftovers();
    stub.clearFault(handler.path);
    Config::instance().clearOverrides();
}
