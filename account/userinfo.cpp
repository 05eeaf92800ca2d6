/*
 * Keeps the logged-in member's state by loading it from the service and notifying observers on the
 * main thread. getData and getTastData check the network (and, for home data, a member id), send
 * md5(parameters) to a path, then copy the reply into fields and post a refresh or failure
 * notification before running the caller's done. A swallowedAsFailed outcome is shared by both
 * handlers of each load, so that done runs exactly once even when neither handler is called. Two
 * coarse timers repeat getMessageCount and getUserAgent; stopEngines bumps a generation counter so
 * that their late replies are dropped.
 */
#include "account/userinfo.h"

#include "account/accountshell.h"
#include "account/forcedlogout.h"
#include "account/logging.h"
#include "account/untoldoutcome.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/replyvalues.h"
#include "foundation/service/requestsigner.h"
#include "foundation/service/serviceuseragent.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

#include <climits>

namespace {

OperatorCenter &operatorCenter()
{
    return *OperatorCenter::shareInstance();
}

void post(QLatin1String name)
{
    NotificationCenter::defaultCenter().postNotificationName(name);
}

// done is empty for the no-argument loaders, which pass {}, so it is checked before the call.
void runDone(const std::function<void(bool)> &done, bool answered)
{
    if (done)
        done(answered);
}

// A load that could not be sent: it ends, unanswered, at the next turn.
void failLater(QLatin1String name, std::function<void(bool)> done)
{
    // The failure notification and done are queued rather than run now, so a caller always sees
    // them after getData or getTastData has returned, as it does on the network path.
    dispatchMain([name, done = std::move(done)] {
        post(name);
        runDone(done, false);
    });
}

// A load whose answer the client swallows (a `result` "1000") reaches neither handler: it ends
// as a load that failed.
std::shared_ptr<UntoldOutcome> swallowedAsFailed(QLatin1String name, const std::function<void(bool)> &done)
{
    // Copies name and done so that it can run after the request's handlers have been destroyed, on
    // the main thread, when the last handler copy goes without told().
    return UntoldOutcome::make([name, done] {
        qCWarning(lcMember).noquote() << "a member state load was answered with nothing to take:" << name;
        post(name);
        runDone(done, false);
    });
}

void showError(const QString &text)
{
    if (AccountShell *shell = AccountShell::current())
        shell->showErrorWithStatus(text);
}

void dismissOverlay()
{
    if (AccountShell *shell = AccountShell::current())
        shell->dismissStatusOverlay();
}

// Anything that is not text becomes a null QString, the header's "none".
QString textOrNone(const QVariant &value)
{
    return replyText(value).value_or(QString());
}

// userid only when it is non-blank text.
QVariantMap memberParameters(const QString &userId)
{
    QVariantMap parameters;
    if (operatorCenter().isCurrentStringAvailable(userId))
        parameters.insert(QStringLiteral("userid"), userId);
    return parameters;
}

} // namespace

UserInfo *UserInfo::shareInstance()
{
    // Never destroyed: replies and timers may still reach it while the process ends.
    static UserInfo *instance = new UserInfo;
    return instance;
}

UserInfo::UserInfo()
{
    // The refreshes are hourly by default, so a coarse timer (which Qt lets fire a few percent
    // off) loses nothing.
    m_messageTimer.setTimerType(Qt::CoarseTimer);
    m_userAgentTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_messageTimer, &QTimer::timeout, this, &UserInfo::getMessageCount);
    connect(&m_userAgentTimer, &QTimer::timeout, this, &UserInfo::getUserAgent);
}

void UserInfo::getData()
{
    getData({});
}

void UserInfo::getData(std::function<void(bool answered)> done)
{
    // The error text shows at once, but the failure notification and done still come at the next
    // turn.
    if (!operatorCenter().isCurrentNetWorkAvailable()) {
        showError(FailureTexts::NoNetwork);
        failLater(kUserinfoRefreshFailedNotification, std::move(done));
        return;
    }
    // A blank id is sent; only none and "0" mean nobody is logged in.
    if (m_userId.isNull() || operatorCenter().isCurrentStringA(m_userId, QStringLiteral("0"))) {
        failLater(kUserinfoRefreshFailedNotification, std::move(done));
        return;
    }
    QVariantMap parameters{{QStringLiteral("userid"), m_userId}, {QStringLiteral("phone_id"), operatorCenter().udid()}};
    // Made before postPath so that each handler holds a copy; the outcome's untold runs only if
    // both copies go and neither handler called told().
    const auto outcome = swallowedAsFailed(kUserinfoRefreshFailedNotification, done);
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("user/load_home"), md5(parameters),
        [this, done, outcome](const ServiceEnvelope &reply) {
            // told() comes first, so that releasing the handler later cannot also report a
            // failure.
            outcome->told();
            runDone(done, homeReplied(reply));
        },
        [this, done, outcome](const ServiceError &error) {
            outcome->told();
            // homeFailed posts the failure notification before done runs, matching the order in
            // homeReplied.
            homeFailed(error);
            runDone(done, false);
        });
}

