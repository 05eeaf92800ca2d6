// The task page's submission with its summary, and the give-up request.
#include "tasks/taskstartviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/dateoperations.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "tasks/logging.h"
#include "tasks/tasklistwebviewcontroller.h"

#include <QLabel>

#include <cmath>

namespace {

constexpr double kNoNetworkSeconds = 1.5;
constexpr double kSubmittedSeconds = 0.5;
constexpr double kRefusedSeconds = 2.0;
constexpr double kSubmitFailedSeconds = 0.9;
constexpr double kGiveUpErrorSeconds = 1.0;

QWidget *addWhiteView(QWidget *parent, const QRect &frame)
{
    auto *view = new QWidget(parent);
    view->setGeometry(frame);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    view->show();
    return view;
}

// The first task list page from the root, where the summary and the give-up go back to.
ViewController *firstTaskListPage(NavigationController *navigation)
{
    for (ViewController *screen : navigation->viewControllers()) {
        if (qobject_cast<TaskListWebViewController *>(screen))
            return screen;
    }
    return nullptr;
}

// The member state's part of a given-up task: the task leaves the list and, when it was there,
// nothing counts as in progress any more; the task progress screens redraw.
void forgetGivenUpTask(const QString &taskId)
{
    UserInfo *member = UserInfo::shareInstance();
    const OperatorCenter *center = OperatorCenter::shareInstance();
    QList<taskInfo> tasks = member->aryTaskInfo();
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (center->isCurrentStringA(tasks.at(i).task_id.value_or(QString()), taskId)) {
            tasks.removeAt(i);
            member->setAryTaskInfo(tasks);
            member->setIs_doing_task_count(0);
            member->setIs_doing_task_money(0);
            break;
        }
    }
}

} // namespace

QString TaskStartViewController::orderEndedMessage()
{
    return QStringLiteral("此任务已不在进行中");
}

QString TaskStartViewController::submitFailedMessage()
{
    return QStringLiteral("提交失败，请检查您的网络");
}

QString TaskStartViewController::noNetworkMessage()
{
    return QStringLiteral("您尚未连接互联网，请检查您的网络连接");
}

QString TaskStartViewController::warningForTaskType(const QString &taskType)
{
    switch (leadingInteger(taskType)) {
    case 98:
        return QStringLiteral("聚划算开团提醒设置后，在开团之前，不得取消提醒，否则平台将不发放佣金，且扣除您账户内0."
                              "5金币作为违规处罚。");
    case 99:
        return QStringLiteral("淘抢购开抢提醒设置后，在开抢之前，不得取消提醒，否则平台将不发放佣金，且扣除您账户内0."
                              "5金币作为违规处罚。");
    case 10:
        return QStringLiteral(
            "任务要求：在“有好货”页面筛选分类后，找到商品进入商品详情页，点击左下角“点赞”按钮并截图上传");
    default:
        return QStringLiteral("收藏任务和购物车任务请至少保持收藏和购物车7天,如期间发现您将收藏和购物车取消,"
                              "平台将不发放佣金,且扣除您账户内0.5金币作为违规处罚。");
    }
}

void TaskStartViewController::updateTaskInfo()
{
    // One submission at a time, also while a lost answer is being settled: the overlay does not
    // hold back a second tap.
    if (m_submitWrite.isHeld() || m_orderEnded)
        return;
    OperatorCenter *center = OperatorCenter::shareInstance();
    if (!center->isCurrentNetWorkAvailable()) {
        StatusOverlay::showErrorWithStatus(noNetworkMessage(), kNoNetworkSeconds);
        return;
    }
    QVariantMap parameters{
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("phone_id"), center->udid()},
        {QStringLiteral("orderid"), m_orderId},
        {QStringLiteral("platform"), QStringLiteral("ios")},
    };
    md5(parameters);
    // The screenshots travel outside the signature, each under its slot's number from 1; an
    // empty slot leaves its number out.
    for (int slot = 0; slot < m_imgViewArr.size(); ++slot) {
        const auto picked = m_all_Pic_Dic.constFind(QStringLiteral("pict") + QString::number(slot));
        if (picked == m_all_Pic_Dic.constEnd())
            continue;
        const QString text = center->image2String(*picked, false);
        if (text.isEmpty()) {
            qCWarning(lcTaskPage) << "slot" << slot << "holds a picture that cannot be encoded";
            continue;
        }
        parameters.insert(QStringLiteral("pict%1").arg(slot + 1), text);
    }
    // The overlay is this request's now: the detail page's load ending must not close it.
    m_showsLoadingOverlay = false;
    m_orderMayHaveEnded = true;
    StatusOverlay::show();
    // Bound to the member state, so that the outcome is shown (and a forced logout runs) even
    // when the member has left the page meanwhile.
    postPathForMember(
        this, m_submitWrite, QStringLiteral("/task/submit_task"), parameters,
        [](TaskStartViewController *page, const ServiceEnvelope &reply) {
            if (page && reply.kind() != ServiceEnvelope::Kind::NoObject) {
                page->m_orderMayHaveEnded = false;
                page->m_outcomeShown = true;
            }
            if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
                // Nothing readable came back: the member cannot tell whether the task went in.
                qCWarning(lcTaskPage) << "submit_task: the reply is no envelope";
                StatusOverlay::showErrorWithStatus(submitFailedMessage(), kSubmitFailedSeconds);
                return;
            }
            if (reply.isSuccess()) {
                StatusOverlay::showSuccessWithStatus(reply.message(), kSubmittedSeconds);
                if (!page)
                    return;
                // The completion may close the page.
                const QPointer<TaskStartViewController> alive(page);
                if (const UsuaBlock block = page->usuaBlock())
                    block();
                const std::optional<QVariantMap> data = reply.dataObject();
                if (!alive || !data)
                    return;
                const OperatorCenter *center = OperatorCenter::shareInstance();
                const QVariant payTime = data->value(QStringLiteral("pay_time"));
                const QVariant checkTime = data->value(QStringLiteral("pre_check_time"));
                const QVariant price = data->value(QStringLiteral("user_price"));
                if (center->isCurrentStringAvailable(payTime) && center->isCurrentStringAvailable(checkTime)
                    && center->isCurrentStringAvailable(price)) {
                    page->updateSuccessWithPay_Time(DateOperations::dealTimeOfTask(payTime.toString()),
                                                    DateOperations::dealTimeOfTask(checkTime.toString()),
                                                    price.toString());
                }
                return;
            }
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcTaskPage).noquote() << "submit_task refused:" << reply.code();
            StatusOverlay::showErrorWithStatus(reply.hasMessage() ? reply.message() : submitFailedMessage(),
                                               kRefusedSeconds);
        },
        [](TaskStartViewController *page, const ServiceError &error) {
            if (page && !error.mayHaveReachedService)
                page->m_orderMayHaveEnded = false;
            qCWarning(lcTaskPage) << "submit_task:" << error.toString();
            StatusOverlay::showErrorWithStatus(submitFailedMessage(), kSubmitFailedSeconds);
        });
}

