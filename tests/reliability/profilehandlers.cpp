// The QQ binding and the profile's three saves, each started as the member starts it, in a
// window of its own.
#include "screenstack.h"
#include "support/malformedreplies.h"

#include "account/userinfo.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "me/cityviewcontroller.h"
#include "me/selectsexviewcontroller.h"
#include "me/twkbindqqviewcontroller.h"
#include "me/userimageviewcontroller.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

using ProfileStack = std::shared_ptr<std::unique_ptr<ScreenStack>>;

bool isProfileSuccessRow(MalformedReply row)
{
    return row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody;
}

const QString kBoundQQ = QStringLiteral("13572468");

QVariant qqSnapshot()
{
    const std::optional<qqInfoModel> &qq = UserInfo::shareInstance()->qqInfo();
    if (!qq)
        return QStringLiteral("none");
    return QStringList{qq->qq.value_or(QString()), qq->state.value_or(QString())};
}

QVariant profileSnapshot()
{
    UserInfo *member = UserInfo::shareInstance();
    return QStringList{member->head_pic(), member->address(), member->sex()};
}

// The member's fields as the stub holds them now, as the member's home data loaded again brings
// them: the stub takes a save before the row's fault, so after a lost answer they hold it.
QVariant serviceProfile()
{
    QVariantMap parameters{{QStringLiteral("userid"), UserInfo::shareInstance()->userId()},
                           {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()}};
    md5(parameters);
    QUrlQuery body;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        body.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value().toString())));
    const StubServer::RawReply reply =
        sharedStub().rawRequest("POST", QStringLiteral("user/load_home"), body.toString(QUrl::FullyEncoded).toUtf8(),
                                "application/x-www-form-urlencoded");
    const QJsonObject user = QJsonDocument::fromJson(reply.body)
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("user_info"))
                                 .toObject();
    return QStringList{user.value(QStringLiteral("head_pic")).toString(),
                       user.value(QStringLiteral("address")).toString(), user.value(QStringLiteral("sex")).toString()};
}

// The profile screen with a member whose fields are known, as each save row starts it. A
// success stores *sent in the member's field at storedField of profileSnapshot (none: -1) and
// the rest as the reload brings it, a lost or unreadable answer leaves the member as the reload
// brings it, and any other row shows the failure text where it carries no message of the
// service's. The rows show what the member holds.
ReplyHandlerCase profileCase(const ProfileStack &stack,
                             const std::shared_ptr<QPointer<UserImageViewController>> &screen, const QString &failure,
                             int storedField, const std::shared_ptr<QString> &sent)
{
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/user/update_user_info");
    handler.setUp = [stack, screen] {
        UserInfo *member = UserInfo::shareInstance();
        member->setHead_pic(QStringLiteral("http://127.0.0.1:1/avatar.png"));
        member->setAddress(QStringLiteral("浙江省 杭州市 西湖区"));
        // No sex: the screen starts no refresh of its own.
        member->setSex(QString());
        *stack = std::make_unique<ScreenStack>();
        *screen = new UserImageViewController;
        (*stack)->push(*screen);
    };
    handler.tearDown = [stack] { stack->reset(); };
    handler.expect = [failure](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::message(QStringLiteral("修改成功")),
                            ExpectedOutcome::message(failure));
    };
    handler.memberState = profileSnapshot;
    handler.memberStateAfter = [storedField, sent](MalformedReply row, const QVariant &before) {
        // A lost or unreadable answer is settled by the home data loaded again: the member then
        // holds the stub's fields.
        if (leavesOutcomeUnknown(row))
            return serviceProfile();
        if (!isProfileSuccessRow(row))
            return before;
        // A success is loaded again too: the stub's fields, the value sent among them.
        QStringList state = serviceProfile().toStringList();
        if (storedField >= 0)
            state[storedField] = *sent;
        return QVariant(state);
    };
    handler.verify = [stack, screen, storedField](MalformedReply) {
        ASSERT_TRUE(*screen);
        EXPECT_EQ((*stack)->top(), screen->data()) << "the profile stays";
        // The saved row shows what the member holds, taken or not; the others keep theirs.
        const auto shown = [](const QString &value) {
            return value.trimmed().isEmpty() ? QStringLiteral("未填写") : value;
        };
        UserInfo *member = UserInfo::shareInstance();
        if (storedField == 1) {
            EXPECT_EQ((*screen)->areaLbl()->text(), shown(member->address()));
        }
        if (storedField == 2) {
            EXPECT_EQ((*screen)->sexLbl()->text(), shown(member->sex()));
        }
    };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("修改成功")); };
    return handler;
}

} // namespace

