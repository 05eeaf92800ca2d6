/*
 * Gives the image view 4-point corners and aspect fill, and applies the frame only when it is
 * valid.
 */
#include "foundation/screenkit/qvimageview.h"

QVImageView::QVImageView(const QRect &frame, QWidget *parent) : ImageView(parent)
{
    setCornerRadius(4);
    setContentMode(ContentMode::AspectFill);
    if (frame.isValid())
        setGeometry(frame);
}
