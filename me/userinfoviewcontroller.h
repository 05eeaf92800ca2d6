#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"

#include <QColor>
#include <QStringList>

class QVNavigationBar;

// The user page, root of the "我" tab: eleven rows in five sections (the avatar with the phone
// number, the balance, the apprentice and help entries, the three bindings with their state,
// the settings), each opening its screen with the tab bar hidden. It redraws before it shows,
// whenever the member state has been refreshed and whenever the unread count changes (the badge
// of "我的消息", without a "99+" form).
//
// Object names for tests: "infoTable"; in the rows "userNameLabel", "avatar", "titleLbl",
// "infoLbl", "messageBadge".
class UserInfoViewController final : public CustomViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit UserInfoViewController(QWidget *parent = nullptr);
    ~UserInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    TableView *infoTable() const { return m_infoTable; }
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QList<QStringList> aryTitles() const { return m_aryTitles; }
    QList<QStringList> aryImages() const { return m_aryImages; }
    // The bank-card row shows the bound state (a card record, or a binding just made).
    bool stateResult() const { return m_stateResult; }
    // Where the row of that title stands; an invalid section when there is none.
    IndexPath indexPathOfTitle(const QString &title) const;

    // A binding's right-hand text and whether it is a warning (red).
    struct BindingState
    {
        QString text;
        bool warning = false;
    };
    static BindingState qqState();
    static BindingState taobaoState();
    BindingState bankCardState();

    void setViewData();
    // The member state was refreshed: every row, the bank card's included, redraws from it.
    void memberRefreshed();
    void messageCountRefreshed();

    // TableViewDataSource, TableViewDelegate
    int numberOfSectionsInTableView(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForFooterInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    TableViewCell *userNameCell();
    TableViewCell *infoCell(const QString &title, const QString &image);
    CustomViewController *messageScreen() const;
    static CustomViewController *webScreen(const QString &title, const QString &address);
    CustomViewController *bankCardScreen();
    void push(CustomViewController *screen, bool reloadsOnCompletion = true);

    QVNavigationBar *m_navigationBar = nullptr;
    TableView *m_infoTable = nullptr;
    QList<QStringList> m_aryTitles;
    QList<QStringList> m_aryImages;
    bool m_stateResult = false;
};
