#pragma once

#include "foundation/screenkit/formtextfield.h"

#include <QString>

class QVTouchScrollview;
class QVTouchScrollViewDelegate;
class QWidget;

// The pieces the account forms draw alike.
namespace AccountForm {

// A bordered form field: white, a 1-point grey border with 4-point corners, the 10-point spacer
// on the left and the placeholder; with a clear button while editing unless told otherwise.
void styleField(FormTextField *field, const QString &placeholder,
                FormTextField::ClearButtonMode clear = FormTextField::ClearButtonMode::WhileEditing);

// The white 10 × 40 patch with grey lines along its top and bottom edge that lies over the seam
// between a code field and the button beside it, so that the two read as one control.
QWidget *addSeam(QWidget *parent, int x, int y);

// The form's scroll view under the top bar, (0, 64, w, h - 64) on the page grey, telling the
// delegate of touches outside the fields.
QVTouchScrollview *addFormScrollView(QWidget *screen, QVTouchScrollViewDelegate *delegate, const QString &objectName);

} // namespace AccountForm
