/*
 * Lists the member's bound accounts in a table: one row per account with its name and review
 * state, plus the reasons for refused or frozen accounts, and a single placeholder row when the
 * list is empty. The rows come from aryTaobaoList. That is a snapshot filtered by m_accountName
 * when m_isGoingToMisson is set, otherwise UserInfo's list, and the first user-info refresh drops
 * the snapshot. The table's footer holds a notice and one button that either adds an account or,
 * after a fresh binding, opens the task list. Deleting a row posts to the service under a
 * per-account hold and updates UserInfo and this screen from the reply; a pull reloads the member
 * state, which arrives through setBankCardData.
 */
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/replyvalues.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"
#include "tasks/taobaoaccountreply.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"

#include <QLabel>
#include <QtMath>

#include <algorithm>

namespace {

// Shorthand for the shared OperatorCenter instance.
OperatorCenter &operatorCenter()
{
    return *OperatorCenter::shareInstance();
}

// Shown when a delete fails without a message of its own, and on any network error.
const QString kDeleteFailed = QStringLiteral("请检查您的网络，或稍后再试");
const QString kAddTitle = QStringLiteral("+ 新增一个淘宝账号");
// The height of a plain row; when a reasons text is shown, it is added below this height.
constexpr int kRowHeight = 44;
// The height of the single placeholder row shown for an empty list.
constexpr int kEmptyRowHeight = 80;
// The height of the notice above the footer button, which is present only when there are rows.
constexpr int kNoticeHeight = 60;

// A missing state is read as replyInt of an empty string.
int accountState(const TaobaoInfoModel &account)
{
    return replyInt(account.state.value_or(QString()));
}

// States 2 (refused) and 3 (frozen) are the ones that get a reasons block below the row.
bool showsReasons(const TaobaoInfoModel &account)
{
    const int state = accountState(account);
    return state == 2 || state == 3;
}

// The text's width at the row height and size 15, rounded up to whole pixels.
int textWidth(const QString &text)
{
    return qCeil(operatorCenter().textWidthForHeight(kRowHeight, 15, text));
}

} // namespace

TWKTaobaoAccountListViewController::TWKTaobaoAccountListViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("taobaoAccountList"));
}

// Stops observing, then detaches the header and the table from this controller so neither calls
// back into it.
TWKTaobaoAccountListViewController::~TWKTaobaoAccountListViewController()
{
    unRegisterNetWorkChangedNotification();
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    if (m_taobaoListTable) {
        m_taobaoListTable->setDataSource(nullptr);
        m_taobaoListTable->setDelegate(nullptr);
    }
}

QList<TaobaoInfoModel> TWKTaobaoAccountListViewController::aryTaobaoList() const
{
    // Returns a copy either way; the result is empty only when the chosen source is.
    return m_freshList ? *m_freshList : UserInfo::shareInstance()->aryTaobaoInfo();
}

void TWKTaobaoAccountListViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // m_isGoingToMisson and m_accountName must be set before the view loads. Every account whose
    // name equals m_accountName goes into the snapshot, and m_model keeps the last match. With no
    // match the snapshot is empty but still set, so the list shows its placeholder row.
    if (m_isGoingToMisson) {
        QList<TaobaoInfoModel> fresh;
        for (const TaobaoInfoModel &account : UserInfo::shareInstance()->aryTaobaoInfo()) {
            if (account.taobao_account.value_or(QString()) == m_accountName) {
                fresh.append(account);
                m_model = account;
            }
        }
        m_freshList = fresh;
    }
    initializedNavigationBar();
    initMytable();
    registerNetWorkChangedNotification();
}

void TWKTaobaoAccountListViewController::viewWillDisappear(bool animated)
{
    CustomViewController::viewWillDisappear(animated);
    // After this the header no longer asks this controller for its loading state or last-updated
    // time.
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
}

void TWKTaobaoAccountListViewController::initializedNavigationBar()
{
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("绑定淘宝账号"));
}

