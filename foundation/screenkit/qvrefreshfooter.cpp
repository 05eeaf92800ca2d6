/*
 * Builds a load-more footer from an activity indicator, a text label and a hidden view holding two
 * lines with a dot between them. The constructor creates the children and starts in PullUp.
 * resizeEvent places them: the indicator is centred on x = 100 and the label takes the rest of the
 * width. setState starts or stops the indicator and sets the label's text, and records the state
 * only when the value is one of the three known ones.
 */
#include "foundation/screenkit/qvrefreshfooter.h"

#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/logging.h"
#include "foundation/util/fonts.h"

#include <QLabel>

#include <algorithm>

namespace {

// A bundled picture drawn into its frame in points.
void addPicture(const QString &name, const QRect &frame, QWidget *parent)
{
    // The picture is owned by the given parent, and its frame is in that parent's coordinates.
    auto *picture = new ImageView(bundleImage(name), parent);
    picture->setContentMode(ImageView::ContentMode::ScaleToFill);
    picture->setGeometry(frame);
}

} // namespace

QVRefreshFooter::QVRefreshFooter(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadMoreFooter"));
    m_actor = new ActivityIndicatorView(ActivityIndicatorView::Style::White, this);
    m_actor->setHidesWhenStopped(true);
    m_loadMoreLabel = new Label(this);
    m_loadMoreLabel->setTextFormat(Qt::PlainText);
    m_loadMoreLabel->setFont(systemFontOfSize(15));
    m_noMoreView = new QWidget(this);
    m_noMoreView->setObjectName(QStringLiteral("noMoreView"));
    // Across a 320-point width the three pictures are symmetric about x = 160: a line at 20–148, a
    // 10-point gap, the dot at 158–162, another gap, and a line at 172–300.
    addPicture(QStringLiteral("nb_horizontal_line@2x"), QRect(20, 0, 128, 2), m_noMoreView);
    addPicture(QStringLiteral("rz_gray_point@2x"), QRect(158, 0, 4, 4), m_noMoreView);
    addPicture(QStringLiteral("nb_horizontal_line@2x"), QRect(172, 0, 128, 2), m_noMoreView);
    m_noMoreView->hide();
    setGeometry(frame);
    // m_state already holds PullUp, but the label has no text until this call.
    setState(PullUp);
}

QVRefreshFooter::~QVRefreshFooter() = default;

void QVRefreshFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize indicator = m_actor->sizeHint();
    // Worked example: a 20×20 hint in a 44-high footer puts the indicator at (90, 12), so labelX
    // is 90 + 20 = 110.
    m_actor->setGeometry(100 - indicator.width() / 2, (height() - indicator.height()) / 2, indicator.width(),
                         indicator.height());
    const int labelX = m_actor->geometry().right() + 1;
    m_loadMoreLabel->setGeometry(labelX, 0, std::max(0, width() - labelX), height());
    m_noMoreView->setGeometry(0, 0, width(), height());
    // The lines and the dot sit on the middle of the view.
    const auto pictures = m_noMoreView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *picture : pictures)
        picture->move(picture->x(), (height() - picture->height()) / 2);
}

void QVRefreshFooter::setState(int state)
{
    switch (state) {
    case PullUp:
        m_actor->stopAnimating();
        m_loadMoreLabel->setText(tr("使劲儿上拉..."));
        break;
    case LoadingMore:
        m_actor->startAnimating();
        m_loadMoreLabel->setText(tr("正在加载..."));
        break;
    case AllLoaded:
        m_actor->stopAnimating();
        m_loadMoreLabel->setText(tr("已全部加载"));
        break;
    default:
        // An unknown value leaves both the children and m_state as they were.
        qCWarning(lcRefresh) << "unknown footer state" << state;
        return;
    }
    m_state = state;
}
