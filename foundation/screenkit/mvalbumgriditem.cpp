/*
 * A square photo cell for the album grid. The thumbnail, a white veil and a checkmark are stacked
 * children that let mouse events through, so the item itself sees each press and release. A left
 * press followed by a left release inside the item counts as a tap. tapDetected flips the tick,
 * asks the delegate only before ticking, and reports the new state afterwards. The thumbnail is
 * read on the first show, not at construction.
 */
#include "foundation/screenkit/mvalbumgriditem.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/phonewindow.h"

#include <QMouseEvent>

// Default answer: ticking is always allowed.
bool MVAlbumGridItemDelegate::mvAlbumGridItemCanSelected(MVAlbumGridItem *)
{
    return true;
}

void MVAlbumGridItemDelegate::mvAlbumGridItem(MVAlbumGridItem *, bool) {}

MVAlbumGridItem::MVAlbumGridItem(MVAlbumPickerController *imagePickerController, const PhotoAsset &asset,
                                 QWidget *parent)
    : QWidget(parent), m_asset(asset), m_imagePickerController(imagePickerController)
{
    resize(kSide, kSide);

    m_thumbnailImageView = new ImageView(this);
    m_thumbnailImageView->setObjectName(QStringLiteral("thumbnailImageView"));
    m_thumbnailImageView->setGeometry(0, 0, kSide, kSide);
    m_thumbnailImageView->setContentMode(ImageView::ContentMode::ScaleToFill);
    // Transparent for the mouse, like the veil and the checkmark, so every press lands on the
    // item.
    m_thumbnailImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_selectionView = new QWidget(this);
    m_selectionView->setObjectName(QStringLiteral("selectionView"));
    m_selectionView->setGeometry(0, 0, kSide, kSide);
    fillBackground(m_selectionView, QColor(255, 255, 255, 128));
    m_selectionView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectionView->hide();

    // A desktop is no tablet: the phone's checkmark.
    m_checkmarkImageView =
        new ImageView(bundleImage(QStringLiteral("KDImagePickerController.bundle/KDIPC-Checkmark-iPhone")), this);
    m_checkmarkImageView->setObjectName(QStringLiteral("checkmarkImageView"));
    // 47 + 28 = 75, so the checkmark sits flush in the item's bottom-right corner.
    m_checkmarkImageView->setGeometry(47, 47, 28, 28);
    m_checkmarkImageView->setContentMode(ImageView::ContentMode::AspectFit);
    m_checkmarkImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_checkmarkImageView->hide();
}

MVAlbumGridItem::~MVAlbumGridItem() = default;

MVAlbumPickerController *MVAlbumGridItem::imagePickerController() const
{
    return m_imagePickerController.data();
}

void MVAlbumGridItem::setSelected(bool selected)
{
    m_selected = selected;
    m_selectionView->setVisible(selected);
    m_checkmarkImageView->setVisible(selected);
}

void MVAlbumGridItem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_thumbnailLoaded)
        return;
    // Set before reading, so an asset whose thumbnail comes back null is not read again on later
    // shows.
    m_thumbnailLoaded = true;
    QPixmap thumbnail = QPixmap::fromImage(m_asset.thumbnail());
    if (!thumbnail.isNull())
        thumbnail.setDevicePixelRatio(qreal(thumbnail.width()) / kSide);
    m_thumbnailImageView->setImage(thumbnail);
}

void MVAlbumGridItem::mousePressEvent(QMouseEvent *event)
{
    // An ignored press travels on to the parent widget, and m_pressed stays unset.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
}

void MVAlbumGridItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Dragging out of the item before releasing, or releasing with no press seen here, is not a
    // tap.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        tapDetected();
}

void MVAlbumGridItem::tapDetected()
{
    MVAlbumGridItemDelegate *delegate = m_delegate.get();
    // Unticking never asks the delegate. A refused tick returns before the delegate hears
    // anything.
    if (m_selected) {
        setSelected(false);
    } else {
        if (delegate && !delegate->mvAlbumGridItemCanSelected(this))
            return;
        setSelected(true);
    }
    // The selection changes at once: two quick taps must not both pass the limit.
    if (delegate)
        delegate->mvAlbumGridItem(this, m_selected);
}
