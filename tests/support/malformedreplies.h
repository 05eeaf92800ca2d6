#pragma once

// The malformed-reply table: every reply handler of the system is run against the stub service
// through each row (a reply the service should never send, or a network that fails), and each
// row checks that nothing crashes, the handler shows its own message or stays silent as its
// test declares, no member state is lost, and no spinner is left up afterwards.
//
// Registering a handler (one .cpp file per area in tests/reliability/, which builds them all
// into one program):
//
//     TWK_REPLY_HANDLER(LoginButton)
//     {
//         ReplyHandlerCase handler;
//         handler.path = QStringLiteral("user/login");          // the stub route it calls
//         handler.setUp = [] { ... build the screen, fill the form ... };
//         handler.trigger = [] { ... click the button ... };
//         handler.expect = [](MalformedReply row) {            // a switch over every row, so
//             switch (row) { ... }                              // a new row is a compile warning
//         };
//         handler.memberState = [] { ... the member fields the handler must not lose ... };
//         return handler;
//     }
//
// Rows are named tests "<handler>/<row>" of MalformedReplies.Table in test_reliability.
// Every hook but path, trigger and expect has a default (see ReplyHandlerCase).

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

enum class MalformedReply {
    EmptyBody,
    SingleSpace,
    NotJson,
    TopLevelArray,
    CodeAsNumber,
    CodeNull,
    CodeMissing,
    DataWrongType,
    LargeBody,
    Http500,
    WrongContentType,
    ConnectionReset,
    NoAnswer,
};

struct MalformedReplyRow
{
    MalformedReply kind;
    QString name;
    QJsonObject fault; // as StubServer::setFault takes it
    // True when the client hands the row to the failure callback; otherwise the success
    // callback gets whatever the body decoded to (nothing, an array, an object).
    bool failureCallback = false;
};

const QList<MalformedReplyRow> &malformedReplyRows();
const MalformedReplyRow &malformedReplyRow(MalformedReply kind);

// True for a row that leaves a write's outcome unknown to the client, which then loads again
// what the write may have changed: a request that failed after it may have reached the service,
// or an answer with no readable envelope (nothing, a list). The stub has stored the write.
bool leavesOutcomeUnknown(MalformedReply kind);

// The `message` the rows with a text envelope carry ("code" a number, null or missing), so a
// handler that shows the reply's message can say so.
QString malformedReplyMessage();
// The network timeout (seconds) the table sets while the NoAnswer row runs, so it ends quickly.
constexpr double kMalformedReplyTimeoutSeconds = 1.0;

// What a handler shows for a row: a given text (in an alert, the status overlay, a label its
// messages hook reads) or nothing at all.
struct ExpectedOutcome
{
    bool silent = true;
    QString text;

    static ExpectedOutcome silence() { return {}; }
    static ExpectedOutcome message(const QString &text) { return {false, text}; }
};

// For a handler that shows nothing whatever comes back (one that runs from a timer, say).
ExpectedOutcome silentForEveryRow(MalformedReply row);

// What most handlers show, by the kind of row: the row's message where it carries one (a code
// that is no text), success for a "0000" whose data the handler cannot use, noEnvelope for a
// reply that is no envelope (nothing, a list) and failed for a request that failed.
ExpectedOutcome outcomeByKind(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &noEnvelope,
                              const ExpectedOutcome &failed);

struct ReplyHandlerCase
{
    QString name; // filled from the registration
    // The stub route the handler's request goes to; the row's fault is set on it.
    QString path;
    // Before each row, after the stub has been reset and the client pointed at it.
    std::function<void()> setUp;
    // Makes the handler send its request, as a user would.
    std::function<void()> trigger;
    // What the handler must show for each row.
    std::function<ExpectedOutcome(MalformedReply)> expect;
    // True once the handler has reacted. Default: the request reached the stub, the client has
    // no request running and queued work has run.
    std::function<bool()> finished;
    // Texts the handler has shown so far in this row. Default: every alert title and message
    // and every success or error text of the status overlay seen while the row ran (a
    // spinner's text is not an outcome).
    std::function<QStringList()> messages;
    // The member state the handler must not lose, compared before and after the row.
    // Default: every value in the settings file.
    std::function<QVariant()> memberState;
    // The member state the row must leave, given the state before it, where the handler's
    // screen specifies a change (a success taken as it is, a forced logout, a login made by the
    // trigger itself). Default: the state before, unchanged.
    std::function<QVariant(MalformedReply, const QVariant &before)> memberStateAfter;
    // True while an overlay is up that would not end by itself: the row fails when one is still
    // up after the handler has finished. Default: the status overlay's spinner (a success or
    // error text closes after its delay; the row ends it once it has taken the text).
    std::function<bool()> overlayShowing;
    // Texts that requests other than the handler's own may show while the row runs (the loaders
    // and refresh timers that a login starts, with the row's short network timeout): they are
    // not the handler's outcome, so they are left out of what it showed, unless the row expects
    // the same text.
    QStringList othersTexts;
    // Further checks of the row's outcome with gtest expectations (the notifications posted,
    // the screen left showing), after the messages and the member state are checked.
    std::function<void(MalformedReply)> verify;
    // After each row (alerts still open are closed and the overlay dismissed by the table).
    std::function<void()> tearDown;

