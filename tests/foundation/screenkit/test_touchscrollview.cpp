/*
 * Tests the touch-forwarding scroll view and two small screen kit views. Form plays a login-style
 * screen: it places a field, a button and a label on the scroll view's content, becomes its touch
 * delegate, and logs each touch callback in order. When a touch begins, Form takes the focus off
 * the field. The tests click or drag at content points and check the log, the reported content
 * point, the scroll offset and what happens with no delegate. The last two tests grab pixels from
 * the ornament view and the rounded image view.
 */
#include "foundation/screenkit/myview.h"
#include "foundation/screenkit/qvimageview.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "support/gestures.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A form on a touch-forwarding scroll view: a field, a button and a label on the content; the
// form ends editing when a touch lands outside the fields, as the login and binding forms do.
class Form : public QWidget, public QVTouchScrollViewDelegate
{
public:
    Form()
    {
        resize(375, 667);
        scroll = new QVTouchScrollview(this);
        scroll->setGeometry(rect());
        // The content is 900 tall in a 667-tall view, so it can scroll by up to 233 points.
        scroll->setContentSize({375, 900});
        scroll->setTouchDelegate(this);
        field = new QLineEdit(scroll->contentView());
        field->setGeometry(20, 100, 335, 40);
        button = new QPushButton(QStringLiteral("登录"), scroll->contentView());
        button->setGeometry(20, 200, 335, 44);
        // The button takes no focus, so tapping it cannot move the focus out of the field.
        button->setFocusPolicy(Qt::NoFocus);
        label = new QLabel(QStringLiteral("手机号"), scroll->contentView());
        label->setGeometry(20, 60, 200, 30);
        show();
    }

    void scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &touch, QMouseEvent *) override
    {
        journal << QStringLiteral("began");
        touches << touch;
        // Taking the focus off the field here is the behaviour TouchOutsideTheFieldsEndsEditing
        // checks.
        field->clearFocus();
    }
    void scrollViewTouchesMoved(QVTouchScrollview *, const QPointF &, QMouseEvent *) override
    {
        journal << QStringLiteral("moved");
    }
    void scrollViewTouchesEnded(QVTouchScrollview *, const QPointF &, QMouseEvent *) override
    {
        journal << QStringLiteral("ended");
    }
    void scrollViewTouchesCancelled(QVTouchScrollview *) override { journal << QStringLiteral("cancelled"); }

    QVTouchScrollview *scroll;
    QLineEdit *field;
    QPushButton *button;
    QLabel *label;
    // The callback names in the order they arrived, compared whole against the expected sequence.
    QStringList journal;
    QList<QPointF> touches;
};

// A click on empty content or on a plain label is expected to reach the delegate as began then
// ended. A click on the field or the button is handled by that widget and must log nothing.
TEST(TouchScrollViewTest, TouchesOnTheFormItselfReachTheDelegate)
{
    struct Case
    {
        const char *name;
        QPoint at; // in the content
        QStringList journal;
    };
    const Case cases[] = {
        {"empty area", {187, 400}, {"began", "ended"}},
        {"on a plain label", {60, 70}, {"began", "ended"}},
        {"on the field", {60, 120}, {}},
        {"on a button", {60, 220}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        QWidget *target = form.scroll->contentView()->childAt(c.at);
        // Empty content has no child at the point, so the click goes to the viewport, where a real
        // tap would land.
        if (!target)
            target = form.scroll->viewport();
        const QPoint global = form.scroll->contentView()->mapToGlobal(c.at);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
        EXPECT_EQ(form.journal, c.journal);
    }
}

TEST(TouchScrollViewTest, TouchOutsideTheFieldsEndsEditing)
{
    Form form;
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.field, Qt::LeftButton);
    ASSERT_TRUE(form.field->hasFocus());
    // Scrolled by 100, a tap at viewport y 400 must be reported at content y 500.
    form.scroll->setContentOffset({0, 100});
    // The touch is reported where it lands in the content.
    QTest::mouseClick(form.scroll->viewport(), Qt::LeftButton, {}, {187, 400});
    EXPECT_FALSE(form.field->hasFocus());
    ASSERT_EQ(form.touches.size(), 1);
    EXPECT_EQ(form.touches.first(), QPointF(187, 500));
}

