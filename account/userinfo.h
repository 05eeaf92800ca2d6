#pragma once

#include "account/memberrecords.h"

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class ServiceEnvelope;
struct ServiceError;

// Posted with no object on the main thread.
inline constexpr QLatin1String kUserinfoRefreshNotification("UserinfoRefreshNotiFication");
inline constexpr QLatin1String kUserinfoRefreshFailedNotification("UserinfoRefreshFailedNotiFication");
inline constexpr QLatin1String kTaskinfoRefreshNotification("TaskinfoRefreshNotiFication");
inline constexpr QLatin1String kTaskinfoRefreshFailedNotification("TaskinfoRefreshFailedNotiFication");
inline constexpr QLatin1String kMessageCountRefreshNotification("MessageCountRefreshNotiFication");

// The user default under which the web authentication key is registered (in memory only).
inline constexpr QLatin1String kUserAgentDefaultsKey("UserAgent");

// The logged-in member's state, refilled from the service after each login and kept in memory
// only. Everything here runs on the main thread. Text fields hold a null QString for "none".
class UserInfo final : public QObject
{
    Q_OBJECT

public:
    static UserInfo *shareInstance();

    // Bound accounts (home data).
    const std::optional<alipayInfoModel> &alipayInfo() const { return m_alipayInfo; }
    void setAlipayInfo(const std::optional<alipayInfoModel> &v) { m_alipayInfo = v; }
    const std::optional<idCardInfoModel> &idCardInfo() const { return m_idCardInfo; }
    void setIdCardInfo(const std::optional<idCardInfoModel> &v) { m_idCardInfo = v; }
    const std::optional<qqInfoModel> &qqInfo() const { return m_qqInfo; }
    void setQqInfo(const std::optional<qqInfoModel> &v) { m_qqInfo = v; }
    const std::optional<bankCardModel> &bankCardInfo() const { return m_bankCardInfo; }
    void setBankCardInfo(const std::optional<bankCardModel> &v) { m_bankCardInfo = v; }
    const QList<TaobaoInfoModel> &aryTaobaoInfo() const { return m_aryTaobaoInfo; }
    void setAryTaobaoInfo(const QList<TaobaoInfoModel> &v) { m_aryTaobaoInfo = v; }

    // Binding limits.
    bool taobaoCanAdd() const { return m_taobaoCanAdd; }
    void setTaobaoCanAdd(bool v) { m_taobaoCanAdd = v; }
    int canBindNum() const { return m_canBindNum; }
    void setCanBindNum(int v) { m_canBindNum = v; }
    int canReciveNum() const { return m_canReciveNum; }
    void setCanReciveNum(int v) { m_canReciveNum = v; }

    // Coins: the balance and six income counters (single precision, widened).
    double money() const { return m_money; }
    void setMoney(double v) { m_money = v; }
    double cur_day_income() const { return m_cur_day_income; }
    void setCur_day_income(double v) { m_cur_day_income = v; }
    double cur_day_invite() const { return m_cur_day_invite; }
    void setCur_day_invite(double v) { m_cur_day_invite = v; }
    double cur_day_reward() const { return m_cur_day_reward; }
    void setCur_day_reward(double v) { m_cur_day_reward = v; }
    double cur_month_income() const { return m_cur_month_income; }
    void setCur_month_income(double v) { m_cur_month_income = v; }
    double cur_month_invite() const { return m_cur_month_invite; }
    void setCur_month_invite(double v) { m_cur_month_invite = v; }
    double cur_month_reward() const { return m_cur_month_reward; }
    void setCur_month_reward(double v) { m_cur_month_reward = v; }

    // Task progress.
    int is_doing_task_count() const { return m_is_doing_task_count; }
    void setIs_doing_task_count(int v) { m_is_doing_task_count = v; }
    double is_doing_task_money() const { return m_is_doing_task_money; }
    void setIs_doing_task_money(double v) { m_is_doing_task_money = v; }
    int is_checking_count() const { return m_is_checking_count; }
    void setIs_checking_count(int v) { m_is_checking_count = v; }
    double is_checking_money() const { return m_is_checking_money; }
    void setIs_checking_money(double v) { m_is_checking_money = v; }
    int is_pay_count() const { return m_is_pay_count; }
    void setIs_pay_count(int v) { m_is_pay_count = v; }
    double is_pay_money() const { return m_is_pay_money; }
    void setIs_pay_money(double v) { m_is_pay_money = v; }
    double is_doing_task_height() const { return m_is_doing_task_height; }
    void setIs_doing_task_height(double v) { m_is_doing_task_height = v; }
    QString wait_check_url() const { return m_wait_check_url; }
    void setWait_check_url(const QString &v) { m_wait_check_url = v; }
    QString wait_pay_url() const { return m_wait_pay_url; }
    void setWait_pay_url(const QString &v) { m_wait_pay_url = v; }
    QString no_pass_url() const { return m_no_pass_url; }
    void setNo_pass_url(const QString &v) { m_no_pass_url = v; }
    int no_pass_count() const { return m_no_pass_count; }
    void setNo_pass_count(int v) { m_no_pass_count = v; }
    double no_pass_money() const { return m_no_pass_money; }
    void setNo_pass_money(double v) { m_no_pass_money = v; }
    // Hours allowed to finish a task.
    float do_task_time() const { return m_do_task_time; }
    void setDo_task_time(float v) { m_do_task_time = v; }
    // Coins fined for a task not finished in time.
    float punish_money() const { return m_punish_money; }
    void setPunish_money(float v) { m_punish_money = v; }
    // Hours (the service sends days).
    int pre_check_time() const { return m_pre_check_time; }
    void setPre_check_time(int v) { m_pre_check_time = v; }
    // Days.
    int pre_pay_time() const { return m_pre_pay_time; }
    void setPre_pay_time(int v) { m_pre_pay_time = v; }
    const QList<taskInfo> &aryTaskInfo() const { return m_aryTaskInfo; }
    void setAryTaskInfo(const QList<taskInfo> &v) { m_aryTaskInfo = v; }

