#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/weakdelegate.h"
#include "platform/photolibrary.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MVAlbumGridItem;
class QVNavigationBar;
class StateButton;

// Posted (without object) whenever the picker's selection is reset.
inline const QString MVAlbumPickerFinishedPickImageNotification =
    QStringLiteral("MVAlbumPickerFinishedPickImageNotification");

// Used only where the matching callback is missing. Both operations share the phone's first
// selector piece, the picker's class name, and so name the class with `class`.
class MVAlbumPickerControllerDelegate
{
public:
    virtual ~MVAlbumPickerControllerDelegate() = default;
    virtual void MVAlbumPickerController(class MVAlbumPickerController *picker,
                                         const QList<PhotoAsset> &didFinishedPickingMediaWithInfo);
    virtual void MVAlbumPickerController(class MVAlbumPickerController *picker,
                                         const std::optional<PhotoLibraryError> &didFailPickingMediaWithError);
};

// The album list of the multi-photo picker: a screen pushed by the screens that attach photos.
// Tapping an album pushes its photo grid (MVAlbumReviewController); "完成" on either screen hands
// the ticked photos, in the order they were ticked, to the finish callback; the back arrow hands
// nothing to the cancel callback; "取消" on either screen leaves the picker, and every screen
// above it, without a callback. The picker never leaves by itself after a callback: the
// presenting screen's callbacks go back to where they want to be.
//
// A navigation controller deletes the screens that leave its stack, so a presenting screen
// keeps the picker in a QPointer and makes a new one when the last is gone.
//
// Object names for tests: "albumListTableView", "finishBt".
class MVAlbumPickerController : public CustomViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    using DidFinishedBlock = std::function<void(const QList<PhotoAsset> &assets)>;
    using DidFailedBlock = std::function<void(const std::optional<PhotoLibraryError> &error)>;

    static constexpr qreal kRowHeight = 57;
    static constexpr int kToolBarHeight = 40;

    explicit MVAlbumPickerController(QWidget *parent = nullptr);
    ~MVAlbumPickerController() override;

    void viewDidLoad() override;

    qint64 maximumNumberOfPhotosToBeSelected() const { return m_maximumNumberOfPhotosToBeSelected; }
    void setMaximumNumberOfPhotosToBeSelected(qint64 maximum) { m_maximumNumberOfPhotosToBeSelected = maximum; }
    bool shouldShowSavedPhotosOnTop() const { return m_shouldShowSavedPhotosOnTop; }
    void setShouldShowSavedPhotosOnTop(bool onTop) { m_shouldShowSavedPhotosOnTop = onTop; }

    // Replaces both callbacks.
    void handleAlbumPickingMediaResultFinishBlock(DidFinishedBlock finish, DidFailedBlock failed);
    MVAlbumPickerControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(MVAlbumPickerControllerDelegate *delegate) { m_delegate.set(delegate); }

    // The assets of the ticked grid items, in the order they were ticked. The grid items go
    // with their screen; the selection outlives it.
    QList<PhotoAsset> selection() const { return m_selection; }
    void selectOrDeSelectAsset(MVAlbumGridItem *item, bool state);

    // The albums; the first read starts loading them, once for the picker's life.
    QList<PhotoAlbum> assetsGroups();

    void albumReviewViewTouchDoneBtn();
    void albumPickerViewTouchCancelBtn();
    void resetSelectItemsAndUpdateBadgeView();
    void updateAlbumPickerViewDoneBadge();

    // "取消": the first album picker in the stack of from's navigation controller, and every
    // screen above it, leave (animated).
    static void leaveAlbumPicker(ViewController *from);

    // A new picker for the screens that attach photos (saved photos first, the tab bar hidden),
    // kept by screen: it outlives each visit and goes with screen.
    static MVAlbumPickerController *keptPicker(ViewController *screen);
    // The picker for one photo as a screen opens it: made on first use (keptPicker) and kept in
    // picker, pushed over screen unless it is in the stack already. picked gets the photos;
    // 0.3 s later (or at once when the picking fails) the picker and what lies above it leave.
    // Nothing runs once screen is gone.
    static void pushForOnePhoto(ViewController *screen, QPointer<MVAlbumPickerController> &picker,
                                std::function<void(const QList<PhotoAsset> &assets)> picked);
    // The last of the picked photos that can be read, upright; null when none can.
    static QImage lastUprightImage(const QList<PhotoAsset> &assets);

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    TableView *albumListTableView() const { return m_albumListTableView; }
    StateButton *finishBt() const { return m_finishBt; }

    // Builds the top strip and the bar, the list and the tool bar that the picker's two
    // screens share; the finish button starts disabled.
    static QVNavigationBar *addNavigationBar(CustomViewController *screen, const QString &title);
    static TableView *addTableView(QWidget *screen);
    static StateButton *addToolBar(QWidget *screen);

    // TableViewDataSource, TableViewDelegate
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void loadAssetsGroups();
    void addAssetsGroup(const PhotoAlbum &album);

    qint64 m_maximumNumberOfPhotosToBeSelected = 0;
    bool m_shouldShowSavedPhotosOnTop = false;
    QList<PhotoAsset> m_selection;
    DidFinishedBlock m_didFinishedBlock;
    DidFailedBlock m_didFailedBlock;
    WeakDelegate<MVAlbumPickerControllerDelegate> m_delegate;
    QList<PhotoAlbum> m_assetsGroups;
    bool m_assetsGroupsRequested = false;
    QVNavigationBar *m_navigationBar = nullptr;
    TableView *m_albumListTableView = nullptr;
    StateButton *m_finishBt = nullptr;
};
