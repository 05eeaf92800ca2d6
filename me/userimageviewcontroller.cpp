/*
 * Builds the profile screen with three rows (avatar, area and sex) and saves each change to the
 * service as soon as it is made. Each row has its own WriteGuard; while it is held, the row opens
 * nothing and its picker's callback drops a choice. Area and sex are saved through saveField, and
 * the avatar through updateUserImage with the picked image encoded. Both start from the same
 * signed base parameters and write the member state on a taken save. A refused or failed save
 * redraws its row from the member state, and a member reload redraws only the rows whose save is
 * being settled.
 */
#include "me/userimageviewcontroller.h"

#include "account/accountform.h"
#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/photoaccess.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/service/serviceenvelope.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "me/cityviewcontroller.h"
#include "me/logging.h"
#include "me/profilereplies.h"
#include "me/selectsexviewcontroller.h"
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QPropertyAnimation>

namespace {

const QString kUpdateUserInfoPath = QStringLiteral("/user/update_user_info");
const QString kProfileSaved = QStringLiteral("修改成功");
const QString kNotFilledIn = QStringLiteral("未填写");

QPixmap avatarPlaceholder()
{
    return bundleImage(QStringLiteral("userImg.png"));
}

QString shownValue(const QString &value)
{
    // A value OperatorCenter does not accept is shown as "未填写".
    return OperatorCenter::shareInstance()->isCurrentStringAvailable(value) ? value : kNotFilledIn;
}

// The parameters every save signs.
QVariantMap signedProfileParameters()
{
    // Each save later inserts its own field into the map this returns.
    QVariantMap parameters{
        {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
    };
    return md5(parameters);
}

// What a save that was not taken shows: the service's words where it sent some, else the save's
// own failure text.
void showProfileRefusal(const ServiceEnvelope &reply, const QString &failure)
{
    // The service's own message stays up for 1.0; the fallback text for 0.8.
    if (reply.hasMessage())
        StatusOverlay::dismissWithError(reply.message(), 1.0);
    else
        StatusOverlay::dismissWithError(failure, 0.8);
}

} // namespace

UserImageViewController::UserImageViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("userProfile"));
    setTitle(QStringLiteral("我"));
}

UserImageViewController::~UserImageViewController() = default;

void UserImageViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    initializedNavigationBar();
    initMainScroll();
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { memberRefreshed(); });
}

void UserImageViewController::initializedNavigationBar()
{
    m_navigationBar = addBackNavigationBar(this, title());
}

StateButton *UserImageViewController::addRow(int tag, int y, int height, const QString &title)
{
    const int w = mainScreenBounds().width();
    auto *row = new StateButton(m_mainScroll->contentView());
    // Each row's object name carries its tag, and its click reaches selectCell with that tag.
    row->setObjectName(QStringLiteral("row%1").arg(tag));
    row->setGeometry(0, y, w, height);
    row->setBackgroundColor(Qt::white);
    connect(row, &StateButton::clicked, this, [this, tag] { selectCell(tag); });

    auto *titleLabel = new Label(title, row);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(systemFontOfSize(15));
    titleLabel->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(Palette::DarkText.name()));
    titleLabel->setGeometry(10, 0, 50, height);
    // The title lets clicks pass through to the row button beneath it; the value label does the
    // same.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->show();
    m_rows.append(row);
    return row;
}

