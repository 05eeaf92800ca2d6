/*
 * Builds a white navigation bar across the screen width: a centred, elided title, left and right
 * state buttons with badges, and a one-point hairline kept in the parent widget just below the
 * bar. Both buttons report through one stored callback, the right with 1 and any other with 0. The
 * title may be set from any thread; it is stored under a mutex and applied to the label on the
 * main thread. The hairline is a sibling, not a child, so the bar re-places and re-raises it on
 * its own moves, visibility changes and parent changes, and watches the parent for new children
 * that would cover it.
 */
#include "foundation/screenkit/qvnavigationbar.h"

#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"
#include "platform/dispatch.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMutexLocker>

namespace {

// Nominal widths of the left and right button areas; an image wider than these reshapes its
// button.
constexpr qreal kLeftWidth = 61;
constexpr qreal kRightWidth = 70;
constexpr qreal kButtonTop = 17.5;
constexpr qreal kBarButtonHeight = 29;

qreal screenWidth()
{
    return mainScreenBounds().width();
}

QSizeF pointSize(const QPixmap &image)
{
    // Device-independent size, so a high-density pixmap is measured in points; a null image gives
    // an empty size.
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

} // namespace

QVNavigationBar::QVNavigationBar(const QRectF &frame, const QString &title, const QPixmap &leftImage,
                                 const QString &leftTitle, const QPixmap &rightImage, const QString &rightTitle,
                                 QWidget *parent)
    : QWidget(parent)
{
    // The frame is ignored: the bar always spans the screen width at kTop, kHeight tall.
    Q_UNUSED(frame)
    setObjectName(QStringLiteral("navigationBar"));
    const qreal w = screenWidth();
    setGeometry(QRectF(0, kTop, w, kHeight).toRect());
    fillBackground(this, Qt::white);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("navigationTitle"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(boldSystemFontOfSize(19));
    QPalette tp = m_titleLabel->palette();
    tp.setColor(QPalette::WindowText, Palette::DarkText);
    m_titleLabel->setPalette(tp);
    // The title is inset 66 points on each side, leaving room for the buttons.
    m_titleFrame = QRectF(66, 12.5, w - 132, 29);
    m_titleLabel->setGeometry(m_titleFrame.toRect());
    m_title = title;
    applyTitle();

    m_leftButton = makeButton(leftImage, leftTitle, kLeftButtonTag);
    m_leftButton->setObjectName(QStringLiteral("navigationLeftButton"));
    QRectF left(5, kButtonTop, kLeftWidth, kBarButtonHeight);
    const QSizeF leftSize = pointSize(leftImage);
    // A wider left image keeps the 61-point width and takes a height of image width times kHeight
    // / 61, placed 70 percent of the way down the free space.
    if (leftSize.width() > kLeftWidth) {
        left.setHeight(leftSize.width() * kHeight / kLeftWidth);
        left.moveTop((kHeight - left.height()) * 0.7);
    }
    setLeftFrame(left);

    m_rightButton = makeButton(rightImage, rightTitle, kRightButtonTag);
    m_rightButton->setObjectName(QStringLiteral("navigationRightButton"));
    QRectF right(w - 75, kButtonTop, kRightWidth, kBarButtonHeight);
    const QSizeF rightSize = pointSize(rightImage);
    if (rightSize.width() > kRightWidth) {
        // The right side instead follows the image's own aspect ratio, scaled to the bar height,
        // with the same 70 percent placement.
        right.setHeight(rightSize.height() * kHeight / rightSize.width());
        right.moveTop((kHeight - right.height()) * 0.7);
    }
    setRightFrame(right);

    // Centred 5 points inside the button's right edge, the top 2 points above the button.
    m_leftBadge = new BadgeView(m_leftButton, BadgeView::Alignment::TopLeft, this);
    // The adjustment uses the frame width set at construction; later frame changes from
    // setItemImage do not move the badges.
    m_leftBadge->setPositionAdjustment(QPointF(m_leftFrame.width() - 5, 10));
    m_leftBadge->setObjectName(QStringLiteral("navigationLeftBadge"));
    m_rightBadge = new BadgeView(m_rightButton, BadgeView::Alignment::TopLeft, this);
    m_rightBadge->setPositionAdjustment(QPointF(m_rightFrame.width() - 5, 10));
    m_rightBadge->setObjectName(QStringLiteral("navigationRightBadge"));

    // Made without a parent; placeLine hands it to the bar's parent.
    m_bottomLine = new QWidget;
    m_bottomLine->setObjectName(QStringLiteral("navigationBottomLine"));
    m_bottomLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    fillBackground(m_bottomLine, Palette::Hairline);
    placeLine();
}

QVNavigationBar::~QVNavigationBar()
{
    // A QPointer reads null once its widget is gone, so deletes of widgets already destroyed do
    // nothing. The line lives in the parent and would otherwise outlive the bar.
    delete m_leftBadge.data();
    delete m_rightBadge.data();
    delete m_bottomLine.data();
}

StateButton *QVNavigationBar::makeButton(const QPixmap &image, const QString &title, int tag)
{
    auto *button = new StateButton(this);
    button->setTag(tag);
    button->setBackgroundImage(image);
    button->setTitle(title);
    button->setTitleColor(Palette::Warning);
    button->setTitleFont(systemFontOfSize(17));
    // Captures the button so the handler knows which side was pressed.
    connect(button, &QAbstractButton::clicked, this, [this, button] { navigationBarItemButtonClicked(button); });
    return button;
}

void QVNavigationBar::handleOperationBlock(ResultBlock block)
{
    m_resultBlock = std::move(block);
}

void QVNavigationBar::navigationBarItemButtonClicked(StateButton *sender)
{
    if (!m_resultBlock)
        return;
    // A copy: the callback may replace the stored one, or delete the bar with its screen.
    const ResultBlock block = m_resultBlock;
    // The right button reports 1; anything else, including a null sender, reports 0.
    block(this, sender && sender->tag() == kRightButtonTag ? 1u : 0u);
}

void QVNavigationBar::setTitle(const QString &title)
{
    {
        QMutexLocker lock(&m_titleMutex);
        m_title = title;
    }
    // Only the main thread touches the label. Other threads queue applyTitle to the bar, and each
    // queued call reads the latest stored title.
    if (isMainThread())
        applyTitle();
    else
        QMetaObject::invokeMethod(
            this, [this] { applyTitle(); }, Qt::QueuedConnection);
}

QString QVNavigationBar::title() const
{
    QMutexLocker lock(&m_titleMutex);
    return m_title;
}

void QVNavigationBar::applyTitle()
{
    // Read under the mutex, so a queued apply shows whatever title was stored last.
    const QString full = title();
    // One line, cut at the tail.
    const QFontMetrics fm(m_titleLabel->font());
    // Elided to the label's width; the full title stays in the tooltip.
    m_titleLabel->setText(fm.elidedText(full, Qt::ElideRight, m_titleLabel->width()));
    m_titleLabel->setToolTip(full);
}

void QVNavigationBar::setTitle(const QString &title, int index)
{
    // Index 0 or 1 retitles a button; any other index sets the bar's title.
    if (StateButton *button = buttonAt(index))
        button->setTitle(title);
    else
        setTitle(title);
}

StateButton *QVNavigationBar::buttonAt(int index) const
{
    return index == 0 ? m_leftButton : index == 1 ? m_rightButton : nullptr;
}

BadgeView *QVNavigationBar::badgeAt(int index) const
{
    return index == 0 ? m_leftBadge.data() : index == 1 ? m_rightBadge.data() : nullptr;
}

void QVNavigationBar::setItemEnable(bool enabled, int index)
{
    if (StateButton *button = buttonAt(index))
        button->setEnabled(enabled);
}

void QVNavigationBar::setItemHidden(bool hidden, int index)
{
    if (StateButton *button = buttonAt(index))
        button->setHidden(hidden);
}

void QVNavigationBar::setItemBadge(long value, int index)
{
    BadgeView *badge = badgeAt(index);
    if (!badge)
        return;
    // Values below 1 hide the badge.
    if (value < 1) {
        badge->setBadgeText(QStringLiteral("-1"));
        badge->setBadgeHidden(true);
    } else {
        badge->setBadgeText(QString::number(value));
        badge->setBadgeHidden(false);
    }
}

void QVNavigationBar::setTitleEdgeInsets(const QMarginsF &insets, int index)
{
    if (StateButton *button = buttonAt(index))
        button->setTitleEdgeInsets(insets);
}

void QVNavigationBar::setItemImage(const QPixmap &image, int index)
{
    StateButton *button = buttonAt(index);
    if (!button)
        return;
    button->setImage(image);
    const QSizeF size = pointSize(image);
    // The width is capped at 61 on both sides. Wider images get a height of width times kHeight /
    // 61, others keep their own height, and the frame is centred vertically 5 points in from its
    // screen edge.
    const qreal width = qMin(size.width(), kLeftWidth);
    const qreal height = size.width() > kLeftWidth ? size.width() * kHeight / kLeftWidth : size.height();
    const qreal x = index == 0 ? 5 : screenWidth() - 5 - width;
    const QRectF frame(x, (kHeight - height) * 0.5, width, height);
    if (index == 0)
        setLeftFrame(frame);
    else
        setRightFrame(frame);
}

void QVNavigationBar::setLeftFrame(const QRectF &frame)
{
    m_leftFrame = frame;
    m_leftButton->setGeometry(frame.toRect());
}

void QVNavigationBar::setRightFrame(const QRectF &frame)
{
    m_rightFrame = frame;
    m_rightButton->setGeometry(frame.toRect());
}

void QVNavigationBar::placeLine()
{
    if (!m_bottomLine)
        return;
    QWidget *host = parentWidget();
    // The line follows the bar to a new parent.
    if (m_bottomLine->parentWidget() != host)
        m_bottomLine->setParent(host);
    // The event filter moves with the parent, so only the current host is watched.
    if (m_lineHost != host) {
        if (m_lineHost)
            m_lineHost->removeEventFilter(this);
        m_lineHost = host;
        if (host)
            host->installEventFilter(this);
    }
    // Without a parent, there is nowhere to draw the line.
    if (!host) {
        m_bottomLine->hide();
        return;
    }
    // Directly under the bar's 54 points, in the parent's coordinates.
    m_bottomLine->setGeometry(x(), y() + height(), width(), 1);
    // Shown exactly when the bar would be visible within the host.
    m_bottomLine->setVisible(isVisibleTo(host));
    // Raised so siblings that overlap the bar's bottom edge do not cover it.
    m_bottomLine->raise();
}

bool QVNavigationBar::event(QEvent *event)
{
    // Base handling runs first, so the bar's geometry and visibility are current before the line
    // follows them.
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        placeLine();
        break;
    default:
        break;
    }
    return result;
}

bool QVNavigationBar::eventFilter(QObject *watched, QEvent *event)
{
    // A view the screen adds later, with the screen already showing (a form rebuilt in place),
    // goes on top of its siblings and would hide the line where it starts at the bar's bottom.
    // A view that is to cover the bar as well (a dimmed panel) is raised after it is added.
    if (watched == m_lineHost && event->type() == QEvent::ChildAdded && m_bottomLine) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != m_bottomLine && child->isWidgetType())
            m_bottomLine->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void QVNavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width or height moves or stretches the line with the bar.
    placeLine();
}
