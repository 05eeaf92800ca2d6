/*
 * The album list screen of the photo picker, with static helpers that its grid screen shares. The
 * album list loads once, asynchronously, the first time the table asks for its row count, and
 * addAssetsGroup files each album. The picker owns the selection: grid screens forward each tick
 * through selectOrDeSelectAsset. The finish and cancel paths hand the selection to the callbacks,
 * or to the delegate when there is none, and then clear it with
 * resetSelectItemsAndUpdateBadgeView, whose notification lets grid screens re-sync their ticks.
 * leaveAlbumPicker trims the navigation stack back to just below the first picker.
 */
#include "foundation/screenkit/mvalbumpickercontroller.h"

#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QPointer>

namespace {

// Title colours of the finish button when it is enabled and when it is disabled.
const QColor kFinishEnabled(0, 188, 0);
const QColor kFinishDisabled(195, 220, 199);

} // namespace

void MVAlbumPickerControllerDelegate::MVAlbumPickerController(class MVAlbumPickerController *,
                                                              const QList<PhotoAsset> &)
{}

void MVAlbumPickerControllerDelegate::MVAlbumPickerController(class MVAlbumPickerController *,
                                                              const std::optional<PhotoLibraryError> &)
{}

MVAlbumPickerController::MVAlbumPickerController(QWidget *parent) : CustomViewController(parent)
{
    // The phone's library asked once, at its creation, to save no picture (a way to have the
    // user asked for access early); the answer was ignored, and so it is here.
    static bool libraryTouched = false;
    if (!libraryTouched) {
        libraryTouched = true;
        PhotoLibrary::shared().writeImageToSavedPhotosAlbum(QImage(), nullptr, {});
    }
}

MVAlbumPickerController::~MVAlbumPickerController() = default;

QVNavigationBar *MVAlbumPickerController::addNavigationBar(CustomViewController *screen, const QString &title)
{
    addTopStrip(screen);
    // Back arrow image on the left and "取消" on the right. The screens' handlers treat operation
    // index 0 as the back arrow and any other index as "取消".
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), QStringLiteral("取消"), screen);
    bar->setObjectName(QStringLiteral("navigationBar"));
    return bar;
}

TableView *MVAlbumPickerController::addTableView(QWidget *screen)
{
    const QRect bounds = mainScreenBounds();
    // The table fills the space between the bar's bottom edge and the tool bar. With, say, a bar
    // bottom at 64 on a 568-high screen, it is 568 - 64 - 40 = 464 high.
    const int top = qRound(QVNavigationBar::kTop + QVNavigationBar::kHeight);
    auto *table = new TableView(TableViewStyle::Plain, screen);
    table->setGeometry(0, top, bounds.width(), bounds.height() - top - kToolBarHeight);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setSeparatorInset(0);
    table->setBackgroundColor(Qt::white);
    return table;
}

StateButton *MVAlbumPickerController::addToolBar(QWidget *screen)
{
    const QRect bounds = mainScreenBounds();
    auto *toolBar = new QWidget(screen);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // Pinned to the bottom of the main screen bounds, with a one-pixel hairline along its top.
    toolBar->setGeometry(0, bounds.height() - kToolBarHeight, bounds.width(), kToolBarHeight);
    fillBackground(toolBar, Qt::white);
    auto *line = new QWidget(toolBar);
    line->setObjectName(QStringLiteral("toolBarLine"));
    line->setGeometry(0, 0, bounds.width(), 1);
    fillBackground(line, Palette::Hairline);

    auto *finish = new StateButton(QStringLiteral("完成"), toolBar);
    finish->setObjectName(QStringLiteral("finishBt"));
    finish->setGeometry(bounds.width() - 80, 0, 80, kToolBarHeight);
    finish->setBackgroundColor(Qt::transparent);
    finish->setTitleColor(kFinishEnabled);
    finish->setTitleColor(kFinishDisabled, StateButton::State::Disabled);
    finish->setTitleFont(systemFontOfSize(17));
    // Starts disabled; the owning screen enables it from the picker's selection.
    finish->setEnabled(false);
    return finish;
}

