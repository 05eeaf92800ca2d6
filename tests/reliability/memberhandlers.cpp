// The member state's four loaders. Each runs for a logged-in member whose every field is set;
// a row may change those fields only where a success reply replaces them, and the screens that
// wait on a loader must still hear its notification.
#include "support/malformedreplies.h"

#include "account/accountshell.h"
#include "account/loginrecord.h"
#include "account/userinfo.h"
#include "foundation/screenkit/statusoverlay.h"
#include "platform/credentialstore.h"
#include "platform/notificationcenter.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace {

// Reports to the real status overlay, as the application delegate does; a forced logout and the
// message badge are only recorded, so the loaders run without the application's screens.
class OverlayShell final : public AccountShell
{
public:
    OverlayShell() { AccountShell::setCurrent(this); }
    ~OverlayShell() override { AccountShell::setCurrent(nullptr); }

    void showAnOtherLoginView() override { calls.append(QStringLiteral("showAnOtherLoginView")); }
    void setMessageBadge(int count) override { calls.append(QStringLiteral("badge:%1").arg(count)); }
    void showErrorWithStatus(const QString &text) override
    {
        StatusOverlay::showErrorWithStatus(text, StatusOverlay::kDefaultDelay);
    }
    void dismissStatusOverlay() override { StatusOverlay::dismiss(); }

    QStringList calls;
};

// The member state's notifications by name, in order.
class MemberNotifications final : public QObject
{
public:
    MemberNotifications()
    {
        for (QLatin1String name :
             {kUserinfoRefreshNotification, kUserinfoRefreshFailedNotification, kTaskinfoRefreshNotification,
              kTaskinfoRefreshFailedNotification, kMessageCountRefreshNotification}) {
            NotificationCenter::defaultCenter().addObserver(this, name,
                                                            [this](const Notification &n) { names.append(n.name); });
        }
    }
    ~MemberNotifications() override { NotificationCenter::defaultCenter().removeObserver(this); }

    QStringList names;
};

template<class Record>
QVariant recordState(const Record &record)
{
    QVariantMap fields;
    for (const RecordField<Record> &field : Record::fields()) {
        const std::optional<QString> &value = record.*field.member;
        fields.insert(QString::fromLatin1(field.name), value ? QVariant(*value) : QVariant());
    }
    return fields;
}

template<class Record>
QVariant recordState(const std::optional<Record> &record)
{
    return record ? recordState(*record) : QVariant();
}

template<class Record>
QVariant recordState(const QList<Record> &records)
{
    QVariantList list;
    for (const Record &record : records)
        list.append(recordState(record));
    return list;
}

template<class Record>
Record filledRecord(std::initializer_list<std::pair<const char *, const char *>> values)
{
    Record record;
    for (const auto &[name, value] : values)
        record.setValue(QString::fromLatin1(name), QString::fromUtf8(value));
    return record;
}

UserInfo *member()
{
    return UserInfo::shareInstance();
}

// Every field of the logged-in member, and the stored login that goes with it.
QVariant memberSnapshot()
{
    const UserInfo *u = member();
    return QVariantMap{
        {"alipayInfo", recordState(u->alipayInfo())},
        {"idCardInfo", recordState(u->idCardInfo())},
        {"qqInfo", recordState(u->qqInfo())},
        {"bankCardInfo", recordState(u->bankCardInfo())},
        {"aryTaobaoInfo", recordState(u->aryTaobaoInfo())},
        {"taobaoCanAdd", u->taobaoCanAdd()},
        {"canBindNum", u->canBindNum()},
        {"canReciveNum", u->canReciveNum()},
        {"money", u->money()},
        {"cur_day_income", u->cur_day_income()},
        {"cur_day_invite", u->cur_day_invite()},
        {"cur_day_reward", u->cur_day_reward()},
        {"cur_month_income", u->cur_month_income()},
        {"cur_month_invite", u->cur_month_invite()},
        {"cur_month_reward", u->cur_month_reward()},
        {"is_doing_task_count", u->is_doing_task_count()},
        {"is_doing_task_money", u->is_doing_task_money()},
        {"is_checking_count", u->is_checking_count()},
        {"is_checking_money", u->is_checking_money()},
        {"is_pay_count", u->is_pay_count()},
        {"is_pay_money", u->is_pay_money()},
        {"is_doing_task_height", u->is_doing_task_height()},
        {"wait_check_url", u->wait_check_url()},
        {"wait_pay_url", u->wait_pay_url()},
        {"no_pass_url", u->no_pass_url()},
        {"no_pass_count", u->no_pass_count()},
        {"no_pass_money", u->no_pass_money()},
        {"do_task_time", u->do_task_time()},
        {"punish_money", u->punish_money()},
        {"pre_check_time", u->pre_check_time()},
        {"pre_pay_time", u->pre_pay_time()},
        {"aryTaskInfo", recordState(u->aryTaskInfo())},
        {"userId", u->userId()},
        {"phoneNum", u->phoneNum()},
        {"head_pic", u->head_pic()},
        {"sex", u->sex()},
        {"address", u->address()},
        {"messageCount", u->messageCount()},
        {"userAgent", u->userAgent()},
        {"account", LoginRecord::account()},
        {"passWord", LoginRecord::password()},
        {"canAutoLogin", LoginRecord::canAutoLogin()},
    };
}

