#pragma once

#include "foundation/service/netserviceengine.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <utility>

// One write a screen sends (a withdrawal, a binding, a submission, a saved field ...), which the
// member starts with a tap. While its request runs the write is held: a tap then sends nothing.
// When the request fails in a way that may have reached the service (its answer lost, not
// necessarily the request), the write's outcome is unknown, and one more tap could do it twice:
// the write stays held, exactly as while the request ran, until the failure text the screen
// showed has gone and, for a write that reloads what it may have changed, that reload has
// answered; the member then sees what the service holds before sending again. An answer (a
// success or a refusal) releases the write, as does a failure where nothing was sent.
//
// A screen keeps one guard per write, returns at once from the tap where isHeld() (before it
// shows or changes anything), and sends through the guard: postPathForMember with the guard
// (account/memberrequest.h) for a request bound to the member, postPath below for one bound to
// the screen. The guard runs the reload itself; the screen's failure handler only shows its text.
class WriteGuard final : public QObject
{
    Q_OBJECT

public:
    // What the write reloads when its outcome is unknown: nothing, the member's home data
    // (UserInfo::getData) or the task progress (UserInfo::getTastData).
    enum class Reload { None, MemberHome, TaskProgress };

    explicit WriteGuard(Reload reload = Reload::None, QObject *parent = nullptr);
    ~WriteGuard() override;

    // The request runs, or its outcome is being settled (or the write is done for good, see
    // keepHeld): a tap sends nothing.
    bool isHeld() const { return m_state != State::Idle || m_done; }
    // The request runs (from the call until its answer has been handled).
    bool isRunning() const { return m_state == State::Running; }
    // How many writes in the application are running or settling an unknown outcome.
    static int heldCount();

    // As NetServiceEngine::postPath with a context, through the guard; false (and nothing sent)
    // while the write is held.
    bool postPath(const QObject *context, const QString &path, const QVariantMap &parameters, ReplyHandler success,
                  FailureHandler failure);

    // For a screen that leaves once the write is done: called from the success handler, it keeps
    // the write held for good, so no tap on the way out sends it again.
    void keepHeld() { m_keepHeld = true; }

    // Marks the write running and returns the handlers to send it with: each runs the screen's
    // handler, then releases or holds the write. For the calls above and in memberrequest.h.
    std::pair<ReplyHandler, FailureHandler> start(ReplyHandler success, FailureHandler failure);

private:
    enum class State { Idle, Running, Settling };

    void answered();
    void failed(const ServiceError &error);
    void reloaded();
    void settled();
    void setState(State state);

    const Reload m_reload;
    State m_state = State::Idle;
    bool m_textShowing = false;
    bool m_reloading = false;
    bool m_keepHeld = false;
    bool m_done = false;
};
