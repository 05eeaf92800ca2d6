/*
 * Checks QVNavigationBar inside a shown PhoneWindow. It covers the geometry of the bar, its title,
 * its bottom line and its two buttons, how button frames grow or shrink to fit the images they are
 * given, tap callbacks, badges, and later edits made through the item index. Each test gets a
 * fresh window whose root widget `screen` is the parent of every bar. Index 0 means the left item
 * and index 1 the right item. The checks never change the bar for any other index. A final gallery
 * test saves a picture of several bars for inspection by eye.
 */
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// Width in points of the default screen, used to place the right button and the title from the
// right edge.
constexpr qreal kW = 375;

// Builds a solid pixmap at device pixel ratio 2, so its logical size is width by height points; 62
// by 10 gives 124 by 20 pixels.
QPixmap pictureOf(qreal width, qreal height, const QColor &color = QColor(234, 39, 96))
{
    QPixmap pixmap(QSize(qRound(width * 2), qRound(height * 2)));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(color);
    return pixmap;
}

// Frames come out fractional from the scaling arithmetic, so each edge is compared within a
// hundredth of a point.
void expectFrame(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

class NavigationBarTest : public ::testing::Test
{
protected:
    // The window is shown before any bar is added, so bars made afterwards are visible and can be
    // hit-tested through the window.
    void SetUp() override
    {
        screen = new QWidget;
        window.setRootViewController(screen);
        window.show();
    }

    // Empty pixmaps and titles mean no image and no text for that button; the bar is parented to
    // the screen so its bottom line and badges have a home.
    QVNavigationBar *addBar(const QString &title, const QPixmap &leftImage = {}, const QString &leftTitle = {},
                            const QPixmap &rightImage = {}, const QString &rightTitle = {})
    {
        auto *bar = new QVNavigationBar(QRectF(), title, leftImage, leftTitle, rightImage, rightTitle);
        bar->setParent(screen);
        bar->show();
        return bar;
    }

    PhoneWindow window;
    QWidget *screen = nullptr;
};

TEST_F(NavigationBarTest, ButtonFramesFollowTheImagesGivenAtCreation)
{
    struct Case
    {
        const char *name;
        QSizeF left; // empty for none
        QSizeF right;
        QRectF leftFrame;
        QRectF rightFrame;
    };
    // Expected heights when an image is too wide for its button: the width is squeezed to 61 or
    // 70, and the height is scaled by 54 over the image's width, so 62 gives 54.89 and a 71 by 40
    // image gives 30.42.
    const qreal h62 = 62.0 * 54 / 61;
    const qreal h71 = 40.0 * 54 / 71;
    // Images no wider than 61 on the left and 70 on the right leave the default 29-high frames.
    // Wider ones are placed 0.7 of the spare height down, so 71 by 40 on the right lands at y (54
    // - 30.42) * 0.7 = 16.5.
    const QList<Case> cases = {
        {"no images", {}, {}, {5, 17.5, 61, 29}, {kW - 75, 17.5, 70, 29}},
        {"small images keep the defaults", {22, 22}, {30, 20}, {5, 17.5, 61, 29}, {kW - 75, 17.5, 70, 29}},
        {"exactly as wide as the buttons", {61, 40}, {70, 40}, {5, 17.5, 61, 29}, {kW - 75, 17.5, 70, 29}},
        {"one point wider: left from its width alone",
         {62, 10},
         {},
         {5, (54 - h62) * 0.7, 61, h62},
         {kW - 75, 17.5, 70, 29}},
        {"right from its aspect ratio", {}, {71, 40}, {5, 17.5, 61, 29}, {kW - 75, (54 - h71) * 0.7, 70, h71}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVNavigationBar *bar =
            addBar(QStringLiteral("标题"), c.left.isEmpty() ? QPixmap() : pictureOf(c.left.width(), c.left.height()),
                   {}, c.right.isEmpty() ? QPixmap() : pictureOf(c.right.width(), c.right.height()));
        expectFrame(bar->leftFrame(), c.leftFrame);
        expectFrame(bar->rightFrame(), c.rightFrame);
        // The real button geometry is the integer rounding of the computed frame.
        EXPECT_EQ(bar->leftButton()->geometry(), c.leftFrame.toRect());
        // Each case deletes its bar so the next case starts from a fresh bar.
        delete bar;
    }
    // The Part's worked example: 62 points wide gives 54.89 high at y -0.62.
    QVNavigationBar *bar = addBar({}, pictureOf(62, 10));
    EXPECT_NEAR(bar->leftFrame().height(), 54.89, 0.01);
    EXPECT_NEAR(bar->leftFrame().y(), -0.62, 0.01);
}

TEST_F(NavigationBarTest, BarLineAndTitleSitWhereTheScreenExpects)
{
    // The rectangle passed to the constructor is ignored. The bar always spans the screen width at
    // y 10 and is 54 high.
    auto *bar = new QVNavigationBar(QRectF(100, 300, 20, 20), QStringLiteral("设置"), {}, {}, {}, {}, screen);
    bar->show();
    EXPECT_EQ(bar->geometry(), QRect(0, 10, 375, 54)) << "the frame passed in is not used";
    // The title sits between the buttons: x 66 is the left button's 5 + 61, and y 12.5 centres 29
    // points in 54.
    expectFrame(bar->titleFrame(), QRectF(66, 12.5, kW - 132, 29));
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("设置"));
    EXPECT_EQ(bar->titleLabel()->textFormat(), Qt::PlainText);
    // The line lies under the bar's 54 points, outside the bar, in the screen.
    QWidget *line = bar->bottomLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->parentWidget(), screen);
    // The line sits at y 64, which is 10 + 54, just below the bar, as a sibling of the bar rather
    // than a child.
    EXPECT_EQ(line->geometry(), QRect(0, 64, 375, 1));
    EXPECT_TRUE(line->isVisible());
    // The colour is sampled from a real grab to prove the line is painted and not covered.
    EXPECT_EQ(window.grab().toImage().pixelColor(200, 64), QColor(226, 226, 226));
    // It follows the bar.
    bar->move(0, 30);
    EXPECT_EQ(line->geometry(), QRect(0, 84, 375, 1));
    bar->hide();
    EXPECT_FALSE(line->isVisible());
    delete bar;
    // Deleting the bar removes its line from the screen too.
    EXPECT_TRUE(screen->findChildren<QWidget *>(QStringLiteral("navigationBottomLine")).isEmpty());

    // A narrower screen: the bar and the right button follow the screen's width.
    Config::instance().setOverride(QLatin1String(Config::ScreenSize), QStringLiteral("320x568"));
    QVNavigationBar narrow(QRectF(), QStringLiteral("窄"), {}, {}, {}, {});
    EXPECT_EQ(narrow.width(), 320);
    expectFrame(narrow.rightFrame(), QRectF(245, 17.5, 70, 29));
    Config::instance().clearOverrides();
}