// The stub's member, logged in, with every field holding a value no row can produce.
void logInFullMember()
{
    UserInfo *u = member();
    u->stopEngines();
    u->setUserId(QStringLiteral("10086"));
    u->setPhoneNum(QStringLiteral("13800138000"));
    u->setAlipayInfo(filledRecord<alipayInfoModel>({{"alipay_account", "member@alipay.example"}, {"state", "1"}}));
    u->setIdCardInfo(filledRecord<idCardInfoModel>({{"idcard_num", "330106199001011234"}, {"state", "1"}}));
    u->setQqInfo(filledRecord<qqInfoModel>({{"qq", "12345678"}, {"state", "1"}}));
    u->setBankCardInfo(filledRecord<bankCardModel>({{"bind_id", "501"}, {"card_id", "6222020200112233445"}}));
    u->setAryTaobaoInfo({filledRecord<TaobaoInfoModel>({{"taobao_id", "301"}, {"taobao_account", "买家一号"}}),
                         filledRecord<TaobaoInfoModel>({{"taobao_id", "302"}, {"state", "0"}})});
    u->setTaobaoCanAdd(true);
    u->setCanBindNum(2);
    u->setCanReciveNum(5);
    u->setMoney(128.5);
    u->setCur_day_income(3.5);
    u->setCur_day_invite(1);
    u->setCur_day_reward(0.5);
    u->setCur_month_income(56.75);
    u->setCur_month_invite(12);
    u->setCur_month_reward(6.25);
    u->setIs_doing_task_count(1);
    u->setIs_doing_task_money(12.5);
    u->setIs_checking_count(2);
    u->setIs_checking_money(20);
    u->setIs_pay_count(3);
    u->setIs_pay_money(30.5);
    u->setIs_doing_task_height(120);
    u->setWait_check_url(QStringLiteral("http://pages.example/wait_check"));
    u->setWait_pay_url(QStringLiteral("http://pages.example/wait_pay"));
    u->setNo_pass_url(QStringLiteral("http://pages.example/no_pass"));
    u->setNo_pass_count(1);
    u->setNo_pass_money(5);
    u->setDo_task_time(2);
    u->setPunish_money(0.5f);
    u->setPre_check_time(48);
    u->setPre_pay_time(3);
    u->setAryTaskInfo({filledRecord<taskInfo>({{"task_id", "9001"}, {"state", "0"}})});
    u->setHead_pic(QStringLiteral("http://pages.example/head.png"));
    u->setSex(QStringLiteral("1"));
    u->setAddress(QStringLiteral("浙江省 杭州市"));
    u->setMessageCount(4);
    u->setUserAgent(QStringLiteral("earlier-web-key"));

    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
    LoginRecord::saveLogin(QStringLiteral("13800138000"), QStringLiteral("demo1234"));
}

QVariant withChanges(const QVariant &before, const QVariantMap &changes)
{
    QVariantMap state = before.toMap();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        state.insert(it.key(), it.value());
    return state;
}

// One loader: its path, how it is started, what it shows, what its success reply (the only
// success among the rows is the large body, an object without any of the loader's keys)
// replaces, and which notifications each row posts.
struct Loader
{
    QString path{};
    void (UserInfo::*load)() = nullptr;
    std::function<ExpectedOutcome(MalformedReply)> expect{};
    QVariantMap replacedBySuccess{};
    QStringList notifiedOnSuccess{};
    QStringList notifiedOtherwise{};
    QStringList shellCallsOnSuccess{};
};

ReplyHandlerCase loaderCase(const Loader &loader)
{
    struct Run
    {
        std::unique_ptr<OverlayShell> shell;
        std::unique_ptr<MemberNotifications> notifications;
    };
    auto run = std::make_shared<Run>();
    ReplyHandlerCase handler;
    handler.path = loader.path;
    handler.setUp = [run] {
        logInFullMember();
        run->shell = std::make_unique<OverlayShell>();
        run->notifications = std::make_unique<MemberNotifications>();
    };
    handler.trigger = [load = loader.load] { (member()->*load)(); };
    handler.expect = loader.expect;
    handler.memberState = memberSnapshot;
    handler.memberStateAfter = [changes = loader.replacedBySuccess](MalformedReply row, const QVariant &before) {
        return row == MalformedReply::LargeBody ? withChanges(before, changes) : before;
    };
    handler.verify = [run, loader](MalformedReply row) {
        const bool success = row == MalformedReply::LargeBody;
        EXPECT_EQ(run->notifications->names, success ? loader.notifiedOnSuccess : loader.notifiedOtherwise);
        EXPECT_EQ(run->shell->calls, success ? loader.shellCallsOnSuccess : QStringList())
            << "no forced logout, no badge change";
    };
    handler.tearDown = [run] {
        run->notifications.reset();
        run->shell.reset();
        CredentialStore::setShared(nullptr);
    };
    return handler;
}