// A short drag first reaches the delegate as began and moved. Once the scroll view takes over the
// gesture, the delegate gets cancelled and never ended, and the content scrolls.
TEST(TouchScrollViewTest, ADragTakesTheTouchOver)
{
    Form form;
    Finger finger(form.scroll->viewport(), {187, 500});
    finger.moveBy({0, -4});
    finger.moveBy({0, -20});
    finger.moveBy({0, -50});
    finger.lift();
    EXPECT_EQ(form.journal, QStringList({"began", "moved", "cancelled"}));
    EXPECT_GT(form.scroll->contentOffset().y(), 0);
}

// A delegate overriding only the began callback still works: a full click counts exactly one
// began.
TEST(TouchScrollViewTest, OnlyTheOperationsTheDelegateAnswers)
{
    struct BeganOnly : QVTouchScrollViewDelegate
    {
        int began = 0;
        void scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *) override { ++began; }
    } delegate;
    QVTouchScrollview scroll;
    scroll.resize(375, 667);
    scroll.setTouchDelegate(&delegate);
    scroll.show();
    QTest::mouseClick(scroll.viewport(), Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(delegate.began, 1);
}

// Both when the delegate was cleared and when the Form that was the delegate is destroyed, the
// view must report no delegate and still scroll. A 200-point drag is expected to end at an offset
// of 190, and the following click must leave it there.
TEST(TouchScrollViewTest, WithoutADelegateOrOnceItIsGoneItIsAPlainScrollView)
{
    for (const bool delegateGone : {false, true}) {
        SCOPED_TRACE(delegateGone ? "delegate gone" : "no delegate");
        auto form = std::make_unique<Form>();
        QVTouchScrollview *scroll = form->scroll;
        // Taking the scroll view out of the Form lets it survive form.reset(), which destroys the
        // delegate.
        scroll->setParent(nullptr);
        std::unique_ptr<QVTouchScrollview> owned(scroll);
        if (delegateGone)
            form.reset();
        else
            scroll->setTouchDelegate(nullptr);
        EXPECT_EQ(scroll->touchDelegate(), nullptr);
        scroll->show();
        drag(scroll->viewport(), {187, 500}, {0, -200});
        QTest::mouseClick(scroll->viewport(), Qt::LeftButton, {}, {187, 300}, 300);
        EXPECT_EQ(scroll->contentOffset().y(), 190);
        if (!delegateGone) {
            EXPECT_TRUE(form->journal.isEmpty());
        }
    }
}

// Grabs the ornament on a coloured backdrop: the centre pixel must be white, while points near the
// ends and above the centre must show mostly backdrop.
TEST(TouchScrollViewTest, OrnamentGallery)
{
    QWidget backdrop;
    backdrop.resize(200, 40);
    backdrop.setStyleSheet(QStringLiteral("background: rgb(234, 39, 96)"));
    auto *ornament = new myView(&backdrop);
    ornament->setGeometry(20, 10, 160, 20);
    backdrop.show();
    const QImage image = ornament->grab().toImage();
    EXPECT_EQ(image.pixelColor(80, 10), QColor(Qt::white)) << "the oval at the centre";
    EXPECT_LT(image.pixelColor(2, 10).green(), 100) << "the spindle is thin at the ends";
    EXPECT_LT(image.pixelColor(80, 3).green(), 100) << "and only a line across";
    saveGallery(&backdrop, QStringLiteral("touch-ornament"));
}

TEST(TouchScrollViewTest, RoundedImageViewCropsToFill)
{
    // A wide picture, red on the left half and blue on the right, in a square view: filling
    // crops the sides, and the corners are cut round.
    QPixmap picture(200, 100);
    picture.fill(Qt::red);
    {
        QPainter painter(&picture);
        painter.fillRect(100, 0, 100, 100, Qt::blue);
    }
    QWidget backdrop;
    backdrop.resize(60, 60);
    backdrop.setStyleSheet(QStringLiteral("background: white"));
    // The view is expected to default to a corner radius of 4 and to aspect fill.
    auto *view = new QVImageView(QRect(5, 5, 50, 50), &backdrop);
    view->setImage(picture);
    backdrop.show();
    EXPECT_EQ(view->geometry(), QRect(5, 5, 50, 50));
    EXPECT_EQ(view->cornerRadius(), 4);
    EXPECT_EQ(view->contentMode(), ImageView::ContentMode::AspectFill);
    const QImage image = backdrop.grab().toImage();
    // The 200 × 100 picture is scaled by 0.5 to 100 × 50, and 25 points are cropped off each side.
    // Backdrop x 10 is view x 5, which maps to picture x 60 and reads red, while backdrop x 50
    // maps to picture x 140 and reads blue.
    EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "the corner is cut";
    saveGallery(&backdrop, QStringLiteral("rounded-image-view"));
}

} // namespace