void TWKTaobaoAccountListViewController::initMytable()
{
    // The old table is detached and hidden before its deferred deletion, so it neither draws nor
    // calls back while it lingers.
    if (m_taobaoListTable) {
        m_taobaoListTable->setDataSource(nullptr);
        m_taobaoListTable->setDelegate(nullptr);
        m_taobaoListTable->hide();
        m_taobaoListTable->deleteLater();
    }
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    fillBackground(this, Palette::PageBackground);
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 64;

    auto *table = new TableView(TableViewStyle::Plain, this);
    table->setObjectName(QStringLiteral("taobaoListTable"));
    table->setGeometry(0, barBottom + 2, width, screen.height() - barBottom);
    table->setBackgroundColor(Palette::PageBackground);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorInset(0);
    table->setDataSource(this);
    table->setDelegate(this);
    m_taobaoListTable = table;

    // The header sits 200 pixels above the table's content top and comes into view as the table is
    // pulled down.
    auto *header = new QVRefreshHeader(QRectF(0, -200, width, 200), table, true);
    header->setDelegate(this);
    m_refreshHeaderView = header;
    QPointer<TWKTaobaoAccountListViewController> self(this);
    // The header follows the table's scrolling only while this controller lives and the header is
    // still the current one. An old table waiting for deletion therefore cannot drive a header
    // that has since been replaced.
    connect(table, &ScrollSurface::scrollViewDidScroll, this, [self, header](ScrollSurface *surface) {
        if (self && self->m_refreshHeaderView == header)
            header->zelRefreshScrollViewDidScroll(surface);
    });
    connect(table, &ScrollSurface::scrollViewDidEndDragging, this, [self, header](ScrollSurface *surface, bool) {
        if (self && self->m_refreshHeaderView == header)
            header->zelRefreshScrollViewDidEndDragging(surface);
    });

    installFooter(table);
    table->show();
}

// Builds the footer for the list as it is now and records that state in m_builtWithRows, which
// setBankCardData compares later. With rows the footer is 104 tall, the notice above the button;
// without rows it holds only the 44-tall button.
void TWKTaobaoAccountListViewController::installFooter(TableView *table)
{
    const int width = mainScreenBounds().width();
    const bool hasRows = !aryTaobaoList().isEmpty();
    m_builtWithRows = hasRows;
    const int noticeHeight = hasRows ? kNoticeHeight : 0;
    auto *footer = new QWidget;
    footer->resize(width, noticeHeight + 44);
    if (hasRows) {
        auto *notice = new Label(footer);
        notice->setObjectName(QStringLiteral("noticeLabel"));
        notice->setTextFormat(Qt::PlainText);
        notice->setGeometry(10, 0, width - 20, kNoticeHeight);
        notice->setFont(systemFontOfSize(14));
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::SecondaryText.name()));
        notice->setText(m_isGoingToMisson
                            ? QStringLiteral("为了提高审核工作效率，我们会按顺序审核，请耐心等待，请耐心等待预计24"
                                             "小时内完成审核，审核中的账号也可以做任务的哦！")
                            : QStringLiteral("为了提高审核工作效率，我们会按顺序审核，请耐心等待\n审核中的账号也"
                                             "可以做任务的哦！"));
    }
    auto *button = new StateButton(kAddTitle, footer);
    button->setObjectName(QStringLiteral("addNewBtn"));
    button->setGeometry(10, noticeHeight, width - 20, 44);
    button->setTitleColor(Qt::white);
    button->setTitleColor(Qt::white, StateButton::State::Disabled);
    button->setBorder(1, Palette::Hairline);
    button->setCornerRadius(4);
    m_addNewBtn = button;
    // Outside the binding flow the button follows UserInfo's add flag.
    const bool canAdd = UserInfo::shareInstance()->taobaoCanAdd();
    setAddButtonEnabled(canAdd);
    bool goesToTasks = false;
    if (m_isGoingToMisson) {
        // Whatever the member state says, a fresh binding offers its way on.
        setAddButtonEnabled(true);
        // Only a member with exactly one account, the one just bound, gets the button that goes to
        // the tasks; with more accounts the button still adds one.
        goesToTasks = UserInfo::shareInstance()->aryTaobaoInfo().size() == 1;
        if (goesToTasks)
            button->setTitle(QStringLiteral("前去做任务"));
    }
    // Exactly one slot is connected, chosen once here; a rebuilt footer connects a new button.
    if (goesToTasks)
        connect(button, &StateButton::clicked, this, &TWKTaobaoAccountListViewController::missonAction);
    else
        connect(button, &StateButton::clicked, this, &TWKTaobaoAccountListViewController::addNewTaobao);
    table->setTableFooterView(footer);
}

