#pragma once

#include "foundation/service/netserviceengine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class QWidget;

// One write the member starts with a tap (a withdrawal, a binding, a submission, a saved field
// ...), held for the whole application: while its request runs, and while an outcome that may
// have reached the service is being settled, the same write (the same path for the same member,
// and the same target where there is one, such as the order) sends nothing, from whichever screen
// and however often the member leaves and opens it again.
//
// A refusal releases the write, as does a failure where nothing was sent. A success of a write
// that reloads what it changes settles until that reload has answered. A failure that may have
// reached the service (the answer lost, not necessarily the request), an answer with no readable
// envelope, or an answer the client swallows, leaves the outcome unknown: the write settles until
// the text the screen showed has gone and, for a write that reloads what it may have changed,
// until that reload has answered. So every screen of the write, the one that sent it and any
// opened again meanwhile, shows what the service holds before it takes another tap (each
// follows the reload while the write settles). A reload that fails or whose answer is swallowed
// keeps the write settling; a tap on it then starts the reload again.
//
// A screen keeps one guard per write, a handle on the application's hold of it. The tap returns
// at once where isHeld() (before it shows or changes anything), the request goes out through the
// guard (postPathForMember with the guard, account/memberrequest.h, or postPath below), and
// showHeldOn binds the write's control, which then shows the write held and tells a tap why
// nothing happens. The guard runs the reload itself; the screen's failure handler only shows its
// text.
class WriteGuard final : public QObject
{
    Q_OBJECT

public:
    // What the write reloads when its outcome is unknown: nothing, the member's home data
    // (UserInfo::getData) or the task progress (UserInfo::getTastData).
    enum class Reload { None, MemberHome, TaskProgress };
    // Done: this screen's write went through and the screen is on its way out (keepHeld).
    enum class State { Idle, Running, Settling, Done };

    explicit WriteGuard(const QString &path, Reload reload = Reload::None, const QString &target = {},
                        QObject *parent = nullptr);
    ~WriteGuard() override;

    // Which write the guard holds: the path it posts to and, where the same path makes several
    // writes, the one this is (an order, a field). Set before the tap that sends it.
    void setPath(const QString &path);
    void setTarget(const QString &target);

    State state() const;
    // Running, settling or done: a tap sends nothing.
    bool isHeld() const { return state() != State::Idle; }
    // The request runs (from the call until its answer has been handled).
    bool isRunning() const { return state() == State::Running; }
    // How many writes in the application are running or settling an unknown outcome.
    static int heldCount();

    // The one send of a write: as NetServiceEngine::postPath, on a context that outlives every
    // screen, so the outcome always reaches the hold; false (and nothing sent) while the write is
    // held. The path must be the guard's.
    bool send(const QString &path, const QVariantMap &parameters, ReplyHandler success, FailureHandler failure);
    // The same with handlers of a screen (context), which run only while it lives.
    bool postPath(const QObject *context, const QString &path, const QVariantMap &parameters, ReplyHandler success,
                  FailureHandler failure);

    // While the write settles: keeps it settling, besides its reload, until the returned token
    // has gone (a screen's own reload of a figure the write changed, whose handlers hold the
    // token); nothing otherwise.
    std::shared_ptr<void> settleAlso();

    // For a screen that leaves once the write is done: called from the success handler, it keeps
    // this screen's write held for good, so no tap on the way out sends it again.
    void keepHeld();

    // While the write is held, a spinner over a pale wash lies on the control (which must have a
    // parent) and takes its taps, disabled or not: a tap there is tapWhileHeld().
    void showHeldOn(QWidget *control);
    // Says why a tap does nothing, and reloads an outcome left unknown by a reload that failed.
    void tapWhileHeld();

    // The text a tap on a held write shows.
    static QString heldText();

Q_SIGNALS:
    void heldChanged(bool held);

private:
    friend class WriteHolds;

    QString key() const;
    void holdsChanged();

    QString m_path;
    QString m_target;
    const Reload m_reload;
    // Idle, or Done once keepHeld() was called; the rest is the application's hold.
    State m_own = State::Idle;
    bool m_shownHeld = false;
    QPointer<QWidget> m_cover;
};