// Home data: a reply that is no envelope, or a success without its data, shows the overlay's
// "！！" text; a refusal carrying a message is not shown (the screens show their own state); a
// failed request shows the failure text. Only a success touches the member's fields.
ExpectedOutcome homeDataOutcome(MalformedReply row)
{
    using M = ExpectedOutcome;
    switch (row) {
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
    case MalformedReply::TopLevelArray:
    case MalformedReply::DataWrongType:
        return M::message(QStringLiteral("主页数据加载失败！！"));
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
    case MalformedReply::LargeBody:
        return M::silence();
    case MalformedReply::NotJson:
    case MalformedReply::Http500:
    case MalformedReply::WrongContentType:
    case MalformedReply::ConnectionReset:
    case MalformedReply::NoAnswer:
        return M::message(QStringLiteral("主页数据加载失败"));
    }
    return M::silence();
}

} // namespace

TWK_REPLY_HANDLER(MemberHomeData)
{
    return loaderCase({
        .path = QStringLiteral("user/load_home"),
        .load = &UserInfo::getData,
        .expect = homeDataOutcome,
        // A success replaces every record and counter it covers; the balance only with a text.
        .replacedBySuccess = {{"cur_day_income", 0.0},
                              {"cur_day_invite", 0.0},
                              {"cur_day_reward", 0.0},
                              {"cur_month_income", 0.0},
                              {"cur_month_invite", 0.0},
                              {"cur_month_reward", 0.0},
                              {"taobaoCanAdd", false},
                              {"canBindNum", 0},
                              {"canReciveNum", 0},
                              {"aryTaobaoInfo", QVariantList()},
                              {"alipayInfo", QVariant()},
                              {"idCardInfo", QVariant()},
                              {"qqInfo", QVariant()},
                              {"bankCardInfo", QVariant()},
                              {"head_pic", QString()},
                              {"address", QString()},
                              {"sex", QString()}},
        .notifiedOnSuccess = {kUserinfoRefreshNotification},
        .notifiedOtherwise = {kUserinfoRefreshFailedNotification},
    });
}

// Task progress shows nothing for any row; the task tab hears the failure.
TWK_REPLY_HANDLER(MemberTaskProgress)
{
    return loaderCase({
        .path = QStringLiteral("/task/task_manage"),
        .load = &UserInfo::getTastData,
        .expect = silentForEveryRow,
        .replacedBySuccess = {{"is_doing_task_count", 0},
                              {"is_doing_task_money", 0.0},
                              {"is_checking_count", 0},
                              {"is_checking_money", 0.0},
                              {"is_pay_count", 0},
                              {"is_pay_money", 0.0},
                              {"wait_check_url", QString()},
                              {"wait_pay_url", QString()},
                              {"no_pass_url", QString()},
                              {"no_pass_count", 0},
                              {"no_pass_money", 0.0},
                              {"is_doing_task_height", 0.0},
                              {"do_task_time", 0.0f},
                              {"punish_money", 0.0f},
                              {"pre_check_time", 0},
                              {"pre_pay_time", 0},
                              {"aryTaskInfo", QVariantList()}},
        .notifiedOnSuccess = {kTaskinfoRefreshNotification},
        .notifiedOtherwise = {kTaskinfoRefreshFailedNotification},
    });
}

// The unread count runs from a timer: it never shows anything, and only a success (a count of 0
// here) changes the count and the badge.
TWK_REPLY_HANDLER(MemberMessageCount)
{
    return loaderCase({
        .path = QStringLiteral("/message/query_noread_message"),
        .load = &UserInfo::getMessageCount,
        .expect = silentForEveryRow,
        .replacedBySuccess = {{"messageCount", 0}},
        .notifiedOnSuccess = {kMessageCountRefreshNotification},
        .shellCallsOnSuccess = {QStringLiteral("badge:0")},
    });
}

// The web key runs from a timer too: silent, and the earlier key stays unless a success brings
// a new one (the large body brings none).
TWK_REPLY_HANDLER(MemberWebKey)
{
    return loaderCase({
        .path = QStringLiteral("/userreg/get_auth_code"),
        .load = &UserInfo::getUserAgent,
        .expect = silentForEveryRow,
    });
}