void TWKTaobaoAccountListViewController::setAddButtonEnabled(bool enabled)
{
    setAccentButtonEnabled(m_addNewBtn, enabled);
}

// State 0 splits on use_flag, where non-zero means the account can take tasks. Any state outside 0
// to 3 gives an empty text.
QString TWKTaobaoAccountListViewController::stateText(const TaobaoInfoModel &account)
{
    switch (accountState(account)) {
    case 0:
        return replyInt(account.use_flag.value_or(QString())) != 0 ? QStringLiteral("审核中(可接任务)")
                                                                   : QStringLiteral("审核中(不可接任务)");
    case 1:
        return QStringLiteral("审核通过(可接任务)");
    case 2:
        return QStringLiteral("审核不通过(不可接任务)");
    case 3:
        return QStringLiteral("冻结中(不可接任务)");
    default:
        return QString();
    }
}

// Only states 2 and 3 have any text. The reasons are numbered from 1, one per line, and each line
// ends in a newline: state 2 with the reasons "a" and "b" gives the heading, then "1.a\n2.b\n".
QString TWKTaobaoAccountListViewController::reasonsText(const TaobaoInfoModel &account)
{
    const int state = accountState(account);
    if (state != 2 && state != 3)
        return QString();
    QString text = state == 2 ? QStringLiteral("审核不通过原因:\n") : QStringLiteral("冻结原因:\n");
    const QStringList reasons = account.getAryReasons().value_or(QStringList());
    for (qsizetype i = 0; i < reasons.size(); ++i)
        text += QStringLiteral("%1.%2\n").arg(i + 1).arg(reasons.at(i));
    return text;
}

// At least one row, so an empty list still shows its placeholder.
int TWKTaobaoAccountListViewController::numberOfRowsInSection(TableView *, int)
{
    return std::max<int>(1, int(aryTaobaoList().size()));
}

// A row out of range falls back to the plain height. A row with reasons adds the rounded-up height
// of its text at size 15 in the screen width less 20: on a 320-wide screen, a reasons text 36 high
// in 300 pixels makes the row 80 tall.
std::optional<qreal> TWKTaobaoAccountListViewController::heightForRowAtIndexPath(TableView *,
                                                                                 const IndexPath &indexPath)
{
    const QList<TaobaoInfoModel> accounts = aryTaobaoList();
    if (accounts.isEmpty())
        return kEmptyRowHeight;
    if (indexPath.row < 0 || indexPath.row >= accounts.size())
        return kRowHeight;
    const TaobaoInfoModel &account = accounts.at(indexPath.row);
    if (!showsReasons(account))
        return kRowHeight;
    const int width = mainScreenBounds().width();
    return qCeil(operatorCenter().heightForString(reasonsText(account), 15, width - 20)) + kRowHeight;
}

