/*
 * Keeps one overlay widget, made on first use and held through a QPointer, and routes every
 * StatusOverlay static call to it on the main thread, posting calls from other threads there
 * through dispatchMain. present sets the mode, text and close timer, sizes the box around the
 * wrapped text and centres it in the key window; close fades it out over 150 ms and then hides it.
 * Callbacks given to whenTextGone wait in a list until a success or error text stops showing: on
 * close, when the spinner is presented, or when the widget is destroyed.
 */
#include "foundation/screenkit/statusoverlay.h"

#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/util/fonts.h"
#include "platform/dispatch.h"

#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <utility>

namespace {

constexpr int kFadeMs = 150;
// The box is at least 100 square; text wraps at 200 wide inside 14 of padding, below a 32-point
// icon.
constexpr int kMinSide = 100;
constexpr int kMaxTextWidth = 200;
constexpr int kPanelPadding = 14;
constexpr int kIconSide = 32;

class StatusOverlayView final : public QWidget
{
public:
    StatusOverlayView()
    {
        setObjectName(QStringLiteral("statusOverlay"));
        setFont(systemFontOfSize(15));
        // The overlay is information only: touches go through to the screen under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        // The spinner moves one of 12 spoke positions every 80 ms, so a full turn takes 960 ms.
        m_spin.setInterval(80);
        QObject::connect(&m_spin, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
        m_closeTimer.setSingleShot(true);
        // Callers time their next steps against these delays; a coarse timer may fire 5% early.
        m_closeTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_closeTimer, &QTimer::timeout, this, [this] { close(); });
        // The fade drives m_opacity from 1 to 0 over kFadeMs, and paintEvent applies it to
        // everything it draws.
        m_fade.setDuration(kFadeMs);
        m_fade.setStartValue(1.0);
        m_fade.setEndValue(0.0);
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            update();
        });
        // The widget is hidden and the spinner stopped only when the fade completes, so a spinner
        // keeps turning while it fades.
        QObject::connect(&m_fade, &QVariantAnimation::finished, this, [this] {
            QWidget::hide();
            m_spin.stop();
        });
        hide();
    }

    // Callbacks still waiting run as the widget goes, each only if its context is still alive.
    ~StatusOverlayView() override { textGone(); }

    // A spinner counts as no text even with a status string, so whenTextGone waits only on success
    // and error texts.
    bool showsText() const { return m_showing && m_mode != StatusOverlay::Mode::Spinner; }

    void whenTextGone(const QObject *context, std::function<void()> fn)
    {
        // With nothing to wait for, fn runs at once and is not stored.
        if (!showsText()) {
            fn();
            return;
        }
        // The context is held through a QPointer, so textGone skips fn when the context was
        // destroyed in the meantime.
        m_whenTextGone.append({QPointer<const QObject>(context), std::move(fn)});
    }

    void present(StatusOverlay::Mode mode, const QString &text, double closeAfterSeconds)
    {
        // A fade under way is stopped and the opacity restored, so presenting during a close
        // brings the box back fully opaque.
        m_fade.stop();
        m_opacity = 1.0;
        m_mode = mode;
        m_text = text;
        m_showing = true;
        if (mode == StatusOverlay::Mode::Spinner)
            m_spin.start();
        else
            m_spin.stop();
        // A negative delay keeps the box until it is dismissed; otherwise the delay is rounded to
        // milliseconds, so 0.9 s starts a 900 ms timer and anything under half a millisecond
        // closes on the next timer event.
        if (closeAfterSeconds >= 0)
            m_closeTimer.start(qMax(0, qRound(closeAfterSeconds * 1000.0)));
        else
            m_closeTimer.stop();
        placeInWindow();
        update();
        // Switching to the spinner counts as the text going, so waiting callbacks run now;
        // presenting another text keeps them waiting for that one.
        if (mode == StatusOverlay::Mode::Spinner)
            textGone();
    }

    void close()
    {
        m_closeTimer.stop();
        // Closing an overlay that is not showing only stops the timer.
        if (!m_showing)
            return;
        m_showing = false;
        // A visible box fades and then hides itself; one that is not visible only stops its
        // spinner.
        if (isVisible())
            m_fade.start();
        else
            m_spin.stop();
        // Runs after m_showing is cleared, so a callback that asks whenTextGone again runs at
        // once.
        textGone();
    }

    bool showing() const { return m_showing; }
    StatusOverlay::Mode mode() const { return m_mode; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 10, 10);
        // A rounded black box at alpha 204 of 255, about 80% opaque.
        p.fillPath(box, QColor(0, 0, 0, 204));

        const bool hasText = !m_text.isEmpty();
        // With text the icon sits at the top, 18 below the edge (padding plus 4); without text it
        // is centred vertically.
        const QRectF icon(
            QPointF((width() - kIconSide) / 2.0, hasText ? kPanelPadding + 4 : (height() - kIconSide) / 2.0),
            QSizeF(kIconSide, kIconSide));
        QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        switch (m_mode) {
        case StatusOverlay::Mode::Spinner:
            ActivityIndicatorView::paintSpokes(p, icon, Qt::white, m_step);
            break;
        case StatusOverlay::Mode::Success: {
            p.setPen(pen);
            QPainterPath tick;
            tick.moveTo(icon.left() + 4, icon.center().y());
            tick.lineTo(icon.left() + 13, icon.bottom() - 6);
            tick.lineTo(icon.right() - 3, icon.top() + 6);
            p.drawPath(tick);
            break;
        }
        case StatusOverlay::Mode::Error:
            p.setPen(pen);
            p.drawLine(icon.topLeft() + QPointF(6, 6), icon.bottomRight() - QPointF(6, 6));
            p.drawLine(icon.topRight() + QPointF(-6, 6), icon.bottomLeft() + QPointF(6, -6));
            break;
        }
        if (hasText) {
            p.setPen(Qt::white);
            p.setFont(font());
            // The text area starts 8 below the icon and ends one padding above the bottom,
            // matching the height placeInWindow computed.
            const QRect textRect(kPanelPadding, qRound(icon.bottom()) + 8, width() - 2 * kPanelPadding,
                                 height() - qRound(icon.bottom()) - 8 - kPanelPadding);
            // Plain text: status texts often come from service replies.
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_text);
        }
    }

