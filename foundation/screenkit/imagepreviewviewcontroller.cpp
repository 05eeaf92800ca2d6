#include "foundation/screenkit/imagepreviewviewcontroller.h"

#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"

ImagePreviewViewController::ImagePreviewViewController(const QPixmap &image, QWidget *parent)
    : CustomViewController(parent), m_image(image)
{}

ImagePreviewViewController::~ImagePreviewViewController() = default;

void ImagePreviewViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    const QRect bounds = mainScreenBounds();
    fillBackground(this, Qt::white);
    addTopStrip(this);

    m_navigationBar =
        new QVNavigationBar(QRectF(), QStringLiteral("图片预览"), bundleImage(QStringLiteral("navigationBack@2x")),
                            QString(), QPixmap(), QStringLiteral("删除"), this);
    m_navigationBar->setObjectName(QStringLiteral("navigationBar"));
    m_navigationBar->handleOperationBlock([this](QVNavigationBar *, unsigned index) { navigationBarTapped(index); });

    const int top = qRound(QVNavigationBar::kTop + QVNavigationBar::kHeight);
    const int height = bounds.height() - top;
    m_scrollView = new QVTouchScrollview(this);
    m_scrollView->setObjectName(QStringLiteral("previewScrollView"));
    m_scrollView->setGeometry(0, top, bounds.width(), height);
    m_scrollView->setBackgroundColor(Qt::black);
    // One point more than the frame each way: the photo gives way under a finger and springs back.
    m_scrollView->setContentSize(QSizeF(bounds.width() + 1, height + 1));

    m_imageView = new ImageView(m_image, m_scrollView->contentView());
    m_imageView->setObjectName(QStringLiteral("previewImageView"));
    m_imageView->setGeometry(0, 0, bounds.width(), height);
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    m_imageView->setBackgroundColor(Qt::black);
    m_imageView->show();
}

void ImagePreviewViewController::navigationBarTapped(unsigned index)
{
    // The bar can still be tapped while the screen slides away; it leaves (and deletes) once.
    if (m_leaving)
        return;
    m_leaving = true;
    if (index == 1) {
        // Copied before the screen goes: the presenter's action runs exactly once, on the next
        // turn of the main queue, whether or not the pop has finished and the screen is gone.
        if (const UsuaBlock block = usuaBlock())
            dispatchMain(block);
    }
    backToPreView();
}
