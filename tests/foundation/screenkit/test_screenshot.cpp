/*
 * Checks that screenshot() layers every shown top-level window in the order shown, later over
 * earlier, into an image the size of the main screen, and that a window never shown adds nothing.
 */
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenshot.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

TEST(Screenshot, ShowsTheVisibleWindowsInOrderAtScreenSize)
{
    PhoneWindow window;
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(242, 242, 242));
    root->setPalette(palette);
    window.setRootViewController(root);
    auto *badge = new QWidget(&window);
    badge->setGeometry(10, 10, 20, 20);
    badge->setStyleSheet(QStringLiteral("background: rgb(234, 39, 96);"));
    window.show();

    // A later window covers the earlier one where it draws.
    QWidget later;
    // Translucent, so only the strip covers the phone window and the rest of it shows through.
    later.setAttribute(Qt::WA_TranslucentBackground);
    auto *strip = new QWidget(&later);
    strip->setGeometry(0, 100, 375, 10);
    strip->setStyleSheet(QStringLiteral("background: rgb(0, 0, 255);"));
    later.resize(375, 667);
    later.show();

    QWidget hidden; // never shown: not part of the picture
    hidden.setStyleSheet(QStringLiteral("background: rgb(0, 255, 0);"));
    hidden.resize(375, 667);

    const QImage shot = screenshot();
    ASSERT_EQ(shot.size(), mainScreenBounds().size());
    // (200, 300) misses both the badge and the strip, so the root's grey shows.
    EXPECT_EQ(shot.pixelColor(200, 300), QColor(242, 242, 242));
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(234, 39, 96));
    // Row 105 falls inside the strip's rows 100 to 109.
    EXPECT_EQ(shot.pixelColor(200, 105), QColor(0, 0, 255));
}

} // namespace
