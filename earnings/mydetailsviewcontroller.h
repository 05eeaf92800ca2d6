#pragma once

#include "earnings/detailreplies.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/tableview.h"

#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QVNavigationBar;
class RichTextLabel;
class ServiceEnvelope;

// The member's coins by month and day, each month a section that a tap on its first row (the
// month's sums) opens or closes. Two modes, chosen before the view loads:
//
//   IncomeExpense (0)     the root of tab 2: accumulated income and withdrawals, and the
//                         withdrawable balance, whose tap opens the withdrawal centre.
//   ApprenticeRewards (1) pushed from the home tab and the user page: apprentices recruited and
//                         their reward, a back button, "收徒排名" on the right and a footer
//                         that explains the rewards.
//
// Loads when the view loads and on every pull of the list; the totals and the list are drawn
// again whenever the member state has been refreshed.
//
//     auto *details = MyDetailsViewController::createApprenticeDetails(); // setRecordType(1)
//     details->setHidesBottomBarWhenPushed(true);
//     navigationController()->pushViewController(details, true);
//
// Object names for tests: "detailTable"; the totals "totalIncomLable", "totalExchangLable",
// "canExchangeLable" (mode 0, with the tappable "changeArea") or "totalInviteLable",
// "totalRewardLable" (mode 1); "infoLbl" (mode 1 footer); "emptyLbl" in the empty list's row.
class MyDetailsViewController final : public CustomViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public QVRefreshHeaderDelegate
{
    Q_OBJECT

public:
    enum RecordType { IncomeExpense = 0, ApprenticeRewards = 1 };

    explicit MyDetailsViewController(QWidget *parent = nullptr);
    ~MyDetailsViewController() override;

    // The apprentice rewards, as the home tab and the user page open them.
    static MyDetailsViewController *createApprenticeDetails();

    int recordType() const { return m_recordType; }
    // Before the view loads; a later call changes nothing.
    void setRecordType(int recordType);

    QStringList aryMonth() const { return m_aryMonth; }
    QStringList aryFlags() const { return m_aryFlags; }
    // The days of each month, of the mode's kind (the other list stays empty).
    QList<QList<detailInfo>> incomeDetails() const { return m_incomeDetails; }
    QList<QList<apprenticeDetailInfo>> apprenticeDetails() const { return m_apprenticeDetails; }
    std::optional<QString> total_income() const { return m_total_income; }
    std::optional<QString> total_expend() const { return m_total_expend; }
    QString total_invite_num() const { return m_total_invite_num; }
    QString total_invite_reward() const { return m_total_invite_reward; }
    bool reloading() const { return m_reloading; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }
    TableView *detailTable() const { return m_detailTable; }
    QVRefreshHeader *refreshHeaderView() const { return m_refreshHeaderView; }
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QLabel *infoLbl() const { return m_infoLbl.data(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void doRefresh();
    void loadViewData();
    void loadApprenticeData();
    // Draws the list and the totals again from what the screen holds and the member's balance.
    void dataRefreshed();
    void goToChange();
    void goToRanking();

    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initTotalsPanel();
    void initColumnHeads();
    void initDetailTable();
    QWidget *makeInfoFooter();
    void redrawTotals();
    void finishLoading();
    int dayCount(int section) const;
    void toggleSection(int section);
    template<typename Day>
    void takeMonths(const DetailReplies::Months<Day> &months);
    void loadDetails(const QString &path);

    int m_recordType = IncomeExpense;
    QStringList m_aryMonth;
    QList<QList<detailInfo>> m_incomeDetails;
    QList<QList<apprenticeDetailInfo>> m_apprenticeDetails;
    QStringList m_aryFlags;
    std::optional<QString> m_total_income = QStringLiteral("0");
    std::optional<QString> m_total_expend = QStringLiteral("0");
    QString m_total_invite_num = QStringLiteral("0");
    QString m_total_invite_reward = QStringLiteral("0");
    bool m_reloading = false;
    QDateTime m_lastReFreshDate;
    bool m_observing = false;

    RichTextLabel *m_totalIncomLable = nullptr;
    RichTextLabel *m_totalExchangLable = nullptr;
    RichTextLabel *m_canExchangeLable = nullptr;
    RichTextLabel *m_totalInviteLable = nullptr;
    RichTextLabel *m_totalRewardLable = nullptr;
    QPointer<QLabel> m_infoLbl;
    TableView *m_detailTable = nullptr;
    QVRefreshHeader *m_refreshHeaderView = nullptr;
    QVNavigationBar *m_navigationBar = nullptr;
};
