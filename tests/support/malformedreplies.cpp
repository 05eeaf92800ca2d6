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

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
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

bool leavesOutcomeUnknown(MalformedReply kind)
{
    const bool noEnvelope = kind == MalformedReply::EmptyBody || kind == MalformedReply::SingleSpace
                            || kind == MalformedReply::TopLevelArray;
    return noEnvelope || malformedReplyRow(kind).failureCallback;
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
    EXPECT_TRUE(waitUntil([&] { return !overlayShowing(); })) << label << ": the status overlay is still up";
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
    // A hold outlives its screen: every outcome, known or not, is settled within the row, else
    // the next row's tap would find the write held.
    EXPECT_TRUE(waitForNoWriteHeld(20000)) << label << ": the write is still held";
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

namespace {

std::function<bool()> finishedHook(const ReplyHandlerCase &handler)
{
    return handler.finished ? handler.finished : [path = handler.path] { return replyRequestsSettled(path); };
}

const int kSettleLimitMs = 20000;

// A clean stub, the handler's screen, and what the service must hold for the write.
bool prepareWrite(const ReplyHandlerCase &handler)
{
    useCleanStub();
    if (::testing::Test::HasFatalFailure())
        return false;
    ensureKeyWindow();
    if (handler.setUp)
        handler.setUp();
    if (!handler.serviceState.isEmpty())
        sharedStub().setState(handler.serviceState);
    return !::testing::Test::HasFatalFailure();
}

// Against the service as it was before the first tap, the given tap sends the write once more,
// and this time it is done; then the handler's screens close.
void tapUntilWritten(const ReplyHandlerCase &handler, const std::function<void()> &tap, const std::string &label)
{
    closeLeftovers();
    StubServer &stub = sharedStub();
    ASSERT_TRUE(stub.reset()) << label;
    if (!handler.serviceState.isEmpty())
        stub.setState(handler.serviceState);
    {
        ShownTextRecorder recorder;
        tap();
        if (::testing::Test::HasFatalFailure())
            return;
        const auto finished = finishedHook(handler);
        EXPECT_TRUE(waitUntil([&] { return handler.written(recorder.texts()) && finished(); }, kSettleLimitMs))
            << label << ": the tap after the hold did not go through; shown: "
            << recorder.texts().join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": the tap after the hold, one more request";

    if (handler.tearDown)
        handler.tearDown();
    closeLeftovers();
    // The write that went through has settled too (its reload answered): the next case of the
    // same write would find it held otherwise.
    EXPECT_TRUE(waitForNoWriteHeld(kSettleLimitMs)) << label << ": the write is still held after it went through";
    stub.clearFault(handler.path);
    Config::instance().clearOverrides();
}

} // namespace

void runWriteOnceCase(const ReplyHandlerCase &handler)
{
    ASSERT_TRUE(handler.trigger && handler.expect && handler.written && !handler.path.isEmpty())
        << "a write declares its path, trigger, failure text and what its success shows";
    const std::string label = handler.name.toStdString();

    if (!prepareWrite(handler))
        return;
    StubServer &stub = sharedStub();
    const auto finished = finishedHook(handler);
    const int settleLimitMs = kSettleLimitMs;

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
        EXPECT_TRUE(waitUntil([&] { return recorder.texts().contains(failureText); }))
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
    EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); })) << label;
    // The hold ends by itself once the text has gone and the refresh has answered.
    EXPECT_TRUE(waitForNoWriteHeld(settleLimitMs)) << label << ": the write is still held";
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": a double tap, one request";

    // The member taps again, against the service as it was before the first tap: one more
    // request, and this time the write is done.
    tapUntilWritten(handler, handler.tapAgain ? handler.tapAgain : handler.trigger, label);
}

namespace {

// The hold's cover on a control of a screen that shows (WriteGuard::showHeldOn).
QWidget *visibleHeldCover()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (QWidget *cover : window->findChildren<QWidget *>(QStringLiteral("writeHeldCover"))) {
            if (cover->isVisible())
                return cover;
        }
    }
    return nullptr;
}

