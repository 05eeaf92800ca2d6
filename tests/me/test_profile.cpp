#include "metestsupport.h"

#include "account/anotherloginviewcontroller.h"
#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/pickerview.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/arealist.h"
#include "foundation/util/operatorcenter.h"
#include "me/cityviewcontroller.h"
#include "me/selectsexviewcontroller.h"
#include "me/userimageviewcontroller.h"
#include "me/userinfoviewcontroller.h"
#include "platform/notificationcenter.h"
#include "support/malformedreplies.h"
#include "support/modaltesting.h"
#include "support/photofixture.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kUpdateUserInfo = QStringLiteral("/user/update_user_info");

class ProfileTest : public MePhotoScreenTest
{
protected:
    void SetUp() override
    {
        MePhotoScreenTest::SetUp();
        // No sex: the screen starts no refresh of its own.
        UserInfo::shareInstance()->setSex(QString());
        UserInfo::shareInstance()->setAddress(QString());
    }

    // The screen as the user page's first row opens it.
    void openProfile()
    {
        if (!page) {
            ASSERT_NO_FATAL_FAILURE(openUserPage());
        }
        ASSERT_NO_FATAL_FAILURE(tapRowTitled(QStringLiteral("用户名")));
        profile = waitForTop<UserImageViewController>();
        ASSERT_TRUE(profile);
    }
    void tapRow(int tag) { tap(profile->rowControl(tag)); }

    bool wheelRestsAt(int y) const { return profile->cityPicker() && profile->cityPicker()->y() == y; }

    // Opens the wheel, turns it to the rows given and taps "完成".
    void chooseRegion(int provinceRow, int cityRow, int districtRow)
    {
        tapRow(UserImageViewController::AreaRow);
        ASSERT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelShownY()); }));
        PickerView *wheel = profile->cityPicker()->picker();
        const int rows[] = {provinceRow, cityRow, districtRow};
        for (int component = 0; component < 3; ++component)
            ASSERT_NO_FATAL_FAILURE(turnTo(wheel, component, rows[component]));
        tap(profile->cityPicker()->button());
    }

    void pickAvatar(const QString &photo)
    {
        tapRow(UserImageViewController::AvatarRow);
        pickInPicker(photo);
    }

    // Taps the rows next to the band one at a time until the column rests on row; the owner
    // hears of each turn once it has settled.
    static void turnTo(PickerView *wheel, int component, int row)
    {
        QSignalSpy turns(wheel, &PickerView::didSelectRow);
        for (int guard = 0; guard < 40 && wheel->selectedRowInComponent(component) != row; ++guard) {
            const int current = wheel->selectedRowInComponent(component);
            const int next = current + (row > current ? 1 : -1);
            const qsizetype heard = turns.size();
            QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->rowRect(next, component).center().toPoint());
            ASSERT_TRUE(waitUntil([&] { return turns.size() > heard; }));
        }
        ASSERT_EQ(wheel->selectedRowInComponent(component), row);
    }

    QJsonObject lastSave() { return stub().lastRequest(kUpdateUserInfo).value("params").toObject(); }

    QPointer<UserImageViewController> profile;
};