// The binding: a success (any "0000", whatever its data) is taken, the number as sent when the
// reply has no record, and the screen leaves; a refusal shows its message; anything else is an
// error, and the form stays ready for another try.
TWK_WRITE_HANDLER(QQBinding)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto screen = std::make_shared<QPointer<TWKBindQQViewController>>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/user/bind_qq");
    handler.setUp = [stack, screen] {
        UserInfo::shareInstance()->setQqInfo(std::nullopt);
        *stack = std::make_unique<ScreenStack>();
        *screen = new TWKBindQQViewController;
        (*stack)->push(*screen);
        (*screen)->qqNumberFD()->setText(kBoundQQ);
    };
    handler.tearDown = [stack] { stack->reset(); };
    handler.trigger = [screen] {
        ASSERT_TRUE(*screen);
        QTest::mouseClick((*screen)->sendBt(), Qt::LeftButton);
    };
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::message(QStringLiteral("绑定成功")),
                            ExpectedOutcome::message(QStringLiteral("服务器挂了吗？")));
    };
    handler.finished = [screen] {
        return replyRequestsSettled(QStringLiteral("/user/bind_qq")) && (!*screen || !(*screen)->isSending());
    };
    handler.memberState = qqSnapshot;
    // A request that failed may have been taken (the stub takes it before the row's fault): the
    // member state is then loaded again, with the binding under review.
    handler.memberStateAfter = [](MalformedReply row, const QVariant &before) {
        const bool taken = isProfileSuccessRow(row) || leavesOutcomeUnknown(row);
        return taken ? QVariant(QStringList{kBoundQQ, QStringLiteral("0")}) : before;
    };
    handler.verify = [stack, screen](MalformedReply row) {
        if (isProfileSuccessRow(row)) {
            EXPECT_TRUE(waitUntil([&] { return (*stack)->top() != screen->data(); })) << "the screen leaves";
            return;
        }
        ASSERT_TRUE(*screen);
        EXPECT_EQ((*stack)->top(), screen->data()) << "the form stays";
        EXPECT_EQ((*screen)->qqNumberFD()->text(), kBoundQQ);
    };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("绑定成功")); };
    handler.refreshedPath = QStringLiteral("user/load_home");
    // The reload after the lost answer showed the number bound: the member, whose binding the
    // service (reset) no longer holds, enters it again ("重新输入") and saves.
    handler.tapAgain = [screen] {
        ASSERT_TRUE(*screen);
        if ((*screen)->record())
            QTest::mouseClick((*screen)->sendBt(), Qt::LeftButton);
        // A double tap on "重新输入" may have emptied the form already.
        ASSERT_TRUE((*screen)->qqNumberFD());
        if ((*screen)->qqNumberFD()->text().isEmpty())
            (*screen)->qqNumberFD()->setText(kBoundQQ);
        QTest::mouseClick((*screen)->sendBt(), Qt::LeftButton);
    };
    handler.doubleTap = handler.trigger;
    // The screen shows the number bound, under review, as the reload brought it.
    handler.showsTaken = [screen] { return *screen && (*screen)->record() && (*screen)->record()->qq == kBoundQQ; };
    return handler;
}

// The avatar: a success without the new address keeps the old one.
TWK_WRITE_HANDLER(ProfileAvatarSave)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto screen = std::make_shared<QPointer<UserImageViewController>>();
    auto folder = std::make_shared<QTemporaryDir>();
    ReplyHandlerCase handler =
        profileCase(stack, screen, QStringLiteral("头像上传失败"), -1, std::make_shared<QString>());
    handler.trigger = [screen, folder] {
        ASSERT_TRUE(*screen);
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = folder->filePath(QStringLiteral("avatar.png"));
        ASSERT_TRUE(picture.save(path));
        (*screen)->dealWithAlbumSelectAssets({PhotoAsset(path, QDateTime::currentDateTime())});
    };
    return handler;
}

// The region, from the wheel's "完成": a success stores the text sent.
TWK_WRITE_HANDLER(ProfileRegionSave)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto screen = std::make_shared<QPointer<UserImageViewController>>();
    auto sent = std::make_shared<QString>();
    ReplyHandlerCase handler = profileCase(stack, screen, QStringLiteral("数据上传失败"), 1, sent);
    handler.trigger = [screen, sent] {
        ASSERT_TRUE(*screen);
        (*screen)->showAreaPicker();
        QTest::mouseClick((*screen)->cityPicker()->button(), Qt::LeftButton);
        *sent = (*screen)->areaLbl()->text();
    };
    return handler;
}

// The sex, from the panel: a success stores the choice sent.
TWK_WRITE_HANDLER(ProfileSexSave)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto screen = std::make_shared<QPointer<UserImageViewController>>();
    ReplyHandlerCase handler =
        profileCase(stack, screen, QStringLiteral("数据上传失败"), 2, std::make_shared<QString>(QStringLiteral("女")));
    handler.trigger = [screen] {
        ASSERT_TRUE(*screen);
        QTest::mouseClick((*screen)->rowControl(UserImageViewController::SexRow), Qt::LeftButton);
        // While the save is held the row opens nothing: a choice made now could not be saved.
        if ((*screen)->isSaveHeld(UserImageViewController::SexRow)) {
            EXPECT_FALSE((*screen)->selectSexView() && (*screen)->selectSexView()->isVisible())
                << "the panel opened while the save is held";
            return;
        }
        ASSERT_TRUE((*screen)->selectSexView());
        QTest::mouseClick((*screen)->selectSexView()->row(1), Qt::LeftButton);
    };
    return handler;
}
