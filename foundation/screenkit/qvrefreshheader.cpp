/*
 * Implements a pull-to-refresh header, or a pull-up footer. ImageLayer draws the arrow and the
 * done picture, turned about their centres. The owner forwards the list's scroll and end-drag
 * events. While the user drags, didScroll switches between Normal and Pulling by the content
 * offset. endDragging triggers the delegate, enters Loading and opens an inset gap. The
 * finished-loading call closes the gap after a delay and goes back to Normal. m_closing is shared
 * by that delayed close, didScroll and setState(Loading), so a load that starts during a close
 * keeps its gap.
 */
#include "foundation/screenkit/qvrefreshheader.h"

#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/scrollsurface.h"
#include "foundation/util/fonts.h"
#include "platform/dispatch.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace refreshdetail {

// A picture scaled to fit its rectangle, keeping its proportions, turned about its centre.
class ImageLayer final : public QWidget
{
public:
    ImageLayer(const QPixmap &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        // Touches go through the picture to the list beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees)
    {
        m_rotation = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is fitted with its proportions kept. For example, a 60×40 picture in a 30×55
        // layer draws at 30×20, from (-15, -10) around the centre.
        const QSizeF fitted = m_image.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio);
        // Moving the origin to the centre before rotate() makes the picture turn about its centre
        // rather than its corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_rotation);
        painter.drawPixmap(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), m_image,
                           QRectF(m_image.rect()));
    }

private:
    QPixmap m_image;
    qreal m_rotation = 0;
};

} // namespace refreshdetail

using refreshdetail::ImageLayer;

namespace {

constexpr int kArrowTurnMs = 180;
constexpr int kOpenGapMs = 200;
constexpr double kCloseDelaySeconds = 0.3;
constexpr int kCloseGapMs = 300;

const QColor kTextColour(87, 108, 137);

// Builds a centred plain-text line in the header's text colour. Its shadow has no blur and sits
// one pixel below the text, in light grey.
QLabel *makeLine(QWidget *parent, const QFont &font)
{
    auto *label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kTextColour);
    label->setPalette(p);
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor::fromRgbF(0.9, 0.9, 0.9, 1.0));
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

// The default returns an invalid date, so refreshLastUpdatedDate leaves the label empty.
QDateTime QVRefreshHeaderDelegate::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *)
{
    return {};
}

QVRefreshHeader::QVRefreshHeader(const QRectF &frame, ScrollSurface *refreshTableView, bool isHeader)
    : m_isHeader(isHeader), m_refreshContentView(refreshTableView)
{
    setObjectName(isHeader ? QStringLiteral("refreshHeader") : QStringLiteral("refreshFooter"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::PageBackground);
    setPalette(p);
    setAutoFillBackground(true);

    m_lastUpdatedLabel = makeLine(this, systemFontOfSize(12));
    m_lastUpdatedLabel->setObjectName(QStringLiteral("lastUpdatedLabel"));
    m_statusLabel = makeLine(this, boldSystemFontOfSize(13));
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_arrowImage = new ImageLayer(bundleImage(QStringLiteral("blueArrow.png")), this);
    m_refreshOKImage = new ImageLayer(bundleImage(QStringLiteral("refreshOk.png")), this);
    m_refreshOKImage->hide();
    m_activityView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);

    // The widget is created without a parent. When a list is given, pinToContent receives the
    // widget together with the frame.
    setGeometry(frame.toRect());
    if (refreshTableView)
        refreshTableView->pinToContent(this, frame, true);
    // m_state is already Normal at this point, so the arrow is set to 0 without animation while
    // the texts and images get their first values.
    setState(Normal);
}

QVRefreshHeader::~QVRefreshHeader() = default;

ScrollSurface *QVRefreshHeader::refreshContentView() const
{
    return m_refreshContentView.data();
}

QVRefreshHeaderDelegate *QVRefreshHeader::delegate() const
{
    return m_delegate.get();
}

void QVRefreshHeader::setDelegate(QVRefreshHeaderDelegate *delegate)
{
    m_delegate.set(delegate);
}

qreal QVRefreshHeader::arrowRotation() const
{
    return m_arrowImage->rotation();
}