TEST_F(ProfileTest, TheRowsShowTheMemberOrNotFilledIn)
{
    struct Case
    {
        const char *name;
        QString address;
        QString sex;
        const char *areaShown;
        const char *sexShown;
    };
    const Case cases[] = {
        {"nothing", QString(), QString(), "未填写", "未填写"},
        {"blank", QStringLiteral("  "), QStringLiteral(""), "未填写", "未填写"},
        {"both", QStringLiteral("浙江省 杭州市 西湖区"), QStringLiteral("女"), "浙江省 杭州市 西湖区", "女"},
        {"markup as text", QStringLiteral("<b>省</b>"), QStringLiteral("男"), "<b>省</b>", "男"},
    };
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    // A member whose sex was sent at all (blank included) is refreshed when the screen loads.
    int refreshes = 0;
    int expectedRefreshes = 0;
    QObject observer;
    for (const QLatin1String name : {kUserinfoRefreshNotification, kUserinfoRefreshFailedNotification})
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [&refreshes](const Notification &) { ++refreshes; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitUntil([&] { return refreshes == expectedRefreshes; }, 20000)) << "the last screen's refresh";
        UserInfo::shareInstance()->setAddress(c.address);
        UserInfo::shareInstance()->setSex(c.sex);
        ASSERT_NO_FATAL_FAILURE(openProfile());
        EXPECT_EQ(profile->areaLbl()->text(), QString::fromUtf8(c.areaShown));
        EXPECT_EQ(profile->sexLbl()->text(), QString::fromUtf8(c.sexShown));
        EXPECT_EQ(profile->areaLbl()->textFormat(), Qt::PlainText);
        // Found by name from the window down: the avatar, not the screen that holds it.
        EXPECT_EQ(delegate->window()->findChild<QWidget *>(QStringLiteral("userImage")), profile->userImage());
        EXPECT_EQ(delegate->window()->findChild<QWidget *>(QStringLiteral("userProfile")), profile.data());
        if (!c.sex.isNull())
            ++expectedRefreshes;
        if (QByteArray(c.name) == "both")
            saveScreen("me_profile");
        tapBack(profile);
        ASSERT_TRUE(backOnUserPage());
    }
    EXPECT_TRUE(waitUntil([&] { return refreshes == expectedRefreshes; }, 20000));
    EXPECT_EQ(expectedRefreshes, 3);
}

TEST_F(ProfileTest, TheWheelSlidesInAndOut)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    EXPECT_FALSE(profile->cityPicker()) << "made on first use";
    tapRow(UserImageViewController::AreaRow);
    ASSERT_TRUE(profile->cityPicker());
    EXPECT_EQ(profile->cityPicker()->y(), profile->wheelHiddenY()) << "it starts below the screen";
    ASSERT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelShownY()); }));
    EXPECT_EQ(profile->wheelShownY(), profile->height() - 200);
    PickerView *wheel = profile->cityPicker()->picker();
    EXPECT_EQ(wheel->rows(0), AreaList::bundle().provinces());
    saveScreen("me_profile_wheel");

    // The sex row slides it away, and the avatar row too.
    tapRow(UserImageViewController::SexRow);
    EXPECT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelHiddenY()); }));
    ASSERT_TRUE(profile->selectSexView());
    tap(profile->selectSexView()->row(0));
    ASSERT_TRUE(waitUntil([&] { return !StatusOverlay::isShowing(); }, 20000));
    tapRow(UserImageViewController::AreaRow);
    ASSERT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelShownY()); }));
    // It keeps its place between uses.
    ASSERT_NO_FATAL_FAILURE(turnTo(wheel, 0, 2));
    tapRow(UserImageViewController::AvatarRow);
    EXPECT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelHiddenY()); }));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MVAlbumPickerController *>(meTop()) != nullptr; }));
    meNavigation()->popToViewController(profile, false);
    ASSERT_TRUE(waitUntil([&] { return meTop() == profile.data(); }));
    tapRow(UserImageViewController::AreaRow);
    ASSERT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelShownY()); }));
    EXPECT_EQ(wheel->selectedRowInComponent(0), 2);
}