void MVAlbumPickerController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Qt::white);
    m_navigationBar = addNavigationBar(this, QStringLiteral("相册"));
    // The handler runs later on the main thread; the QPointer makes it a no-op once the picker has
    // been deleted.
    const QPointer<MVAlbumPickerController> self(this);
    m_navigationBar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        dispatchMain([self, index] {
            if (!self)
                return;
            // Index 0 is the back arrow. It takes the cancel path, which leaves only when neither
            // a cancel callback nor a delegate is set.
            if (index == 0) {
                self->albumPickerViewTouchCancelBtn();
                return;
            }
            // The selection is cleared, and the reset notification posted, before the picker and
            // the screens above it leave.
            self->resetSelectItemsAndUpdateBadgeView();
            leaveAlbumPicker(self);
        });
    });

    m_albumListTableView = addTableView(this);
    m_albumListTableView->setObjectName(QStringLiteral("albumListTableView"));
    m_albumListTableView->setRowHeight(kRowHeight);
    m_albumListTableView->setDataSource(this);
    m_albumListTableView->setDelegate(this);

    m_finishBt = addToolBar(this);
    connect(m_finishBt, &StateButton::clicked, this, &MVAlbumPickerController::albumReviewViewTouchDoneBtn);
    updateAlbumPickerViewDoneBadge();
    // The first row count reads assetsGroups, which starts the album load.
    m_albumListTableView->reloadData();
}

// Every readable photo is turned upright, but only the last result is kept. An empty list returns
// a null image without a warning.
QImage MVAlbumPickerController::lastUprightImage(const QList<PhotoAsset> &assets)
{
    QImage picture;
    for (const PhotoAsset &asset : assets) {
        const QImage image = asset.fullScreenImage();
        if (!image.isNull())
            picture = OperatorCenter::shareInstance()->fixOrientation(image);
    }
    if (picture.isNull() && !assets.isEmpty())
        qCWarning(lcAlbumPicker) << "no picked photo could be read";
    return picture;
}

MVAlbumPickerController *MVAlbumPickerController::keptPicker(ViewController *screen)
{
    // One picker per screen, pushed again each time: its album list is read once.
    auto *picker = new MVAlbumPickerController;
    picker->setShouldShowSavedPhotosOnTop(true);
    picker->setHidesBottomBarWhenPushed(true);
    picker->setKeptBy(screen);
    return picker;
}

void MVAlbumPickerController::pushForOnePhoto(ViewController *screen, QPointer<MVAlbumPickerController> &picker,
                                              std::function<void(const QList<PhotoAsset> &assets)> picked)
{
    // Without a navigation stack, nothing is made or pushed.
    NavigationController *navigation = screen->navigationController();
    if (!navigation) {
        qCWarning(lcAlbumPicker) << "no navigation stack to push the album picker onto";
        return;
    }
    // A picker deleted with its stack has cleared the QPointer, so a fresh one is made here.
    if (!picker)
        picker = keptPicker(screen);
    // Set on every call, together with both callbacks, so a reused picker always serves one photo
    // for this screen.
    picker->setMaximumNumberOfPhotosToBeSelected(1);
    QPointer<ViewController> guard(screen);
    picker->handleAlbumPickingMediaResultFinishBlock(
        [guard, picked = std::move(picked)](const QList<PhotoAsset> &assets) {
            if (!guard)
                return;
            picked(assets);
            // The picker leaves after a delay. guard is tested again because the screen may go
            // within those 0.3 s.
            dispatchAfter(0.3, guard, [guard] {
                if (guard)
                    leaveAlbumPicker(guard);
            });
        },
        [guard](const std::optional<PhotoLibraryError> &) {
            if (guard)
                leaveAlbumPicker(guard);
        });
    // A picker already in the stack (the user is still on it or on its grid) is not pushed a
    // second time.
    if (!navigation->viewControllers().contains(picker))
        navigation->pushViewController(picker, true);
}

