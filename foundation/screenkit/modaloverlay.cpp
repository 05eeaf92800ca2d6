/*
 * Shows modal overlays one at a time from a process-wide queue of QPointers. showWithCompletion
 * enqueues an overlay and presents it only when the queue was empty. finish hides and schedules
 * deletion of the shown overlay, calls its completion with the chosen index, and presents the
 * next. A shown overlay dims the window, takes focus, and installs an application-wide event
 * filter that consumes key and input-method events for other widgets, routing key presses to its
 * own keyPressEvent. present sizes the content through layoutPanel, and makePanel, makeButton and
 * addHairline build the rounded panel, buttons and separators.
 */
#include "foundation/screenkit/modaloverlay.h"

#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
QList<QPointer<ModalOverlay>> &queue()
{
    // A function-local static, created on first use. Deleted overlays become null QPointers that
    // pruneQueue drops.
    static QList<QPointer<ModalOverlay>> overlays;
    return overlays;
}

class RoundedPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        // The mask cuts the widget to the rounded shape so nothing shows outside the corners.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(248, 248, 248));
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }

private:
    static constexpr qreal kRadius = 8;
};

void pruneQueue()
{
    queue().removeIf([](const QPointer<ModalOverlay> &o) { return o.isNull(); });
}
} // namespace

ModalOverlay::ModalOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

ModalOverlay::~ModalOverlay()
{
    // QPointers to this are still set inside this destructor, so removeAll is needed as well as
    // pruning. An overlay destroyed while showing removes its filter and presents the next, so the
    // queue does not stall.
    const bool wasShowing = m_showing;
    if (wasShowing)
        qApp->removeEventFilter(this);
    queue().removeAll(QPointer<ModalOverlay>(this));
    pruneQueue();
    if (wasShowing)
        showNext();
}

void ModalOverlay::showWithCompletion(Completion completion)
{
    // A second call is ignored, keeping the first completion and a single queue entry.
    if (m_queued)
        return;
    m_queued = true;
    m_completion = std::move(completion);
    pruneQueue();
    queue().append(this);
    // Only the first in line presents; later ones wait for showNext.
    if (queue().size() == 1)
        present();
}

StateButton *ModalOverlay::buttonAtIndex(int index) const
{
    return m_buttons.value(index);
}

ModalOverlay *ModalOverlay::showingOverlay()
{
    pruneQueue();
    if (queue().isEmpty())
        return nullptr;
    ModalOverlay *front = queue().constFirst();
    // A front entry that is queued but not yet presented counts as nothing showing.
    return front->m_showing ? front : nullptr;
}

int ModalOverlay::queuedCount()
{
    pruneQueue();
    // Example: three queued with the front showing gives 2; if the front has not been presented,
    // all 3.
    return int(qMax<qsizetype>(0, queue().size() - (showingOverlay() ? 1 : 0)));
}

StateButton *ModalOverlay::makeButton(int index, QWidget *parent)
{
    auto *button = new StateButton(m_buttonTitles.value(index), parent);
    button->setObjectName(QStringLiteral("modalButton%1").arg(index));
    button->setTag(index);
    button->setTitleColor(QColor(0, 122, 255));
    button->setTitleFont(systemFontOfSize(17));
    button->setBackgroundColor(QColor(0, 0, 0, 20), StateButton::State::Highlighted);
    connect(button, &QAbstractButton::clicked, this, [this, index] { finish(index); });
    // Buttons can be made in any index order. Gaps stay null, and buttonAtIndex also returns null
    // past the end.
    if (m_buttons.size() <= index)
        m_buttons.resize(index + 1);
    m_buttons[index] = button;
    return button;
}

QWidget *ModalOverlay::makePanel(QWidget *parent)
{
    return new RoundedPanel(parent);
}

void ModalOverlay::addHairline(QWidget *parent, const QRect &geometry)
{
    auto *line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor(200, 200, 204));
    line->setPalette(p);
    line->setGeometry(geometry);
}

void ModalOverlay::present()
{
    PhoneWindow *window = PhoneWindow::keyWindow();
    const QSize size = window ? window->size() : mainScreenBounds().size();
    layoutPanel(size);
    m_showing = true;
    if (window) {
        window->addOverlay(this);
    } else {
        // No phone window (a tool or a test without one): stand alone at the screen's size.
        qCWarning(lcModal) << "no key window; showing the overlay as its own window";
        resize(size);
        show();
    }
    raise();
    setFocus(Qt::OtherFocusReason);
    // Keys must not reach the field under the overlay while it shows.
    qApp->installEventFilter(this);
}

void ModalOverlay::finish(int index)
{
    // Ignores a second tap and any finish before presenting.
    if (m_finished || !m_showing)
        return;
    m_finished = true;
    m_showing = false;
    qApp->removeEventFilter(this);
    // Hiding the focused overlay would hand the focus on to the next field of the screen, which
    // would start editing by itself; the screen decides what edits next.
    if (hasFocus())
        clearFocus();
    hide();
    // Removed from the queue before the completion runs, so a completion that shows another
    // overlay does not find this one at the front, and that overlay presents at once.
    queue().removeAll(QPointer<ModalOverlay>(this));
    // Moved into a local so it runs exactly once, whatever the completion does to this overlay.
    Completion completion = std::move(m_completion);
    deleteLater();
    if (completion)
        completion(index);
    showNext();
}

void ModalOverlay::showNext()
{
    pruneQueue();
    if (queue().isEmpty())
        return;
    ModalOverlay *next = queue().constFirst();
    if (!next->m_showing)
        next->present();
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Events for the overlay and its children pass, so its buttons keep working. Key and
        // input-method events for every other widget are consumed.
        if (widget && widget != this && !isAncestorOf(widget)) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Alpha 102 of 255, roughly 40% black over the window.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    // Escape finishes with escapeIndex when that index is not negative. Other keys are accepted so
    // they go no further.
    if (event->key() == Qt::Key_Escape && escapeIndex() >= 0) {
        finish(escapeIndex());
        return;
    }
    event->accept();
}