TEST_F(ProfileTest, TheSexPanelShowsTheLastChoice)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    tapRow(UserImageViewController::SexRow);
    SelectSexViewController *panel = profile->selectSexView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->manImage()->isVisible());
    EXPECT_FALSE(panel->womenImg()->isVisible());
    saveScreen("me_profile_sex");
    {
        // The profile shows through the dimming: its white rows at half their brightness, the
        // grey page around them darker still (an opaque panel would be one flat grey).
        const QImage shot = delegate->window()->grab().toImage();
        const QPoint whiteRow =
            profile->rowControl(UserImageViewController::AvatarRow)->mapTo(delegate->window(), QPoint(200, 30));
        const QPoint greyPage(200, 600);
        ASSERT_EQ(panel->childAt(panel->mapFrom(delegate->window(), whiteRow)),
                  panel->childAt(panel->mapFrom(delegate->window(), greyPage)))
            << "both points lie under the dimming";
        const auto grey = [&](QPoint p) { return qGray(shot.pixel(p * shot.devicePixelRatio())); };
        EXPECT_NEAR(grey(whiteRow), 128, 3);
        EXPECT_NEAR(grey(greyPage), 121, 3);
    }
    // A tap on the panel between its rows keeps it; one on the dimmed area closes it, choosing
    // nothing and sending nothing.
    const qsizetype saves = stub().requests(kUpdateUserInfo).size();
    QWidget *panelBox = panel->findChild<QWidget *>(QStringLiteral("sexPanel"));
    ASSERT_TRUE(panelBox);
    QTest::mouseClick(panel, Qt::LeftButton, {}, panelBox->geometry().topLeft() + QPoint(100, 20));
    EXPECT_TRUE(panel->isVisible());
    QWidget *dimming = panel->childAt(20, 600);
    ASSERT_TRUE(dimming);
    QTest::mouseClick(dimming, Qt::LeftButton, {}, dimming->mapFrom(panel, QPoint(20, 600)));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->sex().isEmpty());
    EXPECT_EQ(profile->sexLbl()->text(), "未填写");
    EXPECT_EQ(stub().requests(kUpdateUserInfo).size(), saves);

    tapRow(UserImageViewController::SexRow);
    ASSERT_TRUE(panel->isVisible());
    tap(panel->row(1));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(profile->sexLbl()->text(), "女");
    ASSERT_TRUE(waitUntil([&] { return UserInfo::shareInstance()->sex() == "女"; }, 20000));
    // The save is held until the home data loaded again has answered.
    ASSERT_TRUE(waitForNoWriteHeld(20000));

    tapRow(UserImageViewController::SexRow);
    EXPECT_EQ(profile->selectSexView(), panel) << "the same panel";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->manImage()->isVisible());
    EXPECT_TRUE(panel->womenImg()->isVisible());
}

std::string profileFieldNameOf(int row)
{
    switch (row) {
    case UserImageViewController::AvatarRow:
        return "Avatar";
    case UserImageViewController::AreaRow:
        return "Region";
    default:
        return "Sex";
    }
}

// One save per field, through the four outcomes; the field travels outside the signature (the
// stub refuses any other split), and the next refresh shows what was taken.
class ProfileSaveTest : public ProfileTest, public ::testing::WithParamInterface<int>
{
protected:
    // Changes the field as the member does; the value the save sends.
    QString change(int attempt)
    {
        switch (GetParam()) {
        case UserImageViewController::AvatarRow:
            pickAvatar(attempt % 2 ? QStringLiteral("IMG_0002.png") : QStringLiteral("IMG_0001.png"));
            return QString();
        case UserImageViewController::AreaRow:
            chooseRegion(attempt % 3, 0, 0);
            return profile->areaLbl()->text();
        default:
            tapRow(UserImageViewController::SexRow);
            tap(profile->selectSexView()->row(attempt % 2));
            return attempt % 2 ? QStringLiteral("女") : QStringLiteral("男");
        }
    }
    QString key() const
    {
        switch (GetParam()) {
        case UserImageViewController::AvatarRow:
            return QStringLiteral("head_pic");
        case UserImageViewController::AreaRow:
            return QStringLiteral("address");
        default:
            return QStringLiteral("sex");
        }
    }
    QString memberValue() const
    {
        UserInfo *member = UserInfo::shareInstance();
        switch (GetParam()) {
        case UserImageViewController::AvatarRow:
            return member->head_pic();
        case UserImageViewController::AreaRow:
            return member->address();
        default:
            return member->sex();
        }
    }
    QString failureText() const
    {
        return GetParam() == UserImageViewController::AvatarRow ? QStringLiteral("头像上传失败")
                                                                : QStringLiteral("数据上传失败");
    }
    // The row's label; the avatar has none.
    QLabel *rowLabel() const
    {
        switch (GetParam()) {
        case UserImageViewController::AreaRow:
            return profile->areaLbl();
        case UserImageViewController::SexRow:
            return profile->sexLbl();
        default:
            return nullptr;
        }
    }
    bool saveSettled() const
    {
        return waitUntil([&] { return !profile->isSaveHeld(GetParam()); }, 30000);
    }
};