void MVAlbumPickerController::handleAlbumPickingMediaResultFinishBlock(DidFinishedBlock finish, DidFailedBlock failed)
{
    m_didFinishedBlock = std::move(finish);
    m_didFailedBlock = std::move(failed);
}

void MVAlbumPickerController::selectOrDeSelectAsset(MVAlbumGridItem *item, bool state)
{
    if (!item)
        return;
    // Works on a copy and stores it back. Ticking appends, which keeps tick order. Unticking
    // removes the first equal asset, so [A, B] minus A gives [B]; an asset not present changes
    // nothing.
    QList<PhotoAsset> selection = m_selection;
    if (state) {
        selection.append(item->asset());
    } else {
        const qsizetype index = selection.indexOf(item->asset());
        if (index >= 0)
            selection.removeAt(index);
    }
    m_selection = selection;
    updateAlbumPickerViewDoneBadge();
}

void MVAlbumPickerController::albumReviewViewTouchDoneBtn()
{
    // The selection is copied before any callback runs, since the callback may reset it or delete
    // the picker.
    const QList<PhotoAsset> assets = m_selection;
    const QPointer<MVAlbumPickerController> self(this);
    // The finish block comes before the delegate. With neither, nothing happens and the selection
    // stays.
    if (m_didFinishedBlock) {
        // Copied, so the running function survives if the callback replaces the picker's callbacks
        // while it runs.
        const DidFinishedBlock finished = m_didFinishedBlock;
        finished(assets);
    } else if (MVAlbumPickerControllerDelegate *delegate = m_delegate.get()) {
        delegate->MVAlbumPickerController(this, assets);
    } else {
        return;
    }
    // Resets only if the callback left the picker alive.
    if (self)
        self->resetSelectItemsAndUpdateBadgeView();
}

void MVAlbumPickerController::albumPickerViewTouchCancelBtn()
{
    const QPointer<MVAlbumPickerController> self(this);
    // Same order as finish: the cancel block first, then the delegate with no error.
    if (m_didFailedBlock) {
        const DidFailedBlock failed = m_didFailedBlock;
        failed(std::nullopt);
    } else if (MVAlbumPickerControllerDelegate *delegate = m_delegate.get()) {
        delegate->MVAlbumPickerController(this, std::optional<PhotoLibraryError>());
    } else {
        // Nobody would take the member back: the back arrow must not be a dead end.
        resetSelectItemsAndUpdateBadgeView();
        leaveAlbumPicker(this);
        return;
    }
    if (self)
        self->resetSelectItemsAndUpdateBadgeView();
}

void MVAlbumPickerController::resetSelectItemsAndUpdateBadgeView()
{
    m_selection.clear();
    if (m_finishBt)
        m_finishBt->setEnabled(false);
    // Posted with no object. Grid screens observe it and re-tick their items from the now empty
    // selection.
    NotificationCenter::defaultCenter().postNotificationName(MVAlbumPickerFinishedPickImageNotification);
}

void MVAlbumPickerController::updateAlbumPickerViewDoneBadge()
{
    // The button is enabled exactly when something is ticked.
    if (m_finishBt)
        m_finishBt->setEnabled(!m_selection.isEmpty());
}

void MVAlbumPickerController::leaveAlbumPicker(ViewController *from)
{
    // A null screen, or one outside any navigation stack, leaves nothing.
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return;
    const QList<ViewController *> stack = navigation->viewControllers();
    // Only the first picker counts: the stack [Home, Compose, Picker, Grid] finds it at index 2
    // and becomes [Home, Compose]. With no picker in the stack, nothing changes.
    for (int i = 0; i < stack.size(); ++i) {
        if (qobject_cast<class MVAlbumPickerController *>(stack.at(i))) {
            // A picker at the root has nothing below it to go back to.
            if (i > 0)
                navigation->setViewControllers(stack.mid(0, i), true);
            return;
        }
    }
}