void TaskStartViewController::updateSuccessWithPay_Time(const QString &payTime, const QString &pre_check_time,
                                                        const QString &user_price)
{
    // The task progress is loaded again by the submission's hold.
    if (!m_scrollView)
        return;
    m_showsSummary = true;
    if (m_taskInfoWeb)
        m_taskInfoWeb->setDelegate(nullptr);
    // The detail page goes; a load still running would never close its "加载中...".
    showLoadingOverlay(false);
    QWidget *content = m_scrollView->contentView();
    for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    m_taskInfoWeb = nullptr;
    m_imageArea = nullptr;
    m_comitBt = nullptr;
    m_imgViewArr.clear();

    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    addWhiteView(content, QRect(0, 5, width, 130));
    const QStringList lines{
        QStringLiteral("您的任务已经提交，待商家审核"),
        QStringLiteral("预计审核时间：%1前").arg(pre_check_time),
        QStringLiteral("预计发放佣金时间：%1前").arg(payTime),
        QStringLiteral("佣金金额：%1金币").arg(user_price),
    };
    for (int i = 0; i < lines.size(); ++i) {
        addPlainLabel(content, QRect(10, 10 + 30 * i, width - 20, 20), lines.at(i), systemFontOfSize(15),
                      i == 0 ? Palette::Accent : QColor(), QStringLiteral("summaryLabel%1").arg(i))
            ->setWordWrap(true);
    }

    const QString warning = warningForTaskType(m_taskType);
    const int warningHeight =
        int(std::ceil(OperatorCenter::shareInstance()->textHeightForWidth(width - 40, 15, warning)));
    QWidget *warningView = addWhiteView(content, QRect(0, 136, width, warningHeight + 20));
    auto *icon = new ImageView(bundleImage(QStringLiteral("warnImg")), warningView);
    icon->setObjectName(QStringLiteral("warnImg"));
    icon->setGeometry(10, 10, 15, 15);
    icon->show();
    QLabel *warningLabel = addPlainLabel(warningView, QRect(30, 10, width - 40, warningHeight), warning,
                                         systemFontOfSize(15), Palette::NoteText, QStringLiteral("warningLabel"));
    warningLabel->setWordWrap(true);

    NavigationController *navigation = navigationController();
    const bool fromTaskList = navigation && firstTaskListPage(navigation);
    StateButton *back =
        addAccentButton(fromTaskList ? QStringLiteral("返回任务列表，继续做任务") : QStringLiteral("返回任务进度"),
                        content, QRect(10, warningHeight + 166, width - 20, 40));
    back->setObjectName(QStringLiteral("summaryButton"));
    back->setFocusPolicy(Qt::NoFocus);
    back->setTitleFont(systemFontOfSize(14));
    connect(back, &StateButton::clicked, this, &TaskStartViewController::popAction);
    back->show();

    m_scrollView->setContentSize(QSizeF(width, screen.height() - 62));
    m_scrollView->setContentOffset(QPointF(0, 0), false);
}

void TaskStartViewController::popAction()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    if (ViewController *list = firstTaskListPage(navigation))
        navigation->popToViewController(list, true);
    else
        navigation->popToRootViewControllerAnimated(true);
}

