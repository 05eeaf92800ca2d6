/*
 * The photo grid of one album, pushed from the album list. Its grid items are made once the
 * album's photos are listed, kept in m_assets and parked on a hidden shelf. Each table row is a
 * fresh MVAlbumGridCell that borrows up to four items and hands them back when it is destroyed.
 * Ticks go through the item delegate to the picker, which owns the selection. The finish button,
 * and the ticks after a reset notification, are re-read from that selection.
 */
#include "foundation/screenkit/mvalbumreviewcontroller.h"

#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/notificationcenter.h"

#include <algorithm>
#include <cmath>

namespace {

// A row of the grid. The items belong to the grid screen: when the table lets go of a row,
// the items it still shows go back to the screen's shelf.
class MVAlbumGridCell final : public TableViewCell
{
public:
    // The cell reparents the items into its content view; the shelf is where they return, so the
    // grid screen keeps them.
    MVAlbumGridCell(const QList<MVAlbumGridItem *> &items, QWidget *shelf) : m_shelf(shelf)
    {
        setSelectionStyle(TableViewCellSelectionStyle::None);
        const qreal gap = MVAlbumReviewController::itemGap();
        for (int i = 0; i < items.size(); ++i) {
            MVAlbumGridItem *item = items.at(i);
            item->setParent(contentView());
            // x = gap + i * (gap + 75) and y = gap. On a 320-wide screen the gap is 4, so the four
            // items sit at x 4, 83, 162 and 241.
            item->setGeometry(qRound(gap + i * (gap + MVAlbumGridItem::kSide)), qRound(gap), MVAlbumGridItem::kSide,
                              MVAlbumGridItem::kSide);
            item->show();
            m_items.append(item);
        }
    }
    ~MVAlbumGridCell() override
    {
        for (const auto &item : std::as_const(m_items)) {
            // An item that a newer cell has already taken stays there. One still here goes back to
            // the shelf, hidden, so it is not deleted with the cell.
            if (item && item->parentWidget() == contentView()) {
                item->hide();
                item->setParent(m_shelf);
            }
        }
    }

private:
    // QPointers, so items deleted by a reload are skipped.
    QList<QPointer<MVAlbumGridItem>> m_items;
    QPointer<QWidget> m_shelf;
};

} // namespace

MVAlbumReviewController::MVAlbumReviewController(MVAlbumPickerController *albumPicker, const PhotoAlbum &assetsGroups,
                                                 QWidget *parent)
    : CustomViewController(parent), m_albumPicker(albumPicker), m_assetsGroups(assetsGroups)
{
    // Hidden holder for the items no row shows; as its children, they live as long as the screen.
    m_itemShelf = new QWidget(this);
    m_itemShelf->setObjectName(QStringLiteral("itemShelf"));
    m_itemShelf->hide();
    // The reset notification is handled again on the main thread; the QPointer drops it if the
    // screen is gone by then.
    NotificationCenter::defaultCenter().addObserver(this, MVAlbumPickerFinishedPickImageNotification,
                                                    [this](const Notification &) {
                                                        const QPointer<MVAlbumReviewController> self(this);
                                                        dispatchMain([self] {
                                                            if (self)
                                                                self->reloadGrid();
                                                        });
                                                    });
}

MVAlbumReviewController::~MVAlbumReviewController() = default;

MVAlbumPickerController *MVAlbumReviewController::albumPicker() const
{
    return m_albumPicker.data();
}

int MVAlbumReviewController::itemsPerRow()
{
    // A phone in portrait; the window never turns and is never a tablet's.
    return 4;
}

// Four items and five equal gaps share the width: (320 - 4 * 75) / 5 = 4 on a 320-wide screen.
qreal MVAlbumReviewController::itemGap()
{
    const int perRow = itemsPerRow();
    return (mainScreenBounds().width() - perRow * qreal(MVAlbumGridItem::kSide)) / (perRow + 1);
}

qreal MVAlbumReviewController::gridRowHeight()
{
    // Items start one gap below a row's top and end at its bottom edge, so rows are 79 high on
    // that screen.
    return itemGap() + MVAlbumGridItem::kSide;
}

void MVAlbumReviewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Qt::white);
    m_navigationBar = MVAlbumPickerController::addNavigationBar(this, m_assetsGroups.name);
    const QPointer<MVAlbumReviewController> self(this);
    m_navigationBar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        dispatchMain([self, index] {
            if (!self)
                return;
            // Index 0 is the back arrow. Any other index is "取消": it clears the picker's selection
            // and leaves the picker and every screen above it.
            if (index == 0) {
                self->backToPreView();
                return;
            }
            if (MVAlbumPickerController *picker = self->albumPicker())
                picker->resetSelectItemsAndUpdateBadgeView();
            MVAlbumPickerController::leaveAlbumPicker(self);
        });
    });

    m_reviewTable = MVAlbumPickerController::addTableView(this);
    m_reviewTable->setObjectName(QStringLiteral("reviewTable"));
    // Rows cannot be selected; taps reach the grid items themselves.
    m_reviewTable->setAllowsSelection(false);
    m_reviewTable->setDataSource(this);
    m_reviewTable->setDelegate(this);

    m_finishBt = MVAlbumPickerController::addToolBar(this);
    // The finish button defers to the picker's finish path on the main thread. It does nothing if
    // this screen or the picker is gone.
    connect(m_finishBt, &StateButton::clicked, this, [self] {
        dispatchMain([self] {
            if (self && self->albumPicker())
                self->albumPicker()->albumReviewViewTouchDoneBtn();
        });
    });
    updateFinishButton();
    // There are no items yet, so this first load shows no rows.
    m_reviewTable->reloadData();

    // The photos are listed only after kLoadDelaySeconds.
    dispatchAfter(kLoadDelaySeconds, this, [this] { loadAssets(); });
}