QList<PhotoAlbum> MVAlbumPickerController::assetsGroups()
{
    // The first call starts the asynchronous load and returns the list as it stands, usually
    // empty. The table reloads when the albums arrive.
    if (!m_assetsGroupsRequested)
        loadAssetsGroups();
    return m_assetsGroups;
}

void MVAlbumPickerController::loadAssetsGroups()
{
    // Marked before loading, so a failed load is not retried for this picker.
    m_assetsGroupsRequested = true;
    m_assetsGroups.clear();
    const QPointer<MVAlbumPickerController> self(this);
    // The albums are read on a worker thread; the list and the table change here only.
    PhotoLibrary::shared().enumerateGroups(
        this,
        [self](const QList<PhotoAlbum> &albums) {
            if (!self)
                return;
            // addAssetsGroup files each album, then the table re-reads its rows.
            for (const PhotoAlbum &album : albums)
                self->addAssetsGroup(album);
            if (self->m_albumListTableView)
                self->m_albumListTableView->reloadData();
        },
        [self](const PhotoLibraryError &error) {
            qCWarning(lcAlbumPicker).noquote() << QStringLiteral("A problem occured. Error: %1").arg(error.description);
            // A failure goes only to the cancel block, not to the delegate, and the picker does
            // not leave.
            if (self && self->m_didFailedBlock) {
                const DidFailedBlock failed = self->m_didFailedBlock;
                failed(error);
            }
        });
}

void MVAlbumPickerController::addAssetsGroup(const PhotoAlbum &album)
{
    // Without the saved-photos-on-top option, albums keep their delivery order.
    if (!m_shouldShowSavedPhotosOnTop) {
        m_assetsGroups.append(album);
        return;
    }
    const int type = int(album.type);
    // With the option on, the photo stream is dropped and saved photos go first. Album types
    // numbered above SavedPhotos go in at index 1, just after the first entry: [Saved, X] plus
    // such an album gives [Saved, New, X], and an empty list takes it at index 0. Other types are
    // appended.
    if (album.type == PhotoAlbumType::PhotoStream)
        return;
    if (album.type == PhotoAlbumType::SavedPhotos)
        m_assetsGroups.prepend(album);
    else if (type > int(PhotoAlbumType::SavedPhotos))
        m_assetsGroups.insert(qMin<qsizetype>(1, m_assetsGroups.size()), album);
    else
        m_assetsGroups.append(album);
}

int MVAlbumPickerController::numberOfRowsInSection(TableView *, int)
{
    return int(assetsGroups().size());
}

TableViewCell *MVAlbumPickerController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // value() yields a default album for a row beyond the list.
    const PhotoAlbum album = m_assetsGroups.value(indexPath.row);
    // A new cell on every call; no cell is reused.
    auto *cell = new TableViewCell(TableViewCellStyle::Value1);
    cell->setObjectName(QStringLiteral("albumCell%1").arg(indexPath.row));
    cell->textLabel()->setText(album.name);
    cell->detailTextLabel()->setText(QString::number(album.numberOfAssets));
    QPixmap poster = QPixmap::fromImage(album.posterImage());
    if (!poster.isNull()) {
        // The poster fills the row's height.
        poster.setDevicePixelRatio(qreal(poster.height()) / kRowHeight);
        cell->imageView()->setPixmap(poster);
    }
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<qreal> MVAlbumPickerController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void MVAlbumPickerController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselected at once, so the row does not stay highlighted after the grid is pushed.
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The row is checked again, since the album list may have changed after the table was drawn.
    if (indexPath.row < 0 || indexPath.row >= m_assetsGroups.size())
        return;
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The grid gets this picker, through which its ticks reach the selection.
    auto *review = new MVAlbumReviewController(this, m_assetsGroups.at(indexPath.row));
    review->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(review, true);
}