QLabel *UserImageViewController::addValueLabel(StateButton *row, const QString &objectName, const QString &value)
{
    // The value spans from x 60 to 10 short of the right edge and is aligned right.
    QLabel *label = addPlainLabel(row, QRect(60, 0, mainScreenBounds().width() - 70, row->height()), shownValue(value),
                                  systemFontOfSize(15), Palette::SecondaryText, objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void UserImageViewController::initMainScroll()
{
    m_mainScroll = AccountForm::addFormScrollView(this, this, QStringLiteral("mainScroll"));
    const int w = mainScreenBounds().width();
    UserInfo *member = UserInfo::shareInstance();
    OperatorCenter *center = OperatorCenter::shareInstance();

    // Layout: the avatar row spans 1 to 61, the area row 71 to 115 and the sex row 116 to 160. The
    // 1-pixel gap between area and sex shows the page background as a line.
    StateButton *avatarRow = addRow(AvatarRow, 1, 60, QStringLiteral("头像"));
    m_userImage = new RZImageView(QRect(w - 50, 10, 40, 40), avatarRow);
    m_userImage->setObjectName(QStringLiteral("userImage"));
    m_userImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString headPic = member->head_pic();
    // The shown address is recorded so showSavedAvatar can skip reloading the same picture.
    m_shownHeadPic = headPic;
    if (center->isCurrentStringAvailable(headPic))
        m_userImage->setImageWithMVURL(QUrl(headPic), avatarPlaceholder());
    else
        m_userImage->setImage(avatarPlaceholder());

    m_areaLbl =
        addValueLabel(addRow(AreaRow, 71, 44, QStringLiteral("地区")), QStringLiteral("areaLbl"), member->address());
    m_sexLbl = addValueLabel(addRow(SexRow, 116, 44, QStringLiteral("性别")), QStringLiteral("sexLbl"), member->sex());
    m_avatarWrite.showHeldOn(rowControl(AvatarRow));
    m_areaWrite.showHeldOn(rowControl(AreaRow));
    m_sexWrite.showHeldOn(rowControl(SexRow));
    m_mainScroll->show();

    // A member whose sex the service has sent at all is refreshed; the rows keep what they show.
    if (!member->sex().isNull()) {
        member->getData();
        if (center->isCurrentStringAvailable(headPic))
            m_userImage->setImageWithMVURL(QUrl(headPic), avatarPlaceholder());
    }
}

bool UserImageViewController::isSaveHeld(int tag) const
{
    // Tags other than the three rows are never held.
    switch (tag) {
    case AvatarRow:
        return m_avatarWrite.isHeld();
    case AreaRow:
        return m_areaWrite.isHeld();
    case SexRow:
        return m_sexWrite.isHeld();
    default:
        return false;
    }
}

void UserImageViewController::selectCell(int tag)
{
    // A row whose save is held opens nothing: a choice made now could not be saved.
    if (isSaveHeld(tag))
        return;
    switch (tag) {
    case AvatarRow:
        // The wheel slides away before the image picker or the sex panel opens, so only one
        // chooser shows at a time.
        hideAreaPicker();
        StartImagePicker();
        break;
    case AreaRow:
        showAreaPicker();
        break;
    case SexRow:
        hideAreaPicker();
        showSexSelectView();
        break;
    default:
        break;
    }
}

int UserImageViewController::wheelHiddenY() const
{
    // Before the screen has a height, the screen bounds stand in for it.
    return height() > 0 ? height() : mainScreenBounds().height();
}

int UserImageViewController::wheelShownY() const
{
    return wheelHiddenY() - kWheelShown;
}

void UserImageViewController::showAreaPicker()
{
    // The picker is built once, parked just below the bottom, and reused for every later opening.
    if (!m_cityPicker) {
        m_cityPicker = new CityViewController(this);
        m_cityPicker->setGeometry(0, wheelHiddenY(), mainScreenBounds().width(), kWheelHeight);
        fillBackground(m_cityPicker, Palette::PageBackground);
        m_cityPicker->loadViewIfNeeded();
        QPointer<UserImageViewController> guard(this);
        m_cityPicker->handlecitySlectedBlock([guard](const QString &region) {
            // With the screen gone or the area save held, the choice is dropped and the wheel
            // stays shown.
            if (!guard || guard->m_areaWrite.isHeld())
                return;
            // The label shows the choice at once, and updateWithArea sends that label text.
            guard->m_areaLbl->setText(region);
            guard->updateWithArea();
            guard->hideAreaPicker();
        });
        m_cityPicker->show();
    }
    // Raising it each time keeps it above the scroll view and any overlay opened since.
    m_cityPicker->raise();
    slideWheelTo(wheelShownY());
}

void UserImageViewController::hideAreaPicker()
{
    if (m_cityPicker)
        slideWheelTo(wheelHiddenY());
}

void UserImageViewController::slideWheelTo(int y)
{
    // A new slide replaces one under way.
    if (m_wheelSlide)
        m_wheelSlide->stop();
    m_wheelSlide = new QPropertyAnimation(m_cityPicker, "pos", this);
    m_wheelSlide->setDuration(kSlideMs);
    m_wheelSlide->setEndValue(QPoint(0, y));
    m_wheelSlide->start(QAbstractAnimation::DeleteWhenStopped);
}

void UserImageViewController::showSexSelectView()
{
    if (!m_selectSexView) {
        // The panel is built once over the whole screen and kept for later openings.
        m_selectSexView = new SelectSexViewController(this);
        m_selectSexView->setGeometry(mainScreenBounds());
        m_selectSexView->loadViewIfNeeded();
        QPointer<UserImageViewController> guard(this);
        m_selectSexView->handleAUsuaBlock([guard] {
            if (!guard || guard->m_sexWrite.isHeld())
                return;
            // The label is set first, so updateWithSexSelected sends the new choice.
            guard->m_sexLbl->setText(guard->m_selectSexView->sex());
            guard->m_selectSexView->hide();
            guard->updateWithSexSelected();
        });
    }
    m_selectSexView->raise();
    m_selectSexView->show();
}

void UserImageViewController::StartImagePicker()
{
    hideAreaPicker();
    QPointer<UserImageViewController> guard(this);
    // The album picker opens only from the access check's callback, and only if the screen still
    // exists.
    preQueryUserAllowedAccessAlbum(this, [guard] {
        if (guard)
            guard->reStartAlbumPhotoPickerView();
    });
}

void UserImageViewController::reStartAlbumPhotoPickerView()
{
    QPointer<UserImageViewController> guard(this);
    MVAlbumPickerController::pushForOnePhoto(this, m_albumPhotoPicker, [guard](const QList<PhotoAsset> &assets) {
        if (guard)
            guard->dealWithAlbumSelectAssets(assets);
    });
}

void UserImageViewController::dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets)
{
    // A pick while the avatar save is held is dropped.
    if (m_avatarWrite.isHeld())
        return;
    const QImage picture = MVAlbumPickerController::lastUprightImage(assets);
    if (picture.isNull())
        return;
    m_pickedImage = picture;
    // This flag marks the avatar as an unsaved picture, so showSavedAvatar replaces it even when
    // the stored address has not changed.
    m_showsPickedImage = true;
    m_userImage->setImage(QPixmap::fromImage(picture));
    updateUserImage();
}

void UserImageViewController::updateUserImage()
{
    if (m_pickedImage.isNull() || m_avatarWrite.isHeld())
        return;
    StatusOverlay::showWithStatus(QStringLiteral("头像上传中..."));
    QVariantMap parameters = signedProfileParameters();
    // The picture travels inside the parameters as text produced by image2String.
    parameters.insert(QStringLiteral("head_pic"), OperatorCenter::shareInstance()->image2String(m_pickedImage, false));
    const QString failure = QStringLiteral("头像上传失败");
    const QPointer<UserImageViewController> screen(this);
    // Bound to the member state: a save the service has taken counts even when the member has
    // left the screen meanwhile.
    postPathForMember(
        m_avatarWrite, kUpdateUserInfoPath, parameters,
        [failure, screen](const ServiceEnvelope &reply) {
            // Only an exact success counts as taken here.
            if (reply.isSuccess(ServiceEnvelope::Match::Exact)) {
                const std::optional<QString> address = readNewHeadPic(reply);
                // Without the new address the member keeps the old one rather than none.
                if (address)
                    UserInfo::shareInstance()->setHead_pic(*address);
                else
                    qCWarning(lcProfile) << "update_user_info: the avatar was taken without its address";
                StatusOverlay::dismissWithSuccess(kProfileSaved, 0.5);
                // The picture shown is the one saved: it stays rather than load again.
                if (screen && address) {
                    screen->m_showsPickedImage = false;
                    screen->m_shownHeadPic = *address;
                }
                return;
            }
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcProfile).noquote() << "the avatar was refused:" << reply.code();
            showProfileRefusal(reply, failure);
            // After a refusal, the avatar goes back to what the member state holds.
            if (screen)
                screen->showSavedAvatar();
        },
        [failure, screen](const ServiceError &error) {
            qCWarning(lcProfile).noquote() << "update_user_info (avatar):" << error.toString();
            StatusOverlay::dismissWithError(failure, 0.8);
            if (screen)
                screen->showSavedAvatar();
        });
}