// On the screen opened again, while the write is held: the screen's own tap sends nothing, the
// control shows the hold, and a tap on it says why (or, for a control that cannot show it, the
// screen's tap does). The hold's text shows only where no other text does.
void tapOnHeldWrite(const ReplyHandlerCase &handler, const std::string &label)
{
    // Whatever the tap asked for is counted once the write is settled.
    StatusOverlay::dismiss();
    handler.trigger();
    if (::testing::Test::HasFatalFailure())
        return;
    if (!handler.controlShowsHold) {
        EXPECT_TRUE(showsText(WriteGuard::heldText())) << label << ": the tap does not say why nothing happens";
        return;
    }
    QWidget *cover = visibleHeldCover();
    ASSERT_TRUE(cover) << label << ": the write's control does not show the hold";
    StatusOverlay::dismiss();
    const int requestsBefore = NetServiceEngine::sharedInstance()->activeRequestCount();
    QTest::mouseClick(cover, Qt::LeftButton);
    EXPECT_TRUE(showsText(WriteGuard::heldText())) << label << ": a tap on the held control does not say why";
    EXPECT_EQ(NetServiceEngine::sharedInstance()->activeRequestCount(), requestsBefore)
        << label << ": a tap on the held control asked for a request";
}

// A tap that finds the write held after a reload that failed: it asks for the reload again.
void tapToReload(const ReplyHandlerCase &handler)
{
    StatusOverlay::dismiss();
    if (!handler.controlShowsHold) {
        handler.trigger();
        return;
    }
    if (QWidget *cover = visibleHeldCover())
        QTest::mouseClick(cover, Qt::LeftButton);
}

// A row stopped by a fatal failure may leave its request hung and its write held: both end here,
// so that the failure shows in this row and not as a held write in the next one.
void endStoppedRow(const ReplyHandlerCase &handler, const std::string &label)
{
    if (!::testing::Test::HasFatalFailure())
        return;
    StubServer &stub = sharedStub();
    stub.clearFault(handler.path);
    if (!handler.refreshedPath.isEmpty())
        stub.clearFault(handler.refreshedPath);
    stub.releaseHung();
    if (handler.tearDown)
        handler.tearDown();
    waitForNoRequestRunning(kSettleLimitMs);
    closeLeftovers();
    EXPECT_TRUE(waitForNoWriteHeld(kSettleLimitMs)) << label << ": the stopped row left the write held";
    Config::instance().clearOverrides();
}

void reopenScreen(const ReplyHandlerCase &handler)
{
    if (handler.reopen) {
        handler.reopen();
        return;
    }
    if (handler.tearDown)
        handler.tearDown();
    if (handler.setUp)
        handler.setUp();
}

} // namespace

