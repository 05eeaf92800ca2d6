/*
 * Tests StateButton's per-state titles, title colours and backgrounds. The state is derived from
 * enabled, down and selected, and any state with no value of its own falls back to the one set for
 * Normal. The drawn pixels follow the chosen background. Further tests check the focus and click
 * rules and save a gallery of typical buttons.
 */
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

const QColor kAccent(234, 39, 96);
const QColor kDisabledGrey(204, 204, 204);

TEST(StateButtonTest, EachStateShowsItsOwnValuesOrFallsBackToNormal)
{
    PhoneWindow window;
    window.show();
    auto *button = new StateButton(&window);
    button->setGeometry(25, 122, 325, 40);
    button->show();
    button->setTitle(QStringLiteral("登录"));
    // Only Disabled gets its own title and only Selected gets its own title colour; everything
    // else is set for Normal.
    button->setTitle(QStringLiteral("请稍候"), StateButton::State::Disabled);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(kAccent);
    button->setBackgroundColor(kDisabledGrey, StateButton::State::Disabled);
    button->setTitleColor(Qt::red, StateButton::State::Selected);

    struct Case
    {
        const char *name;
        bool enabled;
        bool down;
        bool selected;
        StateButton::State state;
        QString title;
        QColor titleColor;
        QColor background;
    };
    // Disabled wins over down and selected. Down alone gives Highlighted, which has nothing of its
    // own and falls back to Normal's title, colour and background. Selected falls back for its
    // title and background but has its own red title colour.
    const QList<Case> cases = {
        {"normal", true, false, false, StateButton::State::Normal, "登录", Qt::white, kAccent},
        {"highlighted falls back", true, true, false, StateButton::State::Highlighted, "登录", Qt::white, kAccent},
        {"disabled has its own", false, false, false, StateButton::State::Disabled, "请稍候", Qt::white, kDisabledGrey},
        {"disabled wins over pressed and selected", false, true, true, StateButton::State::Disabled, "请稍候",
         Qt::white, kDisabledGrey},
        {"selected", true, false, true, StateButton::State::Selected, "登录", Qt::red, kAccent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        button->setEnabled(c.enabled);
        button->setDown(c.down);
        button->setSelected(c.selected);
        EXPECT_EQ(button->currentState(), c.state);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->currentTitleColor(), c.titleColor);
        EXPECT_EQ(button->currentBackgroundColor(), c.background);
        // What is drawn: the middle of the button's left part carries the background colour.
        const QImage pixels = button->grab().toImage();
        const QColor drawn = pixels.pixelColor(4, pixels.height() / 2);
        // Highlighted reports Normal's background value, yet the drawing darkens it, so only its
        // lightness is compared.
        if (c.state == StateButton::State::Highlighted)
            EXPECT_LT(drawn.lightness(), c.background.lightness()) << "a pressed button darkens";
        else
            EXPECT_EQ(drawn, c.background);
    }
    // Puts the button back to enabled, up and unselected.
    button->setDown(false);
    button->setSelected(false);
    button->setEnabled(true);
}

TEST(StateButtonTest, NeverTakesFocusAndClicksOnReleaseInside)
{
    PhoneWindow window;
    window.show();
    auto *button = new StateButton(QStringLiteral("提交"), &window);
    button->setGeometry(10, 299, 355, 40);
    button->show();
    // With no focus policy, a press never moves keyboard focus to the button.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // A press without a position lands on the button's centre and highlights it.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->currentState(), StateButton::State::Highlighted);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    QTest::mousePress(button, Qt::LeftButton);
    // Released 20 points above and to the left of the corner, outside the button.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(clicks, 1);
    // Disabled: no click.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(StateButtonTest, Gallery)
{
    PhoneWindow window;
    window.show();
    auto *screen = new QWidget;
    window.setRootViewController(screen);
    auto *main = new StateButton(QStringLiteral("立即登录"), screen);
    main->setGeometry(25, 40, 325, 40);
    main->setBackgroundColor(kAccent);
    main->setCornerRadius(4);
    auto *disabled = new StateButton(QStringLiteral("登录"), screen);
    disabled->setGeometry(25, 100, 325, 40);
    disabled->setBackgroundColor(kAccent);
    disabled->setBackgroundColor(kDisabledGrey, StateButton::State::Disabled);
    disabled->setCornerRadius(4);
    disabled->setEnabled(false);
    auto *bordered = new StateButton(QStringLiteral("退出登录"), screen);
    bordered->setGeometry(10, 160, 355, 44);
    bordered->setBackgroundColor(kAccent);
    // A 1-point light grey border drawn with the accent fill.
    bordered->setBorder(1, QColor(226, 226, 226));
    bordered->setCornerRadius(4);
    auto *text = new StateButton(QStringLiteral("快速注册"), screen);
    text->setGeometry(300, 220, 70, 29);
    text->setTitleColor(Qt::red);
    QFont seventeen;
    seventeen.setPixelSize(17);
    text->setTitleFont(seventeen);
    auto *pressed = new StateButton(QStringLiteral("按下"), screen);
    pressed->setGeometry(25, 270, 325, 40);
    pressed->setBackgroundColor(kAccent);
    pressed->setCornerRadius(4);
    // setDown(true) draws the pressed look without any mouse press.
    pressed->setDown(true);
    // Shows all five StateButtons under screen before the window is saved.
    for (QWidget *w : screen->findChildren<StateButton *>())
        w->show();
    saveGallery(&window, QStringLiteral("state_buttons"));
}

} // namespace