// Items deleted since they were stored are skipped.
QList<MVAlbumGridItem *> MVAlbumReviewController::assets() const
{
    QList<MVAlbumGridItem *> items;
    for (const auto &item : m_assets) {
        if (item)
            items.append(item);
    }
    return items;
}

QList<PhotoAsset> MVAlbumReviewController::selectedAssets() const
{
    // In grid order, not in the order the photos were ticked.
    QList<PhotoAsset> selected;
    for (MVAlbumGridItem *item : assets()) {
        if (item->selected())
            selected.append(item->asset());
    }
    return selected;
}

void MVAlbumReviewController::loadAssets()
{
    // Items from an earlier load are deleted later and forgotten, so a reload starts from an empty
    // grid.
    for (const auto &item : std::as_const(m_assets)) {
        if (item)
            item->deleteLater();
    }
    m_assets.clear();
    const QPointer<MVAlbumReviewController> self(this);
    // The photos are listed on a worker thread; their items are built here, on the main thread.
    PhotoLibrary::shared().enumerateAssets(
        m_assetsGroups, this,
        [self](const QList<PhotoAsset> &photos) {
            if (self)
                self->showAssets(photos);
        },
        [self](const PhotoLibraryError &error) {
            qCWarning(lcAlbumPicker).noquote() << QStringLiteral("A problem occured. Error: %1").arg(error.description);
            // On failure the grid stays empty but counts as loaded.
            if (self)
                self->m_loaded = true;
        });
}

void MVAlbumReviewController::showAssets(const QList<PhotoAsset> &photos)
{
    // If the picker is gone, nothing shows as ticked.
    const QList<PhotoAsset> chosen = m_albumPicker ? m_albumPicker->selection() : QList<PhotoAsset>();
    QList<MVAlbumGridItem *> items;
    for (const PhotoAsset &photo : photos) {
        auto *item = new MVAlbumGridItem(m_albumPicker, photo, m_itemShelf);
        item->setDelegate(this);
        item->setSelected(chosen.contains(photo));
        // Prepending reverses the listed order. The stable sort then orders by date, oldest first,
        // and photos with the same date keep that reversed order.
        items.prepend(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const MVAlbumGridItem *a, const MVAlbumGridItem *b) {
        return a->asset().date() < b->asset().date();
    });
    for (MVAlbumGridItem *item : std::as_const(items))
        m_assets.append(item);
    m_loaded = true;
    m_reviewTable->reloadData();
    updateFinishButton();
    // Scrolls to the bottom of the last row: 10 photos make 3 rows, and row 2 is brought to the
    // bottom of the view.
    const int rows = numberOfRowsInSection(m_reviewTable, 0);
    // The newest photos show first.
    if (rows > 0)
        m_reviewTable->scrollToRowAtIndexPath({0, rows - 1}, TableViewScrollPosition::Bottom, false);
}

void MVAlbumReviewController::reloadGrid()
{
    // After a reset the ticks follow the picker's selection again.
    const QList<PhotoAsset> chosen = m_albumPicker ? m_albumPicker->selection() : QList<PhotoAsset>();
    for (MVAlbumGridItem *item : assets())
        item->setSelected(chosen.contains(item->asset()));
    if (m_reviewTable)
        m_reviewTable->reloadData();
    updateFinishButton();
}

void MVAlbumReviewController::updateFinishButton()
{
    if (m_finishBt)
        m_finishBt->setEnabled(m_albumPicker && !m_albumPicker->selection().isEmpty());
}

int MVAlbumReviewController::numberOfRowsInSection(TableView *, int)
{
    const qsizetype count = m_assets.size();
    // Rounds up: 10 items give (10 + 3) / 4 = 3 rows, and 0 items give none.
    return int((count + itemsPerRow() - 1) / itemsPerRow());
}

TableViewCell *MVAlbumReviewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    QList<MVAlbumGridItem *> items;
    const int perRow = itemsPerRow();
    for (int i = 0; i < perRow; ++i) {
        // Row r holds indices 4r to 4r + 3, cut short at the end: with 10 items, row 2 holds 8 and
        // 9. A deleted item is skipped, so the row's later items move left.
        const qsizetype index = qsizetype(indexPath.row) * perRow + i;
        if (index >= m_assets.size())
            break;
        if (MVAlbumGridItem *item = m_assets.at(index))
            items.append(item);
    }
    // A new cell on each call. It takes the items from the shelf or from an older cell.
    auto *cell = new MVAlbumGridCell(items, m_itemShelf);
    cell->setObjectName(QStringLiteral("gridRow%1").arg(indexPath.row));
    return cell;
}

std::optional<qreal> MVAlbumReviewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return gridRowHeight();
}

bool MVAlbumReviewController::mvAlbumGridItemCanSelected(MVAlbumGridItem *)
{
    if (!m_albumPicker)
        return false;
    const qsizetype selected = m_albumPicker->selection().size();
    // Allowed when nothing is ticked or fewer than the maximum are. With a maximum of 1 the second
    // tick is refused, and a maximum of 0 still lets the first tick through. With no picker,
    // nothing can be ticked.
    return selected == 0 || selected < m_albumPicker->maximumNumberOfPhotosToBeSelected();
}

void MVAlbumReviewController::mvAlbumGridItem(MVAlbumGridItem *item, bool didChangeSelectionState)
{
    // The picker records the change, then the button follows the new selection.
    if (m_albumPicker)
        m_albumPicker->selectOrDeSelectAsset(item, didChangeSelectionState);
    updateFinishButton();
}
