#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/tableview.h"
#include "platform/photolibrary.h"

#include <QList>
#include <QPointer>

class MVAlbumPickerController;
class QVNavigationBar;
class StateButton;

// The photo grid of one album, pushed by the album picker: four thumbnails to a row on a phone,
// oldest first and scrolled to the newest. A tap ticks or unticks a photo within the picker's
// limit; "完成" hands the picker's selection over, "取消" leaves the picker, the back arrow
// returns to the album list with the ticks kept.
//
// Object names for tests: "reviewTable", "finishBt".
class MVAlbumReviewController final : public CustomViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public MVAlbumGridItemDelegate
{
    Q_OBJECT

public:
    // The photos load this long after the screen is built, once its push is under way.
    static constexpr double kLoadDelaySeconds = 0.2;

    MVAlbumReviewController(MVAlbumPickerController *albumPicker, const PhotoAlbum &assetsGroups,
                            QWidget *parent = nullptr);
    ~MVAlbumReviewController() override;

    void viewDidLoad() override;

    MVAlbumPickerController *albumPicker() const;
    PhotoAlbum assetsGroups() const { return m_assetsGroups; }
    QList<MVAlbumGridItem *> assets() const;
    QList<PhotoAsset> selectedAssets() const;
    bool hasLoadedAssets() const { return m_loaded; }

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    TableView *reviewTable() const { return m_reviewTable; }
    StateButton *finishBt() const { return m_finishBt; }

    // Grid geometry for the main screen's width.
    static int itemsPerRow();
    static qreal itemGap();
    static qreal gridRowHeight();

    // TableViewDataSource, TableViewDelegate
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // MVAlbumGridItemDelegate
    bool mvAlbumGridItemCanSelected(MVAlbumGridItem *item) override;
    void mvAlbumGridItem(MVAlbumGridItem *item, bool didChangeSelectionState) override;

private:
    void loadAssets();
    void showAssets(const QList<PhotoAsset> &photos);
    void updateFinishButton();
    void reloadGrid();

    QPointer<MVAlbumPickerController> m_albumPicker;
    PhotoAlbum m_assetsGroups;
    QList<QPointer<MVAlbumGridItem>> m_assets;
    // Holds the grid items while no row shows them: rows come and go with the table's reloads.
    QWidget *m_itemShelf = nullptr;
    bool m_loaded = false;
    QVNavigationBar *m_navigationBar = nullptr;
    TableView *m_reviewTable = nullptr;
    StateButton *m_finishBt = nullptr;
};