bool UserInfo::homeReplied(const ServiceEnvelope &reply)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    // A success without its data would clear every record: it counts as a failure instead.
    if (reply.isSuccess() && data) {
        const QVariant balance = data->value(QStringLiteral("balance"));
        // A missing or blank balance keeps the previous money, while the counters below are always
        // overwritten.
        if (operatorCenter().isCurrentStringAvailable(balance))
            m_money = replyFloatAsDouble(balance);

        // A missing account_data reads as an empty map, so every counter is read from an absent
        // key.
        const QVariantMap account = replyObject(data->value(QStringLiteral("account_data"))).value_or(QVariantMap());
        m_cur_day_income = replyFloatAsDouble(account.value(QStringLiteral("cur_day_income")));
        m_cur_day_invite = replyFloatAsDouble(account.value(QStringLiteral("cur_day_invite")));
        m_cur_day_reward = replyFloatAsDouble(account.value(QStringLiteral("cur_day_reward")));
        m_cur_month_income = replyFloatAsDouble(account.value(QStringLiteral("cur_month_income")));
        m_cur_month_invite = replyFloatAsDouble(account.value(QStringLiteral("cur_month_invite")));
        m_cur_month_reward = replyFloatAsDouble(account.value(QStringLiteral("cur_month_reward")));

        // Any nonzero flag allows adding another Taobao binding; 0 or an unreadable value forbids
        // it.
        m_taobaoCanAdd = replyInt(data->value(QStringLiteral("bind_taobao_flag"))) != 0;
        m_canBindNum = replyInt(data->value(QStringLiteral("can_bind_num")));
        m_aryTaobaoInfo = TaobaoInfoModel::listFromReply(data->value(QStringLiteral("bind_taobao_data")));
        m_alipayInfo = alipayInfoModel::fromReply(data->value(QStringLiteral("alipay_data")));
        m_idCardInfo = idCardInfoModel::fromReply(data->value(QStringLiteral("idcard_data")));
        m_qqInfo = qqInfoModel::fromReply(data->value(QStringLiteral("bind_qq_info")));
        m_bankCardInfo = bankCardModel::fromReply(data->value(QStringLiteral("bind_bank_info")));
        m_canReciveNum = replyInt(data->value(QStringLiteral("can_receive_num")));

        const QVariantMap user = replyObject(data->value(QStringLiteral("user_info"))).value_or(QVariantMap());
        m_head_pic = textOrNone(user.value(QStringLiteral("head_pic")));
        m_address = textOrNone(user.value(QStringLiteral("address")));
        m_sex = textOrNone(user.value(QStringLiteral("sex")));

        // Posted only after every field is set, so observers read a complete state.
        post(kUserinfoRefreshNotification);
        return true;
    }
    // When a forced logout runs, no failure notification or error text follows; done still gets
    // false.
    if (runForcedLogoutIfNeeded(reply))
        return false;
    post(kUserinfoRefreshFailedNotification);
    // The service's own message is not shown here; the screens show their own state.
    if (reply.hasMessage())
        dismissOverlay();
    else
        showError(QStringLiteral("主页数据加载失败！！"));
    return false;
}

void UserInfo::homeFailed(const ServiceError &error)
{
    qCWarning(lcMember) << "home data:" << error.toString();
    post(kUserinfoRefreshFailedNotification);
    showError(QStringLiteral("主页数据加载失败"));
}

void UserInfo::getTastData()
{
    getTastData({});
}

void UserInfo::getTastData(std::function<void(bool answered)> done)
{
    if (!operatorCenter().isCurrentNetWorkAvailable()) {
        showError(FailureTexts::NoNetwork);
        failLater(kTaskinfoRefreshFailedNotification, std::move(done));
        return;
    }
    QVariantMap parameters = memberParameters(m_userId);
    parameters.insert(QStringLiteral("phone_id"), operatorCenter().udid());
    const auto outcome = swallowedAsFailed(kTaskinfoRefreshFailedNotification, done);
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("/task/task_manage"), md5(parameters),
        [this, done, outcome](const ServiceEnvelope &reply) {
            outcome->told();
            runDone(done, tasksReplied(reply));
        },
        [done, outcome](const ServiceError &error) {
            outcome->told();
            qCWarning(lcMember) << "task progress:" << error.toString();
            post(kTaskinfoRefreshFailedNotification);
            runDone(done, false);
        });
}

