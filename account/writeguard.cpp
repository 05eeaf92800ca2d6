#include "account/writeguard.h"

#include "account/memberrequest.h"
#include "account/untoldoutcome.h"
#include "account/userinfo.h"
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <memory>

// The application's holds, one per write that is running or settling, keyed by the write.
class WriteHolds final
{
public:
    static WriteHolds &instance()
    {
        // Never destroyed: replies and reloads may still report while the process ends.
        static WriteHolds *holds = new WriteHolds;
        return *holds;
    }

    WriteGuard::State state(const QString &key) const
    {
        const auto it = m_holds.constFind(key);
        return it == m_holds.constEnd() ? WriteGuard::State::Idle : it->state;
    }
    int count() const { return int(m_holds.size()); }

    void start(const QString &key, WriteGuard::Reload reload)
    {
        m_holds.insert(key, {WriteGuard::State::Running, 0, reload, false});
        changed();
    }

    // The screen's success handler has run. A success changed what the service holds: the write
    // ends once the reload of what it changed has answered, so that every screen of it shows that
    // before it takes another tap. An answer with no readable envelope (an empty body, a list) is
    // an unknown outcome, settled as after a dropped connection. A refusal releases.
    void answered(const QString &key, const ServiceEnvelope &reply)
    {
        if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
            settle(key, true);
            return;
        }
        const auto it = m_holds.constFind(key);
        if (reply.isSuccess() && it != m_holds.constEnd() && it->reload != WriteGuard::Reload::None) {
            settle(key, false);
            return;
        }
        release(key);
    }

    // The screen's failure handler has run (and shown its text, for a failure that may have
    // reached the service). A status of the 4xx family refuses the request as a refusal in the
    // envelope does: the service answered without doing the write.
    void failed(const QString &key, const ServiceError &error)
    {
        const bool refused =
            error.kind == ServiceError::Kind::Status && error.statusCode >= 400 && error.statusCode < 500;
        if (!error.mayHaveReachedService || refused) {
            release(key);
            return;
        }
        settle(key, true);
    }

    // The request ended with neither of its handlers run (an answer the client swallows): the
    // service may have done the write, and no text shows. The spinner the screen put up for the
    // request has nothing more to wait for.
    void swallowed(const QString &key)
    {
        if (StatusOverlay::isShowing() && StatusOverlay::mode() == StatusOverlay::Mode::Spinner)
            StatusOverlay::dismiss();
        settle(key, false);
    }

    void tapped(const QString &key)
    {
        const auto it = m_holds.find(key);
        if (it != m_holds.end() && it->state == WriteGuard::State::Settling && it->waiting == 0 && it->reloadOwed)
            startReload(key, *it);
    }

    // Something of a screen the settling waits for besides the reload (a count of its own that
    // the write changed), until the returned token goes; nothing when the write is not settling.
    std::shared_ptr<void> waitFor(const QString &key)
    {
        const auto it = m_holds.find(key);
        if (it == m_holds.end() || it->state != WriteGuard::State::Settling)
            return {};
        ++it->waiting;
        // A token nobody tells: whenever it goes, the wait ends.
        return UntoldOutcome::make([this, key] { ended(key, false); });
    }

    void add(WriteGuard *guard) { m_guards.append(guard); }
    void remove(WriteGuard *guard) { m_guards.removeOne(guard); }

private:
    struct Hold
    {
        WriteGuard::State state;
        // What the settling waits for: the failure text while it shows, the reload while it runs.
        int waiting;
        WriteGuard::Reload reload;
        // The outcome is unknown until a reload has answered.
        bool reloadOwed;
    };

    WriteHolds() = default;

    // textShowing: the screen has shown a text for the outcome, which the settling waits for
    // (at once when it has gone already).
    void settle(const QString &key, bool textShowing)
    {
        const auto it = m_holds.find(key);
        if (it == m_holds.end())
            return;
        it->state = WriteGuard::State::Settling;
        it->reloadOwed = it->reload != WriteGuard::Reload::None;
        if (it->reloadOwed)
            startReload(key, *it);
        if (textShowing)
            ++it->waiting;
        changed();
        // Runs at once when the text has gone already, which may end the hold.
        if (textShowing)
            StatusOverlay::whenTextGone(&m_context, [this, key] { ended(key, false); });
        check(key);
    }

    // The reload happens whatever became of the screen: what the write may have changed is the
    // member's.
    void startReload(const QString &key, Hold &hold)
    {
        ++hold.waiting;
        const auto done = [this, key](bool answered) { ended(key, answered); };
        if (hold.reload == WriteGuard::Reload::MemberHome)
            UserInfo::shareInstance()->getData(done);
        else
            UserInfo::shareInstance()->getTastData(done);
    }

    // One thing the settling waited for has ended; answered: a reload that brought the service's
    // state.
    void ended(const QString &key, bool answered)
    {
        const auto it = m_holds.find(key);
        if (it == m_holds.end())
            return;
        --it->waiting;
        if (answered)
            it->reloadOwed = false;
        check(key);
    }

    void check(const QString &key)
    {
        const auto it = m_holds.constFind(key);
        if (it != m_holds.constEnd() && it->state == WriteGuard::State::Settling && it->waiting == 0 && !it->reloadOwed)
            release(key);
    }

    void release(const QString &key)
    {
        if (m_holds.remove(key))
            changed();
    }

    void changed()
    {
        // A guard may go while the others are told (its screen closed by a handler of the hold).
        const QList<WriteGuard *> guards = m_guards;
        for (WriteGuard *guard : guards) {
            if (m_guards.contains(guard))
                guard->holdsChanged();
        }
    }

    QHash<QString, Hold> m_holds;
    QList<WriteGuard *> m_guards;
    QObject m_context;
};

