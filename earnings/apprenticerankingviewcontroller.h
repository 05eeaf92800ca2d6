#pragma once

#include "earnings/detailreplies.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"

#include <QList>
#include <QPointer>

class QLabel;
class QVNavigationBar;
class ServiceEnvelope;

// A row of the ranking: the rank, the member's apprentices and the commission they brought.
//
// Object names for tests: "phoneLbl", "ApprenticeCountLbl", "ApprenticeIncomLbl".
class RankingTableCell final : public TableViewCell
{
    Q_OBJECT

public:
    explicit RankingTableCell(QWidget *parent = nullptr);

    QLabel *phoneLbl() const { return m_phoneLbl; }
    QLabel *ApprenticeCountLbl() const { return m_ApprenticeCountLbl; }
    QLabel *ApprenticeIncomLbl() const { return m_ApprenticeIncomLbl; }

private:
    QLabel *m_phoneLbl = nullptr;
    QLabel *m_ApprenticeCountLbl = nullptr;
    QLabel *m_ApprenticeIncomLbl = nullptr;
};

// The service's ranking of members by the apprentices they recruited, in the order it sends
// (rank 1 first). Loaded once, when the view loads; pushed with the tab bar hidden by the user
// page and by the apprentice details.
//
// Object names for tests: "rankingTable", with RankingTableCell rows.
class ApprenticeRankingViewController final : public CustomViewController,
                                              public TableViewDataSource,
                                              public TableViewDelegate
{
    Q_OBJECT

public:
    explicit ApprenticeRankingViewController(QWidget *parent = nullptr);
    ~ApprenticeRankingViewController() override;

    QList<ApprenticeMdel> aryTotalRankingData() const { return m_aryTotalRankingData; }
    TableView *rankingTable() const { return m_rankingTable; }
    // True from the request until its answer has been handled.
    bool isLoading() const { return m_loading; }

    void viewDidLoad() override;
    void getData();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initSecendArea();
    void initRankingTable();

    QList<ApprenticeMdel> m_aryTotalRankingData;
    TableView *m_rankingTable = nullptr;
    QVNavigationBar *m_navigationBar = nullptr;
    bool m_loading = false;
};