void UserImageViewController::updateWithArea()
{
    // The setter writes the member state on success, and showSavedArea redraws the row from it.
    saveField(m_areaWrite, QStringLiteral("address"), m_areaLbl->text(), &UserInfo::setAddress,
              &UserImageViewController::showSavedArea);
}

void UserImageViewController::updateWithSexSelected()
{
    saveField(m_sexWrite, QStringLiteral("sex"), m_sexLbl->text(), &UserInfo::setSex,
              &UserImageViewController::showSavedSex);
}

void UserImageViewController::showSavedAvatar()
{
    const QString headPic = UserInfo::shareInstance()->head_pic();
    // Nothing is reloaded when the saved address is already on screen and no picked picture covers
    // it.
    if (!m_userImage || (!m_showsPickedImage && headPic == m_shownHeadPic))
        return;
    m_showsPickedImage = false;
    m_shownHeadPic = headPic;
    if (OperatorCenter::shareInstance()->isCurrentStringAvailable(headPic))
        m_userImage->setImageWithMVURL(QUrl(headPic), avatarPlaceholder());
    else
        m_userImage->setImage(avatarPlaceholder());
}

void UserImageViewController::showSavedArea()
{
    if (m_areaLbl)
        m_areaLbl->setText(shownValue(UserInfo::shareInstance()->address()));
}

