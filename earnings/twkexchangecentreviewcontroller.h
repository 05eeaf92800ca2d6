#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <optional>

class QVNavigationBar;
class RichTextLabel;
class ServiceEnvelope;

// The withdrawal centre, from which the member turns coins into money: the withdrawable
// balance, the month's quota and the amounts on offer (loaded once, when the view loads), and
// three entries: the withdrawal to the bound bank card (the form, or the card binding when no
// card is bound) and two promotion pages. "提现记录" on the right of the bar opens the records.
//
// Opened with a plain constructor and a push (the tab bar hidden):
//
//     auto *centre = new TWKExchangeCentreViewController;
//     centre->setHidesBottomBarWhenPushed(true);
//     navigationController()->pushViewController(centre, true);
//
// Object names for tests: "balanceLbl", "listTable"; in each row "icon", "mainTitle",
// "detailTitle".
class TWKExchangeCentreViewController final : public CustomViewController,
                                              public TableViewDataSource,
                                              public TableViewDelegate
{
    Q_OBJECT

public:
    // The keys of cellContentDic: one list of row texts per table section under each.
    static constexpr QLatin1String kMainTitle{"mainTitle"};
    static constexpr QLatin1String kDetailTitle{"detailTitle"};
    static constexpr QLatin1String kIcon{"icon"};

    explicit TWKExchangeCentreViewController(QWidget *parent = nullptr);
    ~TWKExchangeCentreViewController() override;

    qint64 latter_bank_num() const { return m_latter_bank_num; }
    qint64 used_bank_num() const { return m_used_bank_num; }
    qint64 latter_mobile_num() const { return m_latter_mobile_num; }
    qint64 used_mobile_num() const { return m_used_mobile_num; }
    // Unset until a reply brings a list.
    std::optional<QStringList> bankCardBtnArr() const { return m_bankCardBtnArr; }
    std::optional<QStringList> phoneBtnArr() const { return m_phoneBtnArr; }
    QMap<QString, QList<QStringList>> cellContentDic() const { return m_cellContentDic; }
    RichTextLabel *balanceLbl() const { return m_balanceLbl; }
    TableView *listTable() const { return m_listTable; }

    void viewDidLoad() override;

    void getExchangeInfo();
    void getCellContentData();
    // The observer of "NewTradeNotification": the balance line shows the new balance.
    void newTrade();
    void registerNetWorkChangedNotification();
    void unRegisterNetWorkChangedNotification();
    void goToExchangeRecordView();

    int numberOfSectionsInTableView(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForFooterInSection(TableView *tableView, int section) override;
    QWidget *viewForFooterInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initializedNavigationBar();
    void redrawBalance();
    void openBankCardForm();
    void openPromotion(const QString &title, const QString &path);
    void pushHidingTabBar(CustomViewController *screen);

    qint64 m_latter_bank_num = 0;
    qint64 m_used_bank_num = 0;
    qint64 m_latter_mobile_num = 0;
    qint64 m_used_mobile_num = 0;
    std::optional<QStringList> m_bankCardBtnArr;
    std::optional<QStringList> m_phoneBtnArr;
    QMap<QString, QList<QStringList>> m_cellContentDic;
    RichTextLabel *m_balanceLbl = nullptr;
    TableView *m_listTable = nullptr;
    QVNavigationBar *m_navigationBar = nullptr;
};