bool UserInfo::tasksReplied(const ServiceEnvelope &reply)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    // Task progress needs ServiceEnvelope::Match::Exact, while homeReplied accepts the default
    // isSuccess().
    if (reply.isSuccess(ServiceEnvelope::Match::Exact) && data) {
        const auto value = [&](const char *key) { return data->value(QString::fromLatin1(key)); };
        m_is_doing_task_count = replyInt(value("is_doing_task_count"));
        m_is_doing_task_money = replyFloatAsDouble(value("is_doing_task_money"));
        m_is_checking_count = replyInt(value("is_checking_count"));
        m_is_checking_money = replyFloatAsDouble(value("is_checking_money"));
        m_is_pay_count = replyInt(value("is_pay_count"));
        m_is_pay_money = replyFloatAsDouble(value("is_pay_money"));
        m_wait_check_url = textOrNone(value("wait_check_url"));
        m_wait_pay_url = textOrNone(value("wait_pay_url"));
        m_no_pass_url = textOrNone(value("no_pass_url"));
        m_no_pass_count = replyInt(value("no_pass_count"));
        m_no_pass_money = replyFloatAsDouble(value("no_pass_money"));
        m_is_doing_task_height = replyFloatAsDouble(value("height"));
        // These two stay single precision through replyFloat; the other amounts are widened to
        // double.
        m_do_task_time = replyFloat(value("do_task_time"));
        m_punish_money = replyFloat(value("punish_money"));
        // The service sends days; the field holds hours.
        m_pre_check_time =
            static_cast<int>(std::clamp<qint64>(qint64(replyInt(value("pre_check_time"))) * 24, INT_MIN, INT_MAX));
        m_pre_pay_time = replyInt(value("pre_pay_time"));
        m_aryTaskInfo = taskInfo::listFromReply(value("task_manage_info"));
        post(kTaskinfoRefreshNotification);
        return true;
    }
    // As with home data, a forced logout replaces the failure notification.
    if (!runForcedLogoutIfNeeded(reply))
        post(kTaskinfoRefreshFailedNotification);
    return false;
}

void UserInfo::getMessageCount()
{
    QVariantMap parameters = memberParameters(m_userId);
    parameters.insert(QStringLiteral("phone_id"), operatorCenter().udid());
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("/message/query_noread_message"), md5(parameters),
        [this, generation = m_engineGeneration](const ServiceEnvelope &reply) {
            if (generation == m_engineGeneration)
                messageCountReplied(reply);
        },
        [](const ServiceError &error) { qCWarning(lcMember) << "获取消息失败" << error.toString(); });
}

void UserInfo::messageCountReplied(const ServiceEnvelope &reply)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    if (reply.isSuccess(ServiceEnvelope::Match::Exact) && data) {
        // The badge is set before the notification, so observers and the shell agree on the count.
        m_messageCount = replyInt(data->value(QStringLiteral("isnoread_num")));
        if (AccountShell *shell = AccountShell::current())
            shell->setMessageBadge(m_messageCount);
        post(kMessageCountRefreshNotification);
        return;
    }
    // A refusal keeps the earlier count; it matters here only when it forces a logout.
    runForcedLogoutIfNeeded(reply);
}

void UserInfo::getUserAgent()
{
    QVariantMap parameters = memberParameters(m_userId);
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("/userreg/get_auth_code"), md5(parameters),
        [this, generation = m_engineGeneration](const ServiceEnvelope &reply) {
            if (generation == m_engineGeneration)
                userAgentReplied(reply);
        },
        [](const ServiceError &error) { qCWarning(lcMember) << "获取userAgent失败" << error.toString(); });
}

void UserInfo::userAgentReplied(const ServiceEnvelope &reply)
{
    if (reply.isSuccess(ServiceEnvelope::Match::Exact)) {
        // When data is missing, the lookup runs on an empty map and finds no key, so the earlier
        // key stays.
        const QVariant key = reply.dataObject().value_or(QVariantMap()).value(QStringLiteral("auth_key"));
        // A blank key leaves the earlier one in force.
        if (operatorCenter().isCurrentStringAvailable(key))
            setUserAgent(key.toString());
        return;
    }
    runForcedLogoutIfNeeded(reply);
}

void UserInfo::setUserAgent(const QString &userAgent)
{
    // The key authenticates the member's web pages: it lives in memory for this run only.
    UserDefaults::standard().registerDefaults({{QString(kUserAgentDefaultsKey), userAgent}});
    // Web views send it as the user agent to the service's own hosts.
    setServiceUserAgent(userAgent);
}

QString UserInfo::userAgent() const
{
    return UserDefaults::standard().stringForKey(kUserAgentDefaultsKey);
}

void UserInfo::startMessageEngine()
{
    // start() on a running timer restarts its countdown, and the interval is read only here, so
    // setRefreshInterval affects only later starts.
    m_messageTimer.start(m_refreshInterval);
    // The first load runs at once; the timer provides only the repeats.
    getMessageCount();
}

void UserInfo::startUserAgentEngine()
{
    m_userAgentTimer.start(m_refreshInterval);
    getUserAgent();
}

void UserInfo::stopEngines()
{
    // Bumped before the timers stop. Requests already sent still get answers, but the message and
    // user-agent handlers drop them; home and task loads do not check the generation.
    ++m_engineGeneration;
    m_messageTimer.stop();
    m_userAgentTimer.stop();
}