namespace {

// A spinner over a pale wash, as the control would look disabled while its request runs. It
// lies over the control as its sibling, so that it takes the control's taps even where the
// control is disabled.
class HeldCover final : public QWidget
{
public:
    HeldCover(WriteGuard *guard, QWidget *control)
        : QWidget(control->parentWidget()), m_guard(guard), m_control(control)
    {
        setObjectName(QStringLiteral("writeHeldCover"));
        m_spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
        hide();
    }

    void setHeld(bool held)
    {
        m_held = held;
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto *button = qobject_cast<const StateButton *>(m_control.data());
        const qreal radius = button ? button->cornerRadius() : 0;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, QColor(255, 255, 255, 150));
    }

    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_guard && rect().contains(event->position().toPoint()))
            m_guard->tapWhileHeld();
    }

private:
    void follow()
    {
        if (!m_held || !m_control || m_control->isHidden()) {
            m_spinner->stopAnimating();
            hide();
            return;
        }
        setGeometry(m_control->geometry());
        const QSize size = m_spinner->sizeHint();
        m_spinner->setGeometry(QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size));
        raise();
        show();
        m_spinner->startAnimating();
    }

    QPointer<WriteGuard> m_guard;
    QPointer<QWidget> m_control;
    bool m_held = false;
    ActivityIndicatorView *m_spinner = nullptr;
};

QString normalisedPath(const QString &path)
{
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    return path.mid(start);
}

} // namespace

WriteGuard::WriteGuard(const QString &path, Reload reload, const QString &target, QObject *parent)
    : QObject(parent), m_path(normalisedPath(path)), m_target(target), m_reload(reload)
{
    WriteHolds::instance().add(this);
    m_shownHeld = isHeld();
}

WriteGuard::~WriteGuard()
{
    WriteHolds::instance().remove(this);
}

void WriteGuard::setPath(const QString &path)
{
    m_path = normalisedPath(path);
    holdsChanged();
}

void WriteGuard::setTarget(const QString &target)
{
    m_target = target;
    holdsChanged();
}

QString WriteGuard::key() const
{
    // The member as the request is sent: nobody before a login.
    return m_path + QChar(0x1f) + UserInfo::shareInstance()->userId() + QChar(0x1f) + m_target;
}

WriteGuard::State WriteGuard::state() const
{
    return m_own == State::Done ? State::Done : WriteHolds::instance().state(key());
}

int WriteGuard::heldCount()
{
    return WriteHolds::instance().count();
}

bool WriteGuard::send(const QString &path, const QVariantMap &parameters, ReplyHandler success, FailureHandler failure)
{
    if (isHeld())
        return false;
    const QString write = key();
    WriteHolds::instance().start(write, m_reload);
    // Neither handler runs for an answer the client swallows: the hold settles it as unknown.
    auto outcome = UntoldOutcome::make([write] { WriteHolds::instance().swallowed(write); });
    ReplyHandler replied = [outcome, write, success = std::move(success)](const ServiceEnvelope &reply) {
        outcome->told();
        if (success)
            success(reply);
        WriteHolds::instance().answered(write, reply);
    };
    FailureHandler failed = [outcome, write, failure = std::move(failure)](const ServiceError &error) {
        outcome->told();
        if (failure)
            failure(error);
        WriteHolds::instance().failed(write, error);
    };
    MemberRequest::send(path, parameters, {std::move(replied), std::move(failed)});
    return true;
}

bool WriteGuard::postPath(const QObject *context, const QString &path, const QVariantMap &parameters,
                          ReplyHandler success, FailureHandler failure)
{
    const QPointer<const QObject> screen(context);
    ReplyHandler replied = [screen, success = std::move(success)](const ServiceEnvelope &reply) {
        if (screen && success)
            success(reply);
    };
    FailureHandler failed = [screen, failure = std::move(failure)](const ServiceError &error) {
        if (screen && failure)
            failure(error);
    };
    return send(path, parameters, std::move(replied), std::move(failed));
}

std::shared_ptr<void> WriteGuard::settleAlso()
{
    return m_own == State::Done ? nullptr : WriteHolds::instance().waitFor(key());
}

void WriteGuard::keepHeld()
{
    m_own = State::Done;
    holdsChanged();
}

void WriteGuard::showHeldOn(QWidget *control)
{
    if (!control || !control->parentWidget())
        return;
    if (m_cover)
        m_cover->deleteLater();
    auto *cover = new HeldCover(this, control);
    m_cover = cover;
    m_shownHeld = isHeld();
    cover->setHeld(m_shownHeld);
}

void WriteGuard::tapWhileHeld()
{
    if (!isHeld())
        return;
    WriteHolds::instance().tapped(key());
    // A text that shows already (the failure, or what the reload said) tells the member enough.
    if (!StatusOverlay::isShowing())
        StatusOverlay::showErrorWithStatus(heldText(), StatusOverlay::kDefaultDelay);
}

QString WriteGuard::heldText()
{
    return QStringLiteral("上一次的操作还在处理中，请稍候");
}

void WriteGuard::holdsChanged()
{
    const bool held = isHeld();
    if (held == m_shownHeld)
        return;
    m_shownHeld = held;
    if (auto *cover = static_cast<HeldCover *>(m_cover.data()))
        cover->setHeld(held);
    Q_EMIT heldChanged(held);
}
