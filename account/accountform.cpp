/*
 * Builds the widgets the account forms share: a styled FormTextField, a white patch with grey top
 * and bottom rules that covers the join between a field and its neighbour, and the form's scroll
 * view below the top bar. The functions keep no state and can be called in any order. Each widget
 * they create is parented to the widget passed in.
 */
#include "account/accountform.h"

#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QWidget>

namespace AccountForm {

void styleField(FormTextField *field, const QString &placeholder, FormTextField::ClearButtonMode clear)
{
    field->setPlaceholderText(placeholder);
    field->setBorder(1, Palette::Hairline, 4, Qt::white);
    field->setTextMargins(10, 0, 0, 0);
    field->setClearButtonMode(clear);
}

QWidget *addSeam(QWidget *parent, int x, int y)
{
    auto *seam = new QWidget(parent);
    seam->setObjectName(QStringLiteral("seam"));
    seam->setGeometry(x, y, 10, 40);
    fillBackground(seam, Qt::white);
    // Rows 0 and 39 are the first and last rows of the 40-point-high patch, so the grey rules run
    // along its top and bottom edges.
    for (int lineY : {0, 39}) {
        auto *line = new QWidget(seam);
        line->setGeometry(0, lineY, 10, 1);
        fillBackground(line, Palette::Hairline);
    }
    return seam;
}

QVTouchScrollview *addFormScrollView(QWidget *screen, QVTouchScrollViewDelegate *delegate, const QString &objectName)
{
    const QRect bounds = mainScreenBounds();
    auto *scrollView = new QVTouchScrollview(screen);
    scrollView->setObjectName(objectName);
    scrollView->setGeometry(0, 64, bounds.width(), bounds.height() - 64);
    scrollView->setBackgroundColor(Palette::PageBackground);
    // The content is as tall as the view, so there is nothing to scroll until a caller enlarges
    // it.
    scrollView->setContentSize(QSizeF(0, bounds.height() - 64));
    scrollView->setTouchDelegate(delegate);
    return scrollView;
}

} // namespace AccountForm
