#pragma once

#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "platform/photolibrary.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>

class CityViewController;
class QLabel;
class QPropertyAnimation;
class QVNavigationBar;
class RZImageView;
class SelectSexViewController;
class ServiceEnvelope;
class StateButton;
class UserInfo;
struct ServiceError;

// The member's profile, titled "我": the avatar, the region and the sex, each saved on its own
// as soon as it changes. The avatar comes from the album picker (after the photo access check),
// the region from the wheel that slides up from the bottom, the sex from a small panel over the
// screen. A save that the service takes updates the member state with the value that was sent.
// A row shows a new value only while its save runs: once the save is refused or fails it shows
// what the member state holds again, and after a save whose outcome was unknown it shows what the
// member's home data loaded again holds, as the service took it or not. While a save is held its
// row opens nothing.
//
// Object names for tests: "userProfile" (the screen), "mainScroll", "row0" to "row2", "userImage"
// (the avatar), "areaLbl", "sexLbl".
class UserImageViewController final : public CustomViewController, public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    enum Row { AvatarRow = 0, AreaRow = 1, SexRow = 2 };
    static constexpr int kSlideMs = 300;
    static constexpr int kWheelHeight = 240;
    // How much of the wheel shows while it is in.
    static constexpr int kWheelShown = 200;

    explicit UserImageViewController(QWidget *parent = nullptr);
    ~UserImageViewController() override;

    void viewDidLoad() override;

    QVTouchScrollview *mainScroll() const { return m_mainScroll; }
    StateButton *rowControl(int tag) const { return m_rows.value(tag); }
    RZImageView *userImage() const { return m_userImage; }
    QLabel *areaLbl() const { return m_areaLbl; }
    QLabel *sexLbl() const { return m_sexLbl; }
    CityViewController *cityPicker() const { return m_cityPicker; }
    SelectSexViewController *selectSexView() const { return m_selectSexView; }
    MVAlbumPickerController *albumPhotoPicker() const { return m_albumPhotoPicker.data(); }
    // The picture the member picked last; null before a pick.
    QImage pickedImage() const { return m_pickedImage; }
    // The y the wheel rests at while it is in, and while it is away.
    int wheelShownY() const;
    int wheelHiddenY() const;

    // The save of the row is running, or its unknown outcome is being settled.
    bool isSaveHeld(int tag) const;

    void selectCell(int tag);

    // The avatar.
    void StartImagePicker();
    void dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets);

    // The region wheel.
    void showAreaPicker();
    void hideAreaPicker();

    void showSexSelectView();

    void updateUserImage();
    void updateWithArea();
    void updateWithSexSelected();

private:
    void initializedNavigationBar();
    void initMainScroll();
    StateButton *addRow(int tag, int y, int height, const QString &title);
    QLabel *addValueLabel(StateButton *row, const QString &objectName, const QString &value);
    void slideWheelTo(int y);
    void reStartAlbumPhotoPickerView();
    // A region or sex save: the field travels outside the signature; on success the member
    // takes the value sent. Once answered, or failed, the row shows what the member holds.
    void saveField(WriteGuard &write, const QString &key, const QString &value,
                   void (UserInfo::*setter)(const QString &), void (UserImageViewController::*showSavedRow)());
    // Each row as the member state holds it.
    void showSavedAvatar();
    void showSavedArea();
    void showSavedSex();
    void memberRefreshed();

    QVNavigationBar *m_navigationBar = nullptr;
    QVTouchScrollview *m_mainScroll = nullptr;
    QList<StateButton *> m_rows;
    RZImageView *m_userImage = nullptr;
    QLabel *m_areaLbl = nullptr;
    QLabel *m_sexLbl = nullptr;
    CityViewController *m_cityPicker = nullptr;
    QPointer<QPropertyAnimation> m_wheelSlide;
    QPointer<MVAlbumPickerController> m_albumPhotoPicker;
    SelectSexViewController *m_selectSexView = nullptr;
    QImage m_pickedImage;
    // What the avatar shows: the member's address, or a picked picture not yet saved.
    QString m_shownHeadPic;
    bool m_showsPickedImage = false;
    // The three saves, each held on its own (one path saves every field: each field is a write of
    // its own); after a lost answer the member's home data is loaded again, the field perhaps
    // saved.
    WriteGuard m_avatarWrite{QStringLiteral("/user/update_user_info"), WriteGuard::Reload::MemberHome,
                             QStringLiteral("head_pic")};
    WriteGuard m_areaWrite{QStringLiteral("/user/update_user_info"), WriteGuard::Reload::MemberHome,
                           QStringLiteral("address")};
    WriteGuard m_sexWrite{QStringLiteral("/user/update_user_info"), WriteGuard::Reload::MemberHome,
                          QStringLiteral("sex")};
};
