#pragma once

#include "foundation/screenkit/customviewcontroller.h"

#include <QPixmap>

class ImageView;
class QVNavigationBar;
class QVTouchScrollview;

// One picked photo, whole, on black, with a bar that goes back or deletes. The presenting
// screen hands its delete action over with handleAUsuaBlock; "删除" leaves the screen and then
// runs that action once.
//
// Object names for tests: "previewScrollView", "previewImageView".
class ImagePreviewViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit ImagePreviewViewController(const QPixmap &image, QWidget *parent = nullptr);
    ~ImagePreviewViewController() override;

    void viewDidLoad() override;

    QPixmap image() const { return m_image; }
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    ImageView *imageView() const { return m_imageView; }

    // The bar's callback: index 1 is "删除".
    void navigationBarTapped(unsigned index);

private:
    QPixmap m_image;
    QVNavigationBar *m_navigationBar = nullptr;
    QVTouchScrollview *m_scrollView = nullptr;
    ImageView *m_imageView = nullptr;
    bool m_leaving = false;
};
