#pragma once

#include "foundation/screenkit/weakdelegate.h"
#include "platform/photolibrary.h"

#include <QPointer>
#include <QWidget>

class ImageView;
class MVAlbumGridItem;
class MVAlbumPickerController;

// Both operations are optional: an item whose delegate does not answer may always be ticked.
class MVAlbumGridItemDelegate
{
public:
    virtual ~MVAlbumGridItemDelegate() = default;
    virtual bool mvAlbumGridItemCanSelected(MVAlbumGridItem *item);
    virtual void mvAlbumGridItem(MVAlbumGridItem *item, bool didChangeSelectionState);
};

// One photo of the album grid: its square thumbnail, and when ticked a white veil and a
// checkmark. A tap ticks or unticks it, as far as the delegate allows. The thumbnail is read the
// first time the item is shown.
//
// Object names for tests: "thumbnailImageView", "selectionView", "checkmarkImageView".
class MVAlbumGridItem final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSide = 75;

    MVAlbumGridItem(MVAlbumPickerController *imagePickerController, const PhotoAsset &asset, QWidget *parent = nullptr);
    ~MVAlbumGridItem() override;

    PhotoAsset asset() const { return m_asset; }
    bool selected() const { return m_selected; }
    // Shows or hides the veil and the checkmark; tells nobody.
    void setSelected(bool selected);

    MVAlbumGridItemDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(MVAlbumGridItemDelegate *delegate) { m_delegate.set(delegate); }
    MVAlbumPickerController *imagePickerController() const;

    ImageView *thumbnailImageView() const { return m_thumbnailImageView; }
    QWidget *selectionView() const { return m_selectionView; }
    ImageView *checkmarkImageView() const { return m_checkmarkImageView; }
    bool hasThumbnail() const { return m_thumbnailLoaded; }

    // The single tap.
    void tapDetected();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PhotoAsset m_asset;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_thumbnailLoaded = false;
    WeakDelegate<MVAlbumGridItemDelegate> m_delegate;
    QPointer<MVAlbumPickerController> m_imagePickerController;
    ImageView *m_thumbnailImageView = nullptr;
    QWidget *m_selectionView = nullptr;
    ImageView *m_checkmarkImageView = nullptr;
};