TEST_F(NavigationBarTest, TapsReportTheBarAndTheIndex)
{
    QVNavigationBar *bar = addBar(QStringLiteral("只有标题"));
    // The buttons exist though the bar was made with a title only.
    ASSERT_TRUE(bar->leftButton()->isVisible());
    ASSERT_TRUE(bar->rightButton()->isVisible());
    QList<unsigned> taps;
    QVNavigationBar *reported = nullptr;
    // A click before any handler is set must reach nothing.
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    EXPECT_TRUE(taps.isEmpty()) << "no callback yet";

    bar->handleOperationBlock([&](QVNavigationBar *b, unsigned index) {
        reported = b;
        taps << index;
    });
    // Taps land through the window at the buttons' areas.
    const QPoint leftCentre = bar->leftButton()->mapTo(&window, bar->leftButton()->rect().center());
    const QPoint rightCentre = bar->rightButton()->mapTo(&window, bar->rightButton()->rect().center());
    QWidget *leftHit = window.childAt(leftCentre);
    QWidget *rightHit = window.childAt(rightCentre);
    EXPECT_EQ(leftHit, bar->leftButton());
    EXPECT_EQ(rightHit, bar->rightButton());
    QTest::mouseClick(leftHit, Qt::LeftButton);
    QTest::mouseClick(rightHit, Qt::LeftButton);
    // The left button reports 0 and the right button 1, and the bar passes itself to the handler.
    EXPECT_EQ(taps, QList<unsigned>({0, 1}));
    EXPECT_EQ(reported, bar);

    // A second handler replaces the first; an empty one clears.
    int secondCalls = 0;
    bar->handleOperationBlock([&](QVNavigationBar *, unsigned) { ++secondCalls; });
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    EXPECT_EQ(taps.size(), 2);
    EXPECT_EQ(secondCalls, 1);
    bar->handleOperationBlock({});
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    EXPECT_EQ(secondCalls, 1);

    // A callback may delete the bar's screen (a back button) without harm.
    bar->handleOperationBlock([&](QVNavigationBar *b, unsigned) { delete b; });
    QPointer<QVNavigationBar> guard(bar);
    QTest::mouseClick(bar->rightButton(), Qt::LeftButton);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(NavigationBarTest, BadgesShowValuesAboveTheButtons)
{
    QVNavigationBar *bar = addBar(QStringLiteral("我的消息"), {}, QStringLiteral("返回"), {}, QStringLiteral("删除"));
    BadgeView *left = bar->leftBadge();
    BadgeView *right = bar->rightBadge();
    ASSERT_TRUE(left && right);
    // Badges start hidden and let clicks pass through to the buttons.
    EXPECT_TRUE(left->isBadgeHidden()) << "created hidden";
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(left->testAttribute(Qt::WA_TransparentForMouseEvents));

    struct Case
    {
        long value;
        int index;
        QString leftText;
        bool leftHidden;
        QString rightText;
        bool rightHidden;
    };
    // Values of 0 or less hide the badge and leave its text as "-1". Index 1 targets the right
    // badge, and index 2 touches neither badge.
    const QList<Case> cases = {
        {1, 0, "1", false, "", true},       {0, 0, "-1", true, "", true},     {-5, 0, "-1", true, "", true},
        {120, 1, "-1", true, "120", false}, {7, 2, "-1", true, "120", false}, // another index changes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " index " << c.index);
        bar->setItemBadge(c.value, c.index);
        EXPECT_EQ(left->badgeText(), c.leftText);
        EXPECT_EQ(left->isBadgeHidden(), c.leftHidden);
        EXPECT_EQ(left->isVisible(), !c.leftHidden);
        EXPECT_EQ(right->badgeText(), c.rightText);
        EXPECT_EQ(right->isBadgeHidden(), c.rightHidden);
    }
    // In the screen's coordinates, centred 5 points inside the button's right edge, its top 2
    // points above the button: outside the bar when the button is near its top.
    EXPECT_EQ(right->parentWidget(), screen);
    const QRectF button = QRectF(bar->rightButton()->geometry()).translated(bar->pos());
    EXPECT_NEAR(right->badgeFrame().center().x(), button.right() - 5, 0.01);
    EXPECT_NEAR(right->badgeFrame().top(), button.top() - 2, 0.01);
    // A 30 by 54 image makes the right button taller and higher, and its badge follows, ending
    // above the bar's top edge.
    bar->setItemImage(pictureOf(30, 54), 1);
    const QRectF moved = QRectF(bar->rightButton()->geometry()).translated(bar->pos());
    EXPECT_NEAR(right->badgeFrame().top(), moved.top() - 2, 0.01);
    EXPECT_LT(right->badgeFrame().top(), bar->y());

    // A hidden button takes its badge with it.
    bar->setItemHidden(true, 1);
    EXPECT_FALSE(right->isVisible());
    EXPECT_FALSE(right->isBadgeHidden());
    bar->setItemHidden(false, 1);
    EXPECT_TRUE(right->isVisible());
}

TEST_F(NavigationBarTest, FurtherOperations)
{
    QVNavigationBar *bar = addBar(QStringLiteral("旧标题"));
    // Any index other than 0 or 1 sets the bar's title. Index 1 sets the right button's title and
    // leaves the bar title alone.
    bar->setTitle(QStringLiteral("新标题"), 5);
    EXPECT_EQ(bar->title(), QStringLiteral("新标题"));
    bar->setTitle(QStringLiteral("取消"), 1);
    EXPECT_EQ(bar->rightButton()->title(), QStringLiteral("取消"));
    EXPECT_EQ(bar->title(), QStringLiteral("新标题"));

    bar->setItemEnable(false, 0);
    EXPECT_FALSE(bar->leftButton()->isEnabled());
    // Index 3 matches no button, so the right button stays enabled.
    bar->setItemEnable(false, 3);
    EXPECT_TRUE(bar->rightButton()->isEnabled());

    struct ImageCase
    {
        QSizeF image;
        int index;
        QRectF frame;
    };
    // An image that fits keeps its own size, centred vertically: 30 high gives y (54 - 30) / 2 =
    // 12, and 40 wide on the right gives x 375 - 45 = 330. An 80 by 40 image on the left is
    // squeezed to 61 wide and becomes 70.82 high. That frame is centred at y -8.41, with factor
    // 0.5 here.
    const QList<ImageCase> images = {
        {{40, 30}, 0, {5, 12, 40, 30}},
        {{80, 40}, 0, {5, (54 - 80.0 * 54 / 61) * 0.5, 61, 80.0 * 54 / 61}},
        {{40, 30}, 1, {kW - 45, 12, 40, 30}},
    };
    for (const ImageCase &c : images) {
        bar->setItemImage(pictureOf(c.image.width(), c.image.height()), c.index);
        expectFrame(c.index == 0 ? bar->leftFrame() : bar->rightFrame(), c.frame);
    }

    // A long title is cut at its tail on one line.
    bar->setTitle(QString(60, QChar(0x5B57)));
    EXPECT_TRUE(bar->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(bar->title().size(), 60);

    // A title set from another thread reaches the label on the main thread.
    dispatchGlobal([bar] { bar->setTitle(QStringLiteral("后台标题")); });
    EXPECT_TRUE(waitUntil([&] { return bar->titleLabel()->text() == QStringLiteral("后台标题"); }));
}

TEST_F(NavigationBarTest, Gallery)
{
    // A light grey screen background makes the white bars and their bottom lines stand out in the
    // saved picture.
    QPalette p = screen->palette();
    p.setColor(QPalette::Window, QColor(242, 242, 242));
    screen->setPalette(p);
    screen->setAutoFillBackground(true);
    QVNavigationBar *back = addBar(QStringLiteral("设置"), bundleImage(QStringLiteral("navigationBack@2x")));
    Q_UNUSED(back)
    auto *second =
        new QVNavigationBar(QRectF(), QStringLiteral("提现"), bundleImage(QStringLiteral("navigationBack@2x")), {}, {},
                            QStringLiteral("提现记录"), screen);
    second->move(0, 100);
    second->setItemBadge(3, 1);
    second->show();
    auto *third = new QVNavigationBar(QRectF(), QStringLiteral("一个很长很长很长很长很长很长很长的标题"), {},
                                      QStringLiteral("返回"), {}, QStringLiteral("快速注册"), screen);
    third->move(0, 190);
    third->setItemBadge(12, 0);
    third->show();
    // The whole window is saved as an image named "navigation_bar", showing image buttons, title
    // buttons, badges and an elided title.
    saveGallery(&window, QStringLiteral("navigation_bar"));
}

} // namespace