void TaskStartViewController::givUpTask()
{
    // A link has no look to show the hold: the tap says why nothing happens.
    if (m_giveUpWrite.isHeld()) {
        m_giveUpWrite.tapWhileHeld();
        return;
    }
    if (m_orderEnded)
        return;
    OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters{
        {QStringLiteral("phone_id"), center->udid()},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("orderid"), m_orderId},
    };
    md5(parameters);
    parameters.insert(QStringLiteral("platform"), QStringLiteral("ios"));
    m_showsLoadingOverlay = false;
    m_orderMayHaveEnded = true;
    StatusOverlay::show();
    const QString taskId = m_taskId;
    // Bound to the member state: a reply after the page has closed still closes the overlay and
    // keeps the member's task list true to what the service did.
    postPathForMember(
        this, m_giveUpWrite, QStringLiteral("task/giveup_task"), parameters,
        [taskId](TaskStartViewController *page, const ServiceEnvelope &reply) {
            if (page && reply.kind() != ServiceEnvelope::Kind::NoObject) {
                page->m_orderMayHaveEnded = false;
                page->m_outcomeShown = true;
            }
            if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
                // Unreadable: whether the task was given up is unknown, so the page stays.
                qCWarning(lcTaskPage) << "giveup_task: the reply is no envelope";
                StatusOverlay::showErrorWithStatus(FailureTexts::UnstableNetwork, kGiveUpErrorSeconds);
                return;
            }
            if (reply.isSuccess()) {
                StatusOverlay::dismiss();
                if (page) {
                    page->didGivUpTask();
                } else {
                    forgetGivenUpTask(taskId);
                    NotificationCenter::defaultCenter().postNotificationName(QString(kTaskinfoRefreshNotification));
                }
                return;
            }
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcTaskPage).noquote() << "giveup_task refused:" << reply.code();
            StatusOverlay::showErrorWithStatus(reply.hasMessage() ? reply.message() : FailureTexts::UnstableNetwork,
                                               kGiveUpErrorSeconds);
            dispatchMain([page = QPointer<TaskStartViewController>(page)] {
                UserInfo::shareInstance()->getTastData();
                // Not backToPreView: that would close the overlay, and the member would never read why.
                NavigationController *navigation = page ? page->navigationController() : nullptr;
                if (!navigation)
                    return;
                const QList<ViewController *> stack = navigation->viewControllers();
                const qsizetype index = stack.indexOf(page.data());
                if (index > 0)
                    navigation->popToViewController(stack.at(index - 1), true);
            });
        },
        [](TaskStartViewController *page, const ServiceError &error) {
            if (page && !error.mayHaveReachedService)
                page->m_orderMayHaveEnded = false;
            qCWarning(lcTaskPage) << "giveup_task:" << error.toString();
            StatusOverlay::showErrorWithStatus(FailureTexts::UnstableNetwork, kGiveUpErrorSeconds);
        });
}

void TaskStartViewController::didGivUpTask()
{
    forgetGivenUpTask(m_taskId);
    QPointer<TaskStartViewController> self(this);
    dispatchMain([self] {
        NotificationCenter::defaultCenter().postNotificationName(QString(kTaskinfoRefreshNotification));
        if (self)
            self->popAction();
    });
}

bool TaskStartViewController::orderInProgress() const
{
    const OperatorCenter *center = OperatorCenter::shareInstance();
    for (const taskInfo &task : UserInfo::shareInstance()->aryTaskInfo()) {
        if (task.state && leadingInteger(*task.state) == 0
            && center->isCurrentStringA(task.order_id.value_or(QString()), m_orderId))
            return true;
    }
    return false;
}

void TaskStartViewController::taskProgressRefreshed()
{
    // Only a write for this order whose outcome is unknown, or one answered while the member had
    // left its page (this page, opened again, settles with it), tells what an order missing from
    // the list means; while one still runs its own answer will.
    const bool settling =
        m_submitWrite.state() == WriteGuard::State::Settling || m_giveUpWrite.state() == WriteGuard::State::Settling;
    if (!(m_orderMayHaveEnded || (settling && !m_outcomeShown)) || m_orderEnded || m_showsSummary
        || m_submitWrite.isRunning() || m_giveUpWrite.isRunning())
        return;
    m_orderMayHaveEnded = false;
    if (!orderInProgress())
        showOrderEnded();
}

void TaskStartViewController::showOrderEnded()
{
    qCInfo(lcTaskPage).noquote() << "order" << m_orderId << "is no longer in progress at the service";
    m_orderEnded = true;
    if (m_comitBt)
        m_comitBt->hide();
    if (m_imageArea)
        m_imageArea->hide();
    // After the failure text, which would otherwise cover the alert's reason.
    QPointer<TaskStartViewController> self(this);
    StatusOverlay::whenTextGone(this, [self] {
        if (!self)
            return;
        AlertView::showAlert(QString(), orderEndedMessage(), QStringLiteral("确定"), {}, [self](int) {
            if (self)
                self->popAction();
        });
    });
}
