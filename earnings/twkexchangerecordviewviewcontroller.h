#pragma once

#include "earnings/exchangereplies.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/tableview.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class QLabel;
class QVNavigationBar;
class ServiceEnvelope;

// The member's withdrawal and top-up requests with their review state, loaded when the view
// loads and on every pull of the list; a row opens the request's detail page.
//
// Object names for tests: "exchangeTable", "infoLbl" (only while the list is empty); in each
// row "title", "time", "state".
class TWKExchangeRecordViewViewController final : public CustomViewController,
                                                  public TableViewDataSource,
                                                  public TableViewDelegate,
                                                  public QVRefreshHeaderDelegate
{
    Q_OBJECT

public:
    explicit TWKExchangeRecordViewViewController(QWidget *parent = nullptr);
    ~TWKExchangeRecordViewViewController() override;

    QList<exChangeModel> exchangeArr() const { return m_exchangeArr; }
    TableView *exchangeTable() const { return m_exchangeTable; }
    QVRefreshHeader *refresh() const { return m_refresh; }
    bool reloading() const { return m_reloading; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }
    QLabel *infoLbl() const;

    void viewDidLoad() override;

    void loadData();
    void dealDataWithArry(const QList<exChangeModel> &records);
    // Both end a load that brought nothing: the rows stay, the refresh view returns to normal.
    void refreshFaild();
    void dataRefreshFailed() { refreshFaild(); }

    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QList<exChangeModel> m_exchangeArr;
    TableView *m_exchangeTable = nullptr;
    QVRefreshHeader *m_refresh = nullptr;
    bool m_reloading = false;
    QDateTime m_lastReFreshDate;
    QPointer<QLabel> m_infoLbl;
    QVNavigationBar *m_navigationBar = nullptr;
};
