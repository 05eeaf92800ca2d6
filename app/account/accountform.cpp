/*
 * Builds the pieces the account forms share: a styled text field, a narrow seam drawn between two
 * fields, a navigation bar whose back button leaves the screen, and the scroll view that holds a
 * form below the bar. Each builder parents what it makes to the widget passed in, so that widget
 * owns it and Qt deletes it along with that widget.
 */
#include "app/account/accountform.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QPointer>
#include <QWidget>

namespace AccountForm {

void styleField(FormTextField *field, const QString &placeholder, FormTextField::ClearButtonMode clear)
{
    field->setPlaceholderText(placeholder);
    field->setBorder(1, AccountStyle::FieldBorder, 4, Qt::white);
    // Typed text starts 10 pixels in from the field's left edge, with no extra margin on the other
    // sides.
    field->setTextMargins(10, 0, 0, 0);
    field->setClearButtonMode(clear);
}

QWidget *addSeam(QWidget *parent, int x, int y)
{
    auto *seam = new QWidget(parent);
    seam->setObjectName(QStringLiteral("seam"));
    // The seam is 10 by 40 pixels, and its two 1-pixel lines sit on its first and last rows (y 0
    // and y 39), so the top and bottom edges are drawn in the border colour.
    seam->setGeometry(x, y, 10, 40);
    fillBackground(seam, Qt::white);
    for (int lineY : {0, 39}) {
        auto *line = new QWidget(seam);
        line->setGeometry(0, lineY, 10, 1);
        fillBackground(line, AccountStyle::FieldBorder);
    }
    return seam;
}

QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title)
{
    addTopStrip(screen);
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), QString(), screen);
    // The bar holds only a QPointer to the screen, so a tap that comes after the screen is
    // destroyed does nothing; only index 0 acts.
    bar->handleOperationBlock([guard = QPointer<CustomViewController>(screen)](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
        // The back step is queued on the main thread instead of running inside the bar's callback,
        // and the pointer is checked again because the screen may be gone by the time it runs.
        dispatchMain([guard] {
            if (guard)
                guard->backToPreView();
        });
    });
    return bar;
}

QVTouchScrollview *addFormScrollView(QWidget *screen, QVTouchScrollViewDelegate *delegate, const QString &objectName)
{
    const QRect bounds = mainScreenBounds();
    auto *scrollView = new QVTouchScrollview(screen);
    scrollView->setObjectName(objectName);
    // The view starts at y 64 and fills the rest of the screen: on a screen 667 pixels tall it is
    // 603 tall. Its content height starts equal to that, so nothing scrolls until a form enlarges
    // the content size.
    scrollView->setGeometry(0, 64, bounds.width(), bounds.height() - 64);
    scrollView->setBackgroundColor(AccountStyle::PageBackground);
    scrollView->setContentSize(QSizeF(0, bounds.height() - 64));
    scrollView->setTouchDelegate(delegate);
    return scrollView;
}

} // namespace AccountForm