bool QVRefreshHeader::isArrowVisible() const
{
    return !m_arrowImage->isHidden();
}

bool QVRefreshHeader::isRefreshOKVisible() const
{
    return !m_refreshOKImage->isHidden();
}

bool QVRefreshHeader::delegateIsLoading() const
{
    QVRefreshHeaderDelegate *d = delegate();
    // The const_cast is needed because the delegate's query takes a non-const header.
    return d && d->zelRefreshViewDataSourceIsLoading(const_cast<QVRefreshHeader *>(this));
}

void QVRefreshHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Header mode anchors the children to the bottom edge, and footer mode anchors them to the
    // top. With h = 200, the date sits at y 170, the status at 152, the images span 135–190 and
    // the spinner sits at 162.
    m_lastUpdatedLabel->setGeometry(0, m_isHeader ? h - 30 : 35, w, 20);
    m_statusLabel->setGeometry(0, m_isHeader ? h - 48 : 17, w, 20);
    m_arrowImage->setGeometry(25, m_isHeader ? h - 65 : 0, 30, 55);
    m_refreshOKImage->setGeometry(25, m_isHeader ? h - 65 : 0, 30, 55);
    m_activityView->setGeometry(25, m_isHeader ? h - 38 : 20, 20, 20);
}

void QVRefreshHeader::turnArrow(qreal degrees, bool animated)
{
    // Stopping the running turn keeps two animations from fighting. DeleteWhenStopped then deletes
    // it, and the QPointer clears.
    if (m_arrowAnimation)
        m_arrowAnimation->stop();
    if (!animated) {
        m_arrowImage->setRotation(degrees);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    // Each turn starts from the current angle, so a reversal in the middle of a turn goes back
    // from where the arrow is.
    animation->setStartValue(m_arrowImage->rotation());
    animation->setEndValue(degrees);
    animation->setDuration(kArrowTurnMs);
    connect(animation, &QVariantAnimation::valueChanged, m_arrowImage,
            [arrow = m_arrowImage](const QVariant &v) { arrow->setRotation(v.toReal()); });
    m_arrowAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVRefreshHeader::setState(int state)
{
    switch (state) {
    case Pulling:
        turnArrow(180, true);
        m_refreshOKImage->hide();
        break;
    case Normal:
        // The arrow swings back only when leaving Pulling; from any other state it snaps to 0.
        turnArrow(0, m_state == Pulling);
        m_statusLabel->setText(QString());
        m_activityView->stopAnimating();
        m_arrowImage->show();
        m_refreshOKImage->hide();
        break;
    case Loading:
        // Clearing m_closing here makes a pending close's completion skip its reset, so a new load
        // keeps its state.
        m_closing = false;
        m_statusLabel->setText(tr("加载中..."));
        m_activityView->startAnimating();
        m_arrowImage->hide();
        m_refreshOKImage->hide();
        break;
    case Done:
        m_statusLabel->setText(tr("加载完成!"));
        m_activityView->stopAnimating();
        m_refreshOKImage->show();
        break;
    default:
        qCWarning(lcRefresh) << "unknown refresh state" << state;
        return;
    }
    m_state = state;
}

void QVRefreshHeader::refreshLastUpdatedDate()
{
    m_lastUpdatedLabel->setText(QString());
    QVRefreshHeaderDelegate *d = delegate();
    if (!d)
        return;
    const QDateTime date = d->zelRefreshViewDataSourceLastUpdated(this);
    if (!date.isValid())
        return;
    // The morning and afternoon markers are always the Chinese ones.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // With an AM/PM marker, hh counts 1–12, so a local time of 14:07:09 prints as 02:07:09 after
    // the afternoon marker.
    m_lastUpdatedLabel->setText(QStringLiteral("%1: %2").arg(
        tr("最后更新"), chinese.toString(date.toLocalTime(), QStringLiteral("MM/dd AP hh:mm:ss"))));
}

void QVRefreshHeader::zelRefreshScrollViewDidScroll(ScrollSurface *scrollView)
{
    if (!scrollView)
        return;
    const qreal y = scrollView->contentOffset().y();
    if (m_state == Loading) {
        // Once the gap closes it stays closed: the content may still spring back from the pull
        // or follow a finger, and feeding its place back into the inset would hold it open.
        if (m_closing)
            return;
        // While loading, the top inset follows the pull, capped at 60: an offset of y = -45 gives
        // 45, y = -90 gives 60 and y = 10 gives 0.
        const qreal top = std::min(kTriggerDistance, std::max(-y, 0.0));
        scrollView->setContentInset(QMarginsF(0, top, 0, m_isHeader ? 0 : kFooterGap));
        return;
    }
    // Outside Loading, a scroll that comes from a fling or spring-back changes nothing.
    if (!scrollView->isDragging())
        return;
    const bool loading = delegateIsLoading();
    if (m_isHeader) {
        // With a turn distance of 65, y = -70 turns Normal into Pulling. Going back to y = -30
        // returns it to Normal, but y ≥ 0 leaves it in Pulling.
        if (m_state == Pulling && y > -kTurnDistance && y < 0 && !loading)
            setState(Normal);
        else if (m_state == Normal && y < -kTurnDistance && !loading)
            setState(Pulling);
    } else {
        const qreal visible = scrollView->height();
        const qreal content = scrollView->contentSize().height();
        // Worked example: with a visible height of 500 and content of 1000, Pulling begins once y
        // exceeds 565.
        if (m_state == Pulling && y + visible < content + kFooterGap && y > 0 && !loading)
            setState(Normal);
        else if (m_state == Normal && y + visible > content + kFooterGap && !loading)
            setState(Pulling);
    }
    // Any dragging scroll outside Loading clears the whole inset whenever a bottom inset is set.
    if (scrollView->contentInset().bottom() != 0)
        scrollView->setContentInset(QMarginsF());
}

void QVRefreshHeader::zelRefreshScrollViewDidEndDragging(ScrollSurface *scrollView)
{
    QVRefreshHeaderDelegate *d = delegate();
    if (!scrollView || !d || delegateIsLoading())
        return;
    const qreal y = scrollView->contentOffset().y();
    bool trigger;
    QMarginsF gap;
    if (m_isHeader) {
        // A header triggers at y ≤ -60, which is 5 points short of the turn distance. A release at
        // y = -62 therefore triggers even though the arrow never turned.
        trigger = y <= -kTriggerDistance;
        gap = QMarginsF(0, kTriggerDistance, 0, 0);
    } else {
        // A footer triggers on an overshoot of more than 50. With a visible height of 500 and
        // content of 1000, that means y > 550.
        trigger = y + scrollView->height() > scrollView->contentSize().height() + 50;
        gap = QMarginsF(0, 0, 0, kFooterGap);
    }
    if (!trigger)
        return;
    // The delegate is told first, then the state becomes Loading, then the gap opens over 200 ms.
    d->zelRefreshViewDidTriggerRefresh(this);
    setState(Loading);
    scrollView->animateContentInset(gap, kOpenGapMs);
}

void QVRefreshHeader::zelRefreshScrollViewDataSourceDidFinishedLoading(ScrollSurface *scrollView)
{
    QPointer<QVRefreshHeader> self = this;
    // Dropped when the list has gone in the meantime.
    dispatchAfter(kCloseDelaySeconds, scrollView, [self, scrollView] {
        if (self)
            self->m_closing = true;
        scrollView->animateContentInset(QMarginsF(), kCloseGapMs, [self] {
            // A pull during the close may have started the next load; that one keeps its state.
            if (!self || !self->m_closing)
                return;
            self->m_closing = false;
            self->setState(Normal);
            self->refreshLastUpdatedDate();
        });
    });
}

// Sets Loading without calling the delegate. The gap opens only when a list is known; otherwise
// only the state changes.
void QVRefreshHeader::zelAutoRefreshWhenFirstStepIn()
{
    setState(Loading);
    if (!m_refreshContentView)
        return;
    m_refreshContentView->animateContentInset(QMarginsF(0, kTriggerDistance, 0, 0), kOpenGapMs,
                                              [] { qCInfo(lcRefresh) << "自动刷新动画完成"; });
}