void runHeldWriteCase(const ReplyHandlerCase &handler, HeldWrite held)
{
    ASSERT_TRUE(handler.trigger && handler.written && !handler.path.isEmpty()) << "a write declares its path";
    const std::string label = handler.name.toStdString();
    if ((held == HeldWrite::ReopenedWhileSettling || held == HeldWrite::ReloadSwallowed)
        && handler.refreshedPath.isEmpty())
        GTEST_SKIP() << "the write reloads nothing: it settles while its failure text shows";
    if (!prepareWrite(handler))
        return;
    const auto endIfStopped = qScopeGuard([&] { endStoppedRow(handler, label); });
    StubServer &stub = sharedStub();
    const QString reloadPath = handler.refreshedPath;
    const auto reloads = [&] { return reloadPath.isEmpty() ? 0 : int(stub.requests(reloadPath).size()); };
    const auto writeHeld = [] { return WriteGuard::heldCount() > 0; };

    switch (held) {
    case HeldWrite::ReopenedWhileRunning:
        ASSERT_TRUE(stub.setFault(handler.path, {{"action", "hang"}, {"times", 1}}));
        break;
    case HeldWrite::ReopenedWhileSettling:
        ASSERT_TRUE(stub.setFault(handler.path, {{"action", "reset"}, {"times", 1}}));
        ASSERT_TRUE(stub.setFault(reloadPath, {{"action", "hang"}, {"times", 1}}));
        break;
    case HeldWrite::ReopenedAcrossSuccess:
        // The service does the write at once; its answer comes once the screen is open again.
        ASSERT_TRUE(stub.setFault(handler.path, {{"action", "hold"}, {"times", 1}}));
        break;
    case HeldWrite::SwallowedAnswer:
        ASSERT_TRUE(stub.setFault(handler.path, {{"body", R"({"result":"1000"})"}, {"times", 1}}));
        break;
    case HeldWrite::NoEnvelope:
        ASSERT_TRUE(stub.setFault(handler.path, {{"body", ""}, {"times", 1}}));
        break;
    case HeldWrite::ReloadSwallowed:
        ASSERT_TRUE(stub.setFault(handler.path, {{"body", R"({"result":"1000"})"}, {"times", 1}}));
        ASSERT_TRUE(stub.setFault(reloadPath, {{"body", R"({"result":"1000"})"}, {"times", 1}}));
        break;
    }
    const int reloadsBefore = reloads();
    handler.trigger();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return postsReceived(handler.path) == 1; }, kSettleLimitMs))
        << label << ": the write never reached the service";

    switch (held) {
    case HeldWrite::ReopenedWhileRunning:
    case HeldWrite::ReopenedAcrossSuccess:
        ASSERT_TRUE(writeHeld()) << label << ": the write is not held while its request runs";
        reopenScreen(handler);
        tapOnHeldWrite(handler, label);
        if (::testing::Test::HasFatalFailure())
            return;
        if (held == HeldWrite::ReopenedWhileRunning) {
            // The connection drops: the outcome is unknown, and settled as after any such failure.
            ASSERT_TRUE(stub.releaseHung());
        } else {
            // The success comes now, while the member is on the screen opened again.
            ASSERT_TRUE(writeHeld()) << label << ": the write was released before its answer came";
            ASSERT_TRUE(stub.answerHeld());
        }
        break;
    case HeldWrite::ReopenedWhileSettling: {
        ASSERT_TRUE(waitUntil([&] { return reloads() > reloadsBefore; }, kSettleLimitMs))
            << label << ": the unknown outcome is not loaded again";
        ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }, kSettleLimitMs)) << label;
        EXPECT_TRUE(writeHeld()) << label << ": the write is released while its reload runs";
        reopenScreen(handler);
        tapOnHeldWrite(handler, label);
        if (::testing::Test::HasFatalFailure())
            return;
        // The reload fails: nothing is known yet, so the write stays held. The reload is a read,
        // which the client sends once more when its connection drops: that one is refused.
        ASSERT_TRUE(stub.setFault(reloadPath, {{"status", 500}, {"times", 1}}));
        ASSERT_TRUE(stub.releaseHung());
        ASSERT_TRUE(waitForNoRequestRunning(kSettleLimitMs)) << label;
        ASSERT_TRUE(stub.clearFault(reloadPath));
        QTest::qWait(50); // what the failed reload queued runs now
        EXPECT_TRUE(writeHeld()) << label << ": a reload that failed released the write";
        const int reloadsAfterFailure = reloads();
        EXPECT_LE(reloadsAfterFailure, reloadsBefore + 2) << label << ": one reload while it ran";
        // A tap on it now reloads, and the answer releases the write.
        tapToReload(handler);
        EXPECT_TRUE(waitUntil([&] { return reloads() > reloadsAfterFailure; }, kSettleLimitMs))
            << label << ": a tap after a failed reload does not reload";
        break;
    }
    case HeldWrite::SwallowedAnswer:
    case HeldWrite::NoEnvelope:
        break;
    case HeldWrite::ReloadSwallowed: {
        // The reload's answer is swallowed too: nothing is known yet, so the write stays held.
        ASSERT_TRUE(waitUntil([&] { return reloads() > reloadsBefore; }, kSettleLimitMs))
            << label << ": the unknown outcome is not loaded again";
        ASSERT_TRUE(waitForNoRequestRunning(kSettleLimitMs)) << label;
        ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }, kSettleLimitMs)) << label;
        QTest::qWait(50); // what the swallowed reload queued runs now
        EXPECT_TRUE(writeHeld()) << label << ": a reload whose answer was swallowed released the write";
        const int reloadsAfterSwallowed = reloads();
        // A tap on it now reloads, and the answer releases the write.
        tapToReload(handler);
        EXPECT_TRUE(waitUntil([&] { return reloads() > reloadsAfterSwallowed; }, kSettleLimitMs))
            << label << ": a tap after a swallowed reload does not reload";
        break;
    }
    }

    // The screen shows what the reload brought by the time the write lets a tap through.
    bool shownAtRelease = true;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (WriteGuard::heldCount() != 0)
                return false;
            shownAtRelease = !handler.showsTaken || handler.showsTaken();
            return true;
        },
        kSettleLimitMs))
        << label << ": the write is still held";
    EXPECT_TRUE(shownAtRelease) << label << ": the write was released before its screen showed it taken";
    if (!reloadPath.isEmpty()) {
        EXPECT_GT(reloads(), reloadsBefore) << label << ": released without a reload";
    }
    EXPECT_TRUE(waitForNoRequestRunning(kSettleLimitMs)) << label;
    EXPECT_EQ(postsReceived(handler.path), 1) << label << ": taps while the write was held sent it again";
    EXPECT_FALSE(visibleHeldCover()) << label << ": the control still shows the hold";

    // The screen the member is on now sends the write once more.
    tapUntilWritten(handler, handler.tapAgain ? handler.tapAgain : handler.trigger, label);
}