    // Identity: set by the login paths (userId, phoneNum) and the home data.
    QString userId() const { return m_userId; }
    void setUserId(const QString &v) { m_userId = v; }
    QString phoneNum() const { return m_phoneNum; }
    void setPhoneNum(const QString &v) { m_phoneNum = v; }
    QString head_pic() const { return m_head_pic; }
    void setHead_pic(const QString &v) { m_head_pic = v; }
    QString sex() const { return m_sex; }
    void setSex(const QString &v) { m_sex = v; }
    QString address() const { return m_address; }
    void setAddress(const QString &v) { m_address = v; }

    int messageCount() const { return m_messageCount; }
    void setMessageCount(int v) { m_messageCount = v; }

    // Loaders: each a signed request; effects and notifications follow on the main thread.
    void getData();     // home data, "user/load_home"
    void getTastData(); // task progress, "/task/task_manage"
    // The same, with done run on the main thread once the load has ended, whatever its outcome
    // (after its effects and notifications, or when it could not be sent): true when the service
    // answered with the state asked for and the member took it, false for a failure, a refusal,
    // no network or no member.
    void getData(std::function<void(bool answered)> done);
    void getTastData(std::function<void(bool answered)> done);
    void getMessageCount(); // unread messages, "/message/query_noread_message"
    void getUserAgent();    // web authentication key, "/userreg/get_auth_code"

    // Registers the text as the in-app web pages' user agent for this run (never stored).
    void setUserAgent(const QString &userAgent);
    QString userAgent() const;

    // The hourly refreshes: each loads at once and then every interval. Starting one again
    // restarts it; stopEngines() (logout, forced logout) stops both.
    void startMessageEngine();
    void startUserAgentEngine();
    void stopEngines();
    bool isMessageEngineActive() const { return m_messageTimer.isActive(); }
    bool isUserAgentEngineActive() const { return m_userAgentTimer.isActive(); }

    // One hour; tests shorten it. Applies to refreshes started afterwards.
    std::chrono::milliseconds refreshInterval() const { return m_refreshInterval; }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }

private:
    UserInfo();

    // True when the reply brought the member's state.
    bool homeReplied(const ServiceEnvelope &reply);
    void homeFailed(const ServiceError &error);
    bool tasksReplied(const ServiceEnvelope &reply);
    void messageCountReplied(const ServiceEnvelope &reply);
    void userAgentReplied(const ServiceEnvelope &reply);

    std::optional<alipayInfoModel> m_alipayInfo;
    std::optional<idCardInfoModel> m_idCardInfo;
    std::optional<qqInfoModel> m_qqInfo;
    std::optional<bankCardModel> m_bankCardInfo;
    QList<TaobaoInfoModel> m_aryTaobaoInfo;
    bool m_taobaoCanAdd = true;
    int m_canBindNum = 0;
    int m_canReciveNum = 0;
    double m_money = 0;
    double m_cur_day_income = 0;
    double m_cur_day_invite = 0;
    double m_cur_day_reward = 0;
    double m_cur_month_income = 0;
    double m_cur_month_invite = 0;
    double m_cur_month_reward = 0;
    int m_is_doing_task_count = 0;
    double m_is_doing_task_money = 0;
    int m_is_checking_count = 0;
    double m_is_checking_money = 0;
    int m_is_pay_count = 0;
    double m_is_pay_money = 0;
    double m_is_doing_task_height = 0;
    QString m_wait_check_url;
    QString m_wait_pay_url;
    QString m_no_pass_url;
    int m_no_pass_count = 0;
    double m_no_pass_money = 0;
    float m_do_task_time = 0;
    float m_punish_money = 0;
    int m_pre_check_time = 0;
    int m_pre_pay_time = 0;
    QList<taskInfo> m_aryTaskInfo;
    QString m_userId;
    QString m_phoneNum;
    QString m_head_pic;
    QString m_sex;
    QString m_address;
    int m_messageCount = 0;

    QTimer m_messageTimer;
    QTimer m_userAgentTimer;
    // Counts the stops of the engines: a reply to a request sent before the last stop belongs to
    // an ended session (a second forced logout from it would show the login screen twice).
    quint64 m_engineGeneration = 0;
    std::chrono::milliseconds m_refreshInterval = std::chrono::hours(1);
};