private:
    void textGone()
    {
        // The list is swapped out before any callback runs, so a callback that registers again or
        // presents anew does not alter the list being walked.
        const auto waiting = std::exchange(m_whenTextGone, {});
        for (const auto &[context, fn] : waiting) {
            if (context)
                fn();
        }
    }

    void placeInWindow()
    {
        // Example: a text wrapping to 180×40 gives 180+28 = 208 wide and 14+4+32+8+40+14 = 112
        // high; a short or empty text keeps 100×100.
        QSize size(kMinSide, kMinSide);
        if (!m_text.isEmpty()) {
            const QFontMetrics fm(font());
            const QRect text =
                fm.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
            size.setWidth(qMax(kMinSide, text.width() + 2 * kPanelPadding));
            size.setHeight(qMax(kMinSide, kPanelPadding + 4 + kIconSide + 8 + text.height() + kPanelPadding));
        }
        PhoneWindow *window = PhoneWindow::keyWindow();
        if (window) {
            // The widget is handed to the key window only when it is not already its child, so
            // repeated presents reuse the one overlay.
            if (parentWidget() != window)
                window->addOverlay(this, false);
            const QRect area = window->rect();
            // Centred in the window's rectangle on both axes.
            setGeometry(QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
        } else {
            // With no key window the box only takes its size and shows wherever it already is.
            resize(size);
        }
        // Raised so it stays above whatever the window has shown since.
        raise();
        QWidget::show();
    }

    StatusOverlay::Mode m_mode = StatusOverlay::Mode::Spinner;
    QString m_text;
    bool m_showing = false;
    int m_step = 0;
    qreal m_opacity = 1.0;
    QTimer m_spin;
    QTimer m_closeTimer;
    QVariantAnimation m_fade;
    QList<std::pair<QPointer<const QObject>, std::function<void()>>> m_whenTextGone;
};

// Empties when the widget is deleted, so the next overlay() call makes a fresh one.
QPointer<StatusOverlayView> g_view;

StatusOverlayView *overlay()
{
    if (!g_view)
        g_view = new StatusOverlayView;
    return g_view.data();
}

// The overlay lives on the main thread; callers elsewhere are served there.
template<typename Fn>
bool handedToMain(Fn fn)
{
    // On the main thread the caller carries on itself; elsewhere fn is posted and the caller
    // returns at once, with no result.
    if (isMainThread())
        return false;
    dispatchMain(std::move(fn));
    return true;
}

} // namespace

void StatusOverlay::show()
{
    showWithStatus(QString());
}

void StatusOverlay::showWithStatus(const QString &status)
{
    if (handedToMain([status] { showWithStatus(status); }))
        return;
    overlay()->present(Mode::Spinner, status, -1);
}

void StatusOverlay::showSuccessWithStatus(const QString &text, double seconds)
{
    if (handedToMain([text, seconds] { showSuccessWithStatus(text, seconds); }))
        return;
    overlay()->present(Mode::Success, text, seconds);
}

void StatusOverlay::showErrorWithStatus(const QString &text, double seconds)
{
    if (handedToMain([text, seconds] { showErrorWithStatus(text, seconds); }))
        return;
    overlay()->present(Mode::Error, text, seconds);
}

void StatusOverlay::dismissWithSuccess(const QString &text, double afterSeconds)
{
    if (handedToMain([text, afterSeconds] { dismissWithSuccess(text, afterSeconds); }))
        return;
    // Only a showing overlay is switched; otherwise nothing is created or shown.
    if (g_view && g_view->showing())
        g_view->present(Mode::Success, text, afterSeconds);
}

void StatusOverlay::dismissWithError(const QString &text, double afterSeconds)
{
    if (handedToMain([text, afterSeconds] { dismissWithError(text, afterSeconds); }))
        return;
    if (g_view && g_view->showing())
        g_view->present(Mode::Error, text, afterSeconds);
}

void StatusOverlay::dismiss()
{
    if (handedToMain([] { dismiss(); }))
        return;
    // Never creates the overlay just to close it.
    if (g_view)
        g_view->close();
}

void StatusOverlay::whenTextGone(const QObject *context, std::function<void()> fn)
{
    // The context is guarded across the hop to the main thread: if it is gone by then, fn is
    // dropped.
    const QPointer<const QObject> guard(context);
    if (handedToMain([guard, fn] {
            if (guard)
                whenTextGone(guard, fn);
        }))
        return;
    // Without an overlay no text can be showing, so fn runs at once.
    if (g_view)
        g_view->whenTextGone(context, std::move(fn));
    else
        fn();
}

bool StatusOverlay::isShowing()
{
    return g_view && g_view->showing();
}

StatusOverlay::Mode StatusOverlay::mode()
{
    // Before the overlay exists, these report Spinner and an empty status.
    return g_view ? g_view->mode() : Mode::Spinner;
}

QString StatusOverlay::status()
{
    return g_view ? g_view->text() : QString();
}

QWidget *StatusOverlay::view()
{
    // Unlike the queries above, this makes the widget when it does not exist yet.
    return overlay();
}