// Builds a new cell on each call, laying out its labels from the same widths and heights that
// heightForRowAtIndexPath uses.
TableViewCell *TWKTaobaoAccountListViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCellStyle::Default);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    QWidget *content = cell->contentView();
    const int width = mainScreenBounds().width();
    const QList<TaobaoInfoModel> accounts = aryTaobaoList();
    if (accounts.isEmpty()) {
        cell->setBackgroundColor(Palette::PageBackground);
        QLabel *empty = addPlainLabel(content, QRect(0, 0, width, kEmptyRowHeight), QStringLiteral("暂无买号"),
                                      systemFontOfSize(15), Palette::SecondaryText, QStringLiteral("emptyLabel"));
        empty->setFont(systemFontOfSize(20));
        empty->setAlignment(Qt::AlignCenter);
        return cell;
    }
    cell->setBackgroundColor(Qt::white);
    if (indexPath.row < 0 || indexPath.row >= accounts.size())
        return cell;
    const TaobaoInfoModel &account = accounts.at(indexPath.row);
    const QString name = account.taobao_account.value_or(QString());
    const QString state = stateText(account);
    const int stateWidth = textWidth(state);
    // A frozen account keeps the room of the delete button it does not have.
    const QString deleteTitle = QStringLiteral("删除");
    const int deleteWidth = textWidth(deleteTitle);
    // On a 320-wide screen with a 120-wide state and a 30-wide delete title, a refused or frozen
    // row puts the state at 320 - 120 - 30 - 20 = 150, and any other row at 320 - 120 - 10 = 190.
    const int stateX = showsReasons(account) ? width - stateWidth - deleteWidth - 20 : width - stateWidth - 10;
    // A name too long for the room left of the state text ends in "…" before it.
    addPlainLabel(content, QRect(10, 0, std::min(textWidth(name), stateX - 10 - 10), kRowHeight), name,
                  systemFontOfSize(15), Palette::DarkText, QStringLiteral("nameLabel"));
    QLabel *stateLabel = addPlainLabel(content, QRect(stateX, 0, stateWidth, kRowHeight), state, systemFontOfSize(15),
                                       Palette::Warning, QStringLiteral("stateLabel"));
    stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!showsReasons(account))
        return cell;
    // Only a refused account (state 2) gets the delete button. The button carries its row in its
    // tag, and deleteAccount checks that row again against the list at tap time.
    if (accountState(account) == 2) {
        auto *remove = new StateButton(deleteTitle, content);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setGeometry(width - deleteWidth - 10, 0, deleteWidth, kRowHeight);
        remove->setTitleFont(systemFontOfSize(15));
        remove->setTitleColor(Palette::DarkText);
        remove->setContentAlignment(Qt::AlignRight | Qt::AlignVCenter);
        remove->setTag(indexPath.row);
        connect(remove, &StateButton::clicked, this, [this, remove] { deleteAccount(remove->tag()); });
    }
    // The reasons label fills the row below its first 44 pixels, using the height the table is
    // given for this row.
    const qreal rowHeight = heightForRowAtIndexPath(tableView, indexPath).value_or(kRowHeight);
    QLabel *reasons =
        addPlainLabel(content, QRect(10, kRowHeight, width - 20, int(rowHeight) - kRowHeight), reasonsText(account),
                      systemFontOfSize(15), Palette::SecondaryText, QStringLiteral("reasonsLabel"));
    reasons->setWordWrap(true);
    reasons->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return cell;
}

void TWKTaobaoAccountListViewController::deleteAccount(int row)
{
    const QList<TaobaoInfoModel> accounts = aryTaobaoList();
    // A row the list no longer has does nothing.
    if (row < 0 || row >= accounts.size())
        return;
    const TaobaoInfoModel account = accounts.at(row);
    // One delete of an account at a time (also while its outcome is being settled); another
    // account's delete goes its own way.
    m_deleteWrite.setTarget(deleteTarget(account.taobao_id.value_or(QString())));
    if (m_deleteWrite.isHeld()) {
        // The rows' delete buttons show no hold: the tap says why nothing happens.
        m_deleteWrite.tapWhileHeld();
        return;
    }
    // These four fields are what md5 is applied to.
    QVariantMap parameters{
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("phone_id"), operatorCenter().udid()},
        {QStringLiteral("operate_type"), QStringLiteral("3")},
        {QStringLiteral("platform"), QStringLiteral("ios")},
    };
    md5(parameters);
    // The account travels outside the signature.
    parameters.insert(QStringLiteral("taobao_id"), account.taobao_id.value_or(QString()));
    StatusOverlay::show();
    // Bound to the member state: the delete's effects on it happen even when the member has
    // left this screen meanwhile.
    postPathForMember(
        this, m_deleteWrite, QStringLiteral("/user/bind_taobao"), parameters,
        [account](TWKTaobaoAccountListViewController *screen, const ServiceEnvelope &reply) {
            // A refusal changes no list and shows the service's message, or kDeleteFailed, for
            // half a second.
            if (!reply.isSuccess()) {
                qCInfo(lcTaobaoAccounts).noquote() << "the delete was refused:" << reply.code();
                StatusOverlay::dismissWithError(reply.hasMessage() ? reply.message() : kDeleteFailed, 0.5);
                return;
            }
            if (reply.hasMessage())
                StatusOverlay::dismissWithSuccess(reply.message(), 0.5);
            else
                StatusOverlay::dismiss();
            UserInfo *member = UserInfo::shareInstance();
            const TaobaoAccountsReply read = readTaobaoAccountsReply(reply, TaobaoAccountsChange::Delete);
            // A usable reply replaces UserInfo's accounts and add flag; the button is updated only
            // if the screen still exists.
            if (read.usable) {
                member->setTaobaoCanAdd(read.canAddMore);
                if (screen)
                    screen->setAddButtonEnabled(read.canAddMore);
                member->setAryTaobaoInfo(read.accounts);
            } else {
                // Deleted, but the reply says nothing usable about the remaining accounts: they are
                // kept until the hold's reload brings them.
                qCWarning(lcTaobaoAccounts) << "a delete's success came without its data";
            }
            // The account's task in progress, if any, is removed whatever the reply's data said;
            // see removeDoingTask.
            removeDoingTask(account.taobao_id.value_or(QString()));
            if (!screen)
                return;
            // The snapshot is filtered by id as well, since it would otherwise keep the deleted
            // row.
            if (screen->m_freshList)
                screen->m_freshList->removeIf(
                    [&](const TaobaoInfoModel &row) { return row.taobao_id == account.taobao_id; });
            if (!screen->m_taobaoListTable)
                return;
            // A list that is now empty gets the whole table rebuilt, so the footer loses its
            // notice; otherwise a reload is enough.
            if (!screen->aryTaobaoList().isEmpty())
                screen->m_taobaoListTable->reloadData();
            else
                screen->initMytable();
        },
        [](TWKTaobaoAccountListViewController *, const ServiceError &error) {
            // A network failure shows kDeleteFailed for 1.5 seconds and changes nothing.
            qCWarning(lcTaobaoAccounts).noquote() << "bind_taobao (delete):" << error.toString();
            StatusOverlay::dismissWithError(kDeleteFailed, 1.5);
        });
}