    // For a request that changes the service's state (a write), what the write-once table
    // needs; a handler whose request only reads leaves them unset.
    // True once the handler shows that the service took the write, given the texts shown since
    // the tap.
    std::function<bool(const QStringList &shown)> written;
    // Sends the write again from the screen the trigger left, as the member taps a second time.
    // Default: trigger.
    std::function<void()> tapAgain;
    // Taps the write's button a second time right after a failure (a double tap), on the screen
    // as the failure left it. Default: tapAgain, else trigger.
    std::function<void()> doubleTap;
    // The path of the member state's load that the screen starts when the write's outcome is
    // unknown (it may have taken effect); empty for a screen that refreshes nothing.
    QString refreshedPath;
    // What the stub must hold for the write to succeed (merged into its state before each tap).
    QJsonObject serviceState;
    // Leaves the write's screen and opens it again, as it is before the trigger's tap (the
    // trigger then taps on the new screen). Default: tearDown, then setUp.
    std::function<void()> reopen;
    // False for a write whose control cannot wear the hold's look (a link of a web page, a
    // row's delete): its screen's own tap then tells why nothing happens.
    bool controlShowsHold = true;
    // True when the write's screen the member is on (the one the trigger tapped, or the one
    // opened again) shows the write as the service took it, from what the reload brought: the
    // balance and the month's count, the binding gone on with, the account or the order gone.
    // Unset for a write whose screen shows nothing of it.
    std::function<bool()> showsTaken;
};

// What the default messages hook collects: every alert title and message and every success or
// error text of the status overlay seen from its creation on (a spinner's text is not an
// outcome), sampled every few milliseconds so that a text shown for a moment counts. A handler
// with a messages hook of its own may keep one to add or leave out texts.
class ShownTextRecorder
{
public:
    ShownTextRecorder();
    QStringList texts();

private:
    void note(const QString &text);
    void sample();

    QTimer m_timer;
    QStringList m_texts;
};

using ReplyHandlerFactory = ReplyHandlerCase (*)();

struct ReplyHandlerRegistration
{
    QString name;
    ReplyHandlerFactory factory;
    // A request that changes the service's state: the write-once table runs it too.
    bool write = false;
};

QList<ReplyHandlerRegistration> &replyHandlerRegistrations();

struct ReplyHandlerRegistrar
{
    ReplyHandlerRegistrar(const char *name, ReplyHandlerFactory factory, bool write = false)
    {
        replyHandlerRegistrations().append({QString::fromLatin1(name), factory, write});
    }
};

// The factory runs when the row runs (QApplication exists then), once per row.
#define TWK_REPLY_HANDLER(name) \
    static ReplyHandlerCase name(); \
    static const ReplyHandlerRegistrar name##Registrar(#name, name); \
    static ReplyHandlerCase name()

// A handler whose request changes the service's state (a binding, a withdrawal, a submission, a
// password ...): it runs through the malformed-reply table and the write-once table, and fills
// the write hooks of ReplyHandlerCase.
#define TWK_WRITE_HANDLER(name) \
    static ReplyHandlerCase name(); \
    static const ReplyHandlerRegistrar name##Registrar(#name, name, true); \
    static ReplyHandlerCase name()

// True once the route has been asked, the client has no request running and queued work has
// run: the default of ReplyHandlerCase::finished.
bool replyRequestsSettled(const QString &path);

// Runs one handler through one row with gtest expectations (a failed check fails the test).
void runMalformedReplyRow(const ReplyHandlerCase &handler, const MalformedReplyRow &row);

// The POST requests the stub has recorded for the path (what reached the service).
int postsReceived(const QString &path);

// Runs a write's handler through a connection that drops after the service has read the
// request: the write reaches the service once, the screen shows its failure text and refreshes
// what the write may have changed, and a double tap 150 ms after the drop sends nothing while
// the write is held; once the hold has ended, a tap sends it once more and succeeds.
void runWriteOnceCase(const ReplyHandlerCase &handler);

// How a held write meets the member again, for runHeldWriteCase. In every case the service has
// stored the write.
enum class HeldWrite {
    // Leave the screen while the request runs (the stub holds it), open it again, tap; the
    // connection then drops.
    ReopenedWhileRunning,
    // Leave the screen while the request runs (the stub delays its answer), open it again, tap;
    // the answer is a success.
    ReopenedAcrossSuccess,
    // The connection drops after the service read the request and the reload hangs: leave the
    // screen, open it again, tap; the reload then fails, a tap reloads again.
    ReopenedWhileSettling,
    // The service answers `result` "1000", which the client passes to no handler.
    SwallowedAnswer,
    // The service answers with an empty 200, no envelope to read.
    NoEnvelope,
    // The service answers `result` "1000", and the reload too: a tap reloads again.
    ReloadSwallowed,
};

// Runs a write into the held state given: taps send nothing while the write is held, its
// control shows the hold and a tap on it says why, and the write is released only once its
// outcome is settled (a reload that answered, for a write that reloads), the screen the member
// is on showing it as taken (showsTaken) by then; then a tap sends it once more and succeeds.
void runHeldWriteCase(const ReplyHandlerCase &handler, HeldWrite held);
