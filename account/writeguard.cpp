#include "account/writeguard.h"

#include "account/userinfo.h"
#include "foundation/screenkit/statusoverlay.h"

#include <QPointer>

namespace {

int g_heldWrites = 0;

void startReload(WriteGuard::Reload reload, std::function<void()> answered)
{
    switch (reload) {
    case WriteGuard::Reload::None:
        break;
    case WriteGuard::Reload::MemberHome:
        UserInfo::shareInstance()->getData(std::move(answered));
        break;
    case WriteGuard::Reload::TaskProgress:
        UserInfo::shareInstance()->getTastData(std::move(answered));
        break;
    }
}

} // namespace

WriteGuard::WriteGuard(Reload reload, QObject *parent) : QObject(parent), m_reload(reload) {}

WriteGuard::~WriteGuard()
{
    if (m_state != State::Idle)
        --g_heldWrites;
}

int WriteGuard::heldCount()
{
    return g_heldWrites;
}

bool WriteGuard::postPath(const QObject *context, const QString &path, const QVariantMap &parameters,
                          ReplyHandler success, FailureHandler failure)
{
    if (isHeld())
        return false;
    auto [replied, failedHandler] = start(std::move(success), std::move(failure));
    NetServiceEngine::sharedInstance()->postPath(context, path, parameters, std::move(replied),
                                                 std::move(failedHandler));
    return true;
}

std::pair<ReplyHandler, FailureHandler> WriteGuard::start(ReplyHandler success, FailureHandler failure)
{
    setState(State::Running);
    const QPointer<WriteGuard> self(this);
    ReplyHandler replied = [self, success = std::move(success)](const ServiceEnvelope &reply) {
        if (success)
            success(reply);
        if (self)
            self->answered();
    };
    FailureHandler failed = [self, reload = m_reload, failure = std::move(failure)](const ServiceError &error) {
        if (failure)
            failure(error);
        if (self)
            self->failed(error);
        // The reload happens whatever became of the screen: what the write may have changed is
        // the member's.
        if (error.mayHaveReachedService)
            startReload(reload, [self] {
                if (self)
                    self->reloaded();
            });
    };
    return {std::move(replied), std::move(failed)};
}

void WriteGuard::answered()
{
    m_done = m_keepHeld;
    setState(State::Idle);
}

void WriteGuard::failed(const ServiceError &error)
{
    if (!error.mayHaveReachedService) {
        setState(State::Idle);
        return;
    }
    setState(State::Settling);
    m_textShowing = true;
    m_reloading = m_reload != Reload::None;
    // The failure text the screen's handler has just shown.
    const QPointer<WriteGuard> self(this);
    StatusOverlay::whenTextGone(this, [self] {
        if (!self)
            return;
        self->m_textShowing = false;
        self->settled();
    });
}

void WriteGuard::reloaded()
{
    m_reloading = false;
    settled();
}

void WriteGuard::settled()
{
    if (m_state == State::Settling && !m_textShowing && !m_reloading)
        setState(State::Idle);
}

void WriteGuard::setState(State state)
{
    const bool counted = m_state != State::Idle;
    m_state = state;
    if (counted != (state != State::Idle))
        g_heldWrites += counted ? -1 : 1;
}
