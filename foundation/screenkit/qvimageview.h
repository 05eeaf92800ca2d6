#pragma once

#include "foundation/screenkit/imageview.h"

// An image view with 4-point rounded, clipping corners that fills its frame, cropping the
// picture to keep its proportions.
class QVImageView : public ImageView
{
    Q_OBJECT

public:
    explicit QVImageView(const QRect &frame = {}, QWidget *parent = nullptr);
};