// The key pairs the operation with the account, "3:" plus the id. Deletes of two different
// accounts therefore hold apart, while two deletes of the same account share one hold.
QString TWKTaobaoAccountListViewController::deleteTarget(const QString &taobaoId)
{
    // The path also binds an account (operation "1").
    return QStringLiteral("3:") + taobaoId;
}

// Scans from the end for a task in state 0 whose bind id matches by isCurrentStringA, skipping
// tasks with no state. Only the first match found is removed. UserInfo gets the shortened list and
// the task-info refresh is posted on the main thread, which the progress screen answers with
// setViewData. With no match nothing is written or posted.
void TWKTaobaoAccountListViewController::removeDoingTask(const QString &taobaoId)
{
    UserInfo *member = UserInfo::shareInstance();
    QList<taskInfo> tasks = member->aryTaskInfo();
    for (qsizetype i = tasks.size() - 1; i >= 0; --i) {
        const taskInfo &task = tasks.at(i);
        if (replyInt(task.state.value_or(QString())) != 0 || !task.state)
            continue;
        if (!operatorCenter().isCurrentStringA(task.taobao_bind_id.value_or(QString()), taobaoId))
            continue;
        tasks.removeAt(i);
        member->setAryTaskInfo(tasks);
        dispatchMain([] { NotificationCenter::defaultCenter().postNotificationName(kTaskinfoRefreshNotification); });
        return;
    }
}

// Without a navigation controller nothing is pushed.
void TWKTaobaoAccountListViewController::addNewTaobao()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *form = new TWKBindTaoViewControllerViewController;
    form->setHidesBottomBarWhenPushed(true);
    QPointer<TWKTaobaoAccountListViewController> self(this);
    // When the form finishes, a screen that still exists rebuilds its table, footer included, and
    // sets the button from UserInfo's add flag.
    form->handleAUsuaBlock([self] {
        if (!self)
            return;
        self->initMytable();
        UserInfo *member = UserInfo::shareInstance();
        const bool canAdd = member->taobaoCanAdd();
        self->setAddButtonEnabled(canAdd);
        member->setTaobaoCanAdd(canAdd);
    });
    navigation->pushViewController(form, true);
}