void UserImageViewController::showSavedSex()
{
    const QString sex = UserInfo::shareInstance()->sex();
    if (m_sexLbl)
        m_sexLbl->setText(shownValue(sex));
    // The panel ticks the saved choice too, none when the member has neither.
    if (m_selectSexView)
        m_selectSexView->setSex(sex);
}

void UserImageViewController::memberRefreshed()
{
    // Only a row whose save's outcome is being settled follows the reload, which tells what the
    // service took; the others keep what they show.
    const auto settling = [](const WriteGuard &write) { return write.isHeld() && !write.isRunning(); };
    if (settling(m_avatarWrite))
        showSavedAvatar();
    if (settling(m_areaWrite))
        showSavedArea();
    if (settling(m_sexWrite))
        showSavedSex();
}

void UserImageViewController::saveField(WriteGuard &write, const QString &key, const QString &value,
                                        void (UserInfo::*setter)(const QString &),
                                        void (UserImageViewController::*showSavedRow)())
{
    // One save per field at a time; a change made meanwhile is not sent.
    if (write.isHeld())
        return;
    StatusOverlay::show();
    QVariantMap parameters = signedProfileParameters();
    parameters.insert(key, value);
    const QString failure = QStringLiteral("数据上传失败");
    // The row the field shows in, as the member state holds it once the answer is in.
    const auto showSaved = [screen = QPointer<UserImageViewController>(this), showSavedRow] {
        if (screen)
            (screen->*showSavedRow)();
    };
    // Bound to the member state: a save the service has taken counts even when the member has
    // left the screen meanwhile.
    postPathForMember(
        write, kUpdateUserInfoPath, parameters,
        [key, value, setter, failure, showSaved](const ServiceEnvelope &reply) {
            if (reply.isSuccess(ServiceEnvelope::Match::Exact)) {
                StatusOverlay::dismissWithSuccess(kProfileSaved, 0.5);
                // The value sent, not what the label shows now: a later change may be on its way.
                (UserInfo::shareInstance()->*setter)(value);
                showSaved();
                return;
            }
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcProfile).noquote() << "the" << key << "save was refused:" << reply.code();
            showProfileRefusal(reply, failure);
            // A refused save redraws the row from the member state, replacing the unsaved value
            // the label showed since the choice.
            showSaved();
        },
        [key, failure, showSaved](const ServiceError &error) {
            qCWarning(lcProfile).noquote() << "update_user_info (" << key << "):" << error.toString();
            StatusOverlay::dismissWithError(failure, 0.8);
            // A failed request redraws the row the same way, so it never keeps showing a value the
            // service did not take.
            showSaved();
        });
}
