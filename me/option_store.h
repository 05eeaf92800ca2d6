#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"

#include <QPointer>
#include <QStringList>

class QVNavigationBar;
class StateButton;

// The settings: the password change, the caches folder's size and its clearing, the about page,
// the feedback form and the logout.
//
// The size counts every file of the caches folder once (the image loader's disk cache lies in
// it); the clearing empties the image loader's and the web engine's caches through their own
// interfaces and removes the rest of the folder on a worker thread, following no link and
// keeping the entries CacheFolder::isKept names. The success text shows once it has finished,
// and the row then shows what is left.
//
// Object names for tests: "tableview", "logOutBtn".
class Option_store final : public CustomViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit Option_store(QWidget *parent = nullptr);
    ~Option_store() override;

    void viewDidLoad() override;

    // The cache row's size in MiB.
    double realSize() const { return m_realSize; }
    TableView *tableview() const { return m_tableview; }
    StateButton *logOutBtn() const { return m_logOutBtn; }
    // True from the confirmed clearing until it has finished.
    bool isCleaning() const { return m_cleaning; }

    // Measures the caches folder again and redraws the cache row.
    void getMemoryNum();
    // The clearing, without its confirmation sheet.
    void cleanMemory();
    // The logout's effect on the stored login record: the password and the last login date go,
    // automatic login is off, the account stays.
    static void exitApplication();
    // The logout, without its confirmation sheet.
    void logOut();

    // TableViewDataSource, TableViewDelegate
    int numberOfSectionsInTableView(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString rowText(const IndexPath &indexPath) const;
    void outAction();
    void pushScreen(CustomViewController *screen);

    double m_realSize = 0;
    bool m_cleaning = false;
    QVNavigationBar *m_navigationBar = nullptr;
    TableView *m_tableview = nullptr;
    StateButton *m_logOutBtn = nullptr;
};