TEST_P(ProfileSaveTest, SavesThroughEveryOutcome)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());

    // Taken.
    int requestsBefore = int(stub().requests(kUpdateUserInfo).size());
    auto taken = std::make_unique<ShownTextRecorder>();
    QString sent = change(0);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() == UserImageViewController::AvatarRow) {
        ASSERT_TRUE(waitUntil([&] { return meTop() == profile.data() && !meNavigation()->isTransitioning(); }))
            << "the picker leaves by itself";
    }
    ASSERT_TRUE(waitUntil([&] { return taken->texts().contains("修改成功"); }, 15000))
        << taken->texts().join(" | ").toStdString();
    taken.reset();
    EXPECT_EQ(stub().requests(kUpdateUserInfo).size(), requestsBefore + 1) << "one save";
    const QJsonObject params = lastSave();
    EXPECT_EQ(params.value("platform").toString(), "ios");
    QVariantMap signedPart{{"phone_id", params.value("phone_id").toString()},
                           {"userid", params.value("userid").toString()},
                           {"platform", "ios"}};
    md5(signedPart);
    EXPECT_EQ(params.value("sign_pwd").toString(), signedPart.value("sign_pwd").toString());
    if (GetParam() == UserImageViewController::AvatarRow) {
        EXPECT_EQ(params.value(key()).toString(),
                  OperatorCenter::shareInstance()->image2String(profile->pickedImage(), false));
        EXPECT_TRUE(memberValue().contains("avatars/")) << memberValue().toStdString();
        sent = memberValue();
    } else {
        EXPECT_EQ(params.value(key()).toString(), sent);
        EXPECT_EQ(memberValue(), sent);
    }
    // The next refresh brings the same value back.
    bool refreshed = false;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, kUserinfoRefreshNotification,
                                                    [&refreshed](const Notification &) { refreshed = true; });
    UserInfo::shareInstance()->getData();
    ASSERT_TRUE(waitUntil([&] { return refreshed; }, 20000));
    EXPECT_EQ(memberValue(), sent);
    StatusOverlay::dismiss();
    // The refresh above may have answered before the save's own reload, which holds the row
    // until it has: the next change comes after that, else the row opens nothing.
    ASSERT_TRUE(saveSettled());

    // A save that was not taken leaves the row as the member had it; one whose answer was lost
    // shows what the member's home data loaded again holds, here the value the stub took.
    struct Outcome
    {
        const char *name;
        QJsonObject fault;
        QString shown;
        bool taken = false;
    };
    const Outcome refusals[] = {
        // The stub's handler runs before a scripted answer unless told otherwise; a real refusal
        // stores nothing.
        {"refused",
         {{"body", R"({"code":"4199","message":"资料<审核>中"})"}, {"unhandled", true}},
         QStringLiteral("资料<审核>中")},
        {"a code with a blank is no success",
         {{"body", R"({"code":"0000 ","message":"稍后"})"}, {"unhandled", true}},
         QStringLiteral("稍后")},
        {"lost before the service", {{"status", 500}, {"unhandled", true}}, failureText()},
        {"taken, then HTTP 500", {{"status", 500}}, failureText(), true},
    };
    for (const Outcome &outcome : refusals) {
        SCOPED_TRACE(outcome.name);
        ASSERT_TRUE(stub().setFault(kUpdateUserInfo, outcome.fault));
        requestsBefore = int(stub().requests(kUpdateUserInfo).size());
        // The member's data loads in the background meanwhile, and on a busy machine its own
        // failure text may take the overlay too: what counts is that the save's text showed.
        ShownTextRecorder shown;
        const QString chosen = change(1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return shown.texts().contains(outcome.shown); }, 15000))
            << shown.texts().join(" | ").toStdString();
        ASSERT_TRUE(saveSettled());
        EXPECT_FALSE(shown.texts().contains("修改成功"));
        EXPECT_EQ(stub().requests(kUpdateUserInfo).size(), requestsBefore + 1);
        if (outcome.taken) {
            EXPECT_NE(memberValue(), sent) << "the reload brought the value taken";
            if (!chosen.isEmpty()) {
                EXPECT_EQ(memberValue(), chosen);
            }
            sent = memberValue();
        } else {
            EXPECT_EQ(memberValue(), sent) << "the member keeps what was taken";
        }
        if (QLabel *label = rowLabel()) {
            EXPECT_TRUE(waitUntil([&] { return label->text() == sent; })) << label->text().toStdString();
        }
        StatusOverlay::dismiss();
        ASSERT_TRUE(waitUntil([&] { return meTop() == profile.data() && !meNavigation()->isTransitioning(); }));
    }
    stub().clearFault(kUpdateUserInfo);

    // "5000": the forced logout.
    stub().setState(QJsonObject{{"loginTakenOver", true}});
    change(2);
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }, 20000));
}

