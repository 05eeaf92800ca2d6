#pragma once

#include "account/memberrecords.h"
#include "account/writeguard.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tableview.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class ServiceEnvelope;
struct ServiceError;

// The member's bound Taobao buyer accounts with their review states, the grounds of a rejection
// or a freeze, "删除" for a rejected account and, below the list, the button that binds one more.
//
// Two modes, fixed before the screen is shown:
// - the full list (a plain constructor and a push): the rows are the member state's accounts,
//   read again at every reload;
// - fresh binding (setIsGoingToMisson(true) and setAccountName with the name just bound, as the
//   binding form does): only the account just bound, and "前去做任务" to its task list when the
//   member has that one account. A member-state refresh turns the rows into the full list.
//
// Object names for tests: "taobaoListTable", "addNewBtn", "noticeLabel"; in the rows "nameLabel",
// "stateLabel", "deleteButton", "reasonsLabel", "emptyLabel".
class TWKTaobaoAccountListViewController final : public CustomViewController,
                                                 public TableViewDataSource,
                                                 public TableViewDelegate,
                                                 public QVRefreshHeaderDelegate
{
    Q_OBJECT

public:
    explicit TWKTaobaoAccountListViewController(QWidget *parent = nullptr);
    ~TWKTaobaoAccountListViewController() override;

    bool isGoingToMisson() const { return m_isGoingToMisson; }
    void setIsGoingToMisson(bool going) { m_isGoingToMisson = going; }
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString &name) { m_accountName = name; }
    // Fresh binding: the last bound account with the name just bound.
    const std::optional<TaobaoInfoModel> &model() const { return m_model; }

    // The accounts the rows show now.
    QList<TaobaoInfoModel> aryTaobaoList() const;
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    TableView *taobaoListTable() const { return m_taobaoListTable; }
    StateButton *addNewBtn() const { return m_addNewBtn; }
    QVRefreshHeader *refreshHeaderView() const { return m_refreshHeaderView; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }
    // True from a sent delete until its reply has been handled.
    bool isDeleting() const { return m_deleteWrite.isRunning(); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void initializedNavigationBar();
    void initMytable();

    // The texts of an account's row.
    static QString stateText(const TaobaoInfoModel &account);
    static QString reasonsText(const TaobaoInfoModel &account);

    // Table.
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // Actions.
    void deleteAccount(int row);
    void addNewTaobao();
    void missonAction();

    // Member-state notifications.
    void setBankCardData();
    void dataRefreshFailed();

    // Refresh header delegate.
    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

private:
    void registerNetWorkChangedNotification();
    void unRegisterNetWorkChangedNotification();
    void setAddButtonEnabled(bool enabled);
    // The notice (when there are rows) and the add button under the table.
    void installFooter(TableView *table);
    static void removeDoingTask(const QString &taobaoId);
    // The delete's target for an account.
    static QString deleteTarget(const QString &taobaoId);

    bool m_isGoingToMisson = false;
    QString m_accountName;
    std::optional<TaobaoInfoModel> m_model;
    // Fresh binding until the first member-state refresh: the accounts just bound.
    std::optional<QList<TaobaoInfoModel>> m_freshList;
    bool m_reloading = false;
    // Whether the table was built with rows: its footer's notice goes with them.
    bool m_builtWithRows = false;
    // The delete of the account last tapped; once taken or its outcome unknown the member state
    // is loaded again, the account perhaps gone. The target is the operation and the account.
    WriteGuard m_deleteWrite{QStringLiteral("/user/bind_taobao"), WriteGuard::Reload::MemberHome};
    QDateTime m_lastReFreshDate;

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<TableView> m_taobaoListTable;
    QPointer<StateButton> m_addNewBtn;
    QPointer<QVRefreshHeader> m_refreshHeaderView;
};
