/*
 * Pushes task pages onto a screen's navigation stack: the task page for the member's task in
 * progress, rebuilt from the user record, and the tutorial web page. Both return without pushing
 * when the screen is null or has no navigation stack.
 */
#include "tasks/tasknavigation.h"

#include "account/userinfo.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "tasks/logging.h"
#include "tasks/taskstartviewcontroller.h"

TaskStartViewController *goOnTask(ViewController *from)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return nullptr;
    UserInfo *user = UserInfo::shareInstance();
    // The task in progress is the first record whose state reads as 0 through leadingInteger;
    // records without a state are skipped.
    const taskInfo *doing = nullptr;
    for (const taskInfo &task : user->aryTaskInfo()) {
        if (task.state && leadingInteger(*task.state) == 0) {
            doing = &task;
            break;
        }
    }
    if (!doing) {
        qCInfo(lcTaskList) << "no task in progress to continue";
        return nullptr;
    }
    // A task without a bind id searches with an empty id. The account is the first one whose
    // taobao_id matches under the operator center's comparison.
    const QString bindId = doing->taobao_bind_id.value_or(QString());
    const OperatorCenter *center = OperatorCenter::shareInstance();
    std::optional<TaobaoInfoModel> account;
    for (const TaobaoInfoModel &candidate : user->aryTaobaoInfo()) {
        if (center->isCurrentStringA(candidate.taobao_id.value_or(QString()), bindId)) {
            account = candidate;
            break;
        }
    }
    if (!account) {
        qCInfo(lcTaskList) << "the task in progress has no bound account on record";
        return nullptr;
    }
    auto *page = new TaskStartViewController;
    page->setOrderId(doing->order_id.value_or(QString()));
    page->setTaskId(doing->task_id.value_or(QString()));
    page->setTaskType(doing->task_type.value_or(QString()));
    page->setTaobaoId(bindId);
    page->setTask_classify(doing->task_classify.value_or(QString()));
    // Unlike a task taken from the list, the web height here comes from the user record.
    page->setWebHeight(user->is_doing_task_height());
    page->setTaobao(account);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
    return page;
}

void pushTutorialPage(ViewController *from, const QString &url)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return;
    // Opens under the tutorial title with the given address.
    auto *page = new TWKCustemWebViewController(QStringLiteral("图文教程"), 1, url, true, false);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}