// Uses the account found in viewDidLoad, or else the member's only account. With neither, or with
// an id that isCurrentStringAvailable rejects, nothing is opened.
void TWKTaobaoAccountListViewController::missonAction()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    std::optional<TaobaoInfoModel> account = m_model;
    // A name the service wrote differently matches nothing; the member's one account is the one
    // just bound.
    const QList<TaobaoInfoModel> &bound = UserInfo::shareInstance()->aryTaobaoInfo();
    if (!account && bound.size() == 1)
        account = bound.constFirst();
    if (!account || !operatorCenter().isCurrentStringAvailable(account->taobao_id.value_or(QString()))) {
        qCInfo(lcTaobaoAccounts) << "no bound account to open the task list for";
        return;
    }
    QVariantMap parameters;
    const QString userId = userID();
    if (operatorCenter().isCurrentStringAvailable(userId))
        parameters.insert(QStringLiteral("userid"), userId);
    // The id is known to be present here, since it was checked just above.
    parameters.insert(QStringLiteral("taobao_account_id"), *account->taobao_id);
    parameters.insert(QStringLiteral("phone_id"), operatorCenter().udid());
    parameters.insert(QStringLiteral("platform"), QStringLiteral("ios"));
    const QString url =
        operatorCenter().getUrlWithBaseUrl(apiAddress(QStringLiteral("task/query_task_list")), parameters);

    auto *list = new TaskListWebViewController;
    list->setUrlStr(url);
    list->setTaobao(account);
    list->setHidesBottomBarWhenPushed(true);
    // The new stack drops this screen and any task list already on it, then ends with the new
    // list: [A, this] becomes [A, list], so going back skips this screen.
    QList<ViewController *> stack;
    for (ViewController *screen : navigation->viewControllers()) {
        if (screen != this && !qobject_cast<TaskListWebViewController *>(screen))
            stack.append(screen);
    }
    stack.append(list);
    navigation->setViewControllers(stack, true);
}

void TWKTaobaoAccountListViewController::registerNetWorkChangedNotification()
{
    // Observes user-info refreshes: success runs setBankCardData and failure runs
    // dataRefreshFailed.
    observeRefresh(
        this, kUserinfoRefreshNotification, kUserinfoRefreshFailedNotification, [this] { setBankCardData(); },
        [this] { dataRefreshFailed(); });
}

void TWKTaobaoAccountListViewController::unRegisterNetWorkChangedNotification()
{
    NotificationCenter &centre = NotificationCenter::defaultCenter();
    centre.removeObserver(this, kUserinfoRefreshNotification);
    centre.removeObserver(this, kUserinfoRefreshFailedNotification);
}

void TWKTaobaoAccountListViewController::setBankCardData()
{
    m_reloading = false;
    m_lastReFreshDate = Clock::current().now();
    // Once the snapshot is dropped here, the rows follow UserInfo from the first refresh on.
    m_freshList.reset();
    // The accounts as the service holds them, also after a delete whose answer was lost: a list
    // that has emptied or filled gets the footer that goes with it, and the button follows the
    // flag.
    if (m_taobaoListTable) {
        m_taobaoListTable->reloadData();
        // Equal values mean the list has changed between having rows and having none, in either
        // direction.
        if (m_builtWithRows == aryTaobaoList().isEmpty())
            installFooter(m_taobaoListTable);
    }
    // In the binding flow the button stays as installFooter left it.
    if (!m_isGoingToMisson)
        setAddButtonEnabled(UserInfo::shareInstance()->taobaoCanAdd());
    if (m_refreshHeaderView && m_taobaoListTable)
        m_refreshHeaderView->zelRefreshScrollViewDataSourceDidFinishedLoading(m_taobaoListTable);
}

// The list keeps what it showed, and the header leaves its loading state.
void TWKTaobaoAccountListViewController::dataRefreshFailed()
{
    m_reloading = false;
    if (m_refreshHeaderView && m_taobaoListTable)
        m_refreshHeaderView->zelRefreshScrollViewDataSourceDidFinishedLoading(m_taobaoListTable);
}

void TWKTaobaoAccountListViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *)
{
    // Until the member state or its failure comes back, another pull starts no second load.
    m_reloading = true;
    UserInfo::shareInstance()->getData();
}

bool TWKTaobaoAccountListViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *)
{
    // The asking header is not checked; each table build creates one header.
    return m_reloading;
}

QDateTime TWKTaobaoAccountListViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *)
{
    // Only setBankCardData stamps this time, so a failed refresh keeps the earlier one.
    return m_lastReFreshDate;
}