// While a save runs its row opens nothing: no wheel, no panel, no picker, so nothing can be
// chosen that the save could not carry; the row shows the value on its way, then the one taken.
TEST_P(ProfileSaveTest, ARowWhoseSaveIsHeldOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    // The save is answered once the row has been tapped and looked at.
    ASSERT_TRUE(stub().setFault(kUpdateUserInfo, {{"action", "hold"}, {"times", 1}}));
    const QString chosen = change(0);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() == UserImageViewController::AvatarRow) {
        ASSERT_TRUE(waitUntil([&] { return meTop() == profile.data() && !meNavigation()->isTransitioning(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return !stub().requests(kUpdateUserInfo).isEmpty(); }));
    ASSERT_TRUE(profile->isSaveHeld(GetParam()));
    if (profile->cityPicker()) {
        ASSERT_TRUE(waitUntil([&] { return wheelRestsAt(profile->wheelHiddenY()); }));
    }
    tapRow(GetParam());
    EXPECT_FALSE(profile->selectSexView() && profile->selectSexView()->isVisible()) << "no sex panel";
    EXPECT_EQ(meTop(), profile.data()) << "no album picker";
    // A wheel that set off would have left its resting place by now.
    QTest::qWait(UserImageViewController::kSlideMs + 100);
    EXPECT_TRUE(!profile->cityPicker() || wheelRestsAt(profile->wheelHiddenY())) << "no wheel";
    if (QLabel *label = rowLabel()) {
        EXPECT_EQ(label->text(), chosen) << "the value on its way";
    }
    saveScreen(QStringLiteral("me_profile_held_") + QString::fromStdString(profileFieldNameOf(GetParam())));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(saveSettled());
    EXPECT_EQ(stub().requests(kUpdateUserInfo).size(), 1);
    if (QLabel *label = rowLabel()) {
        EXPECT_EQ(label->text(), chosen);
        EXPECT_EQ(memberValue(), chosen);
    }
}

std::string profileFieldName(const ::testing::TestParamInfo<int> &info)
{
    return profileFieldNameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Fields, ProfileSaveTest,
                         ::testing::Values(int(UserImageViewController::AvatarRow),
                                           int(UserImageViewController::AreaRow), int(UserImageViewController::SexRow)),
                         profileFieldName);

TEST_F(ProfileTest, TheAvatarPickForEachAccessState)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    checkPhotoAccessStates(photos, profile, [&] { tapRow(UserImageViewController::AvatarRow); });
    EXPECT_TRUE(stub().requests(kUpdateUserInfo).isEmpty()) << "no photo, no save";
}

} // namespace
