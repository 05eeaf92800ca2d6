#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QString>

class TaskListWebViewController;
class TaskStartViewController;
class TWKCustemWebViewController;

// The root of the "任务进展" tab: four sections with the member's task counters (unfinished,
// waiting for review, not passed, waiting for payment), each leading on to the task in progress
// or to the service's list pages. Everything shown is read from UserInfo when its task data
// arrives; a pull asks for fresh task data.
class TWKManageCentreViewController final : public CustomViewController, public QVRefreshHeaderDelegate
{
    Q_OBJECT

public:
    explicit TWKManageCentreViewController(QWidget *parent = nullptr);
    ~TWKManageCentreViewController() override;

    void viewDidLoad() override;
    void initializedNavigationBar();
    void initMainScroll();
    void registerNotification();
    void unRegisterNotification();

    // Redraws from UserInfo's task data.
    void setViewData();
    // Only ends the header's loading state; the figures shown stay.
    void dataRefreshFailed();

    // Section actions; each returns the screen it pushed, if any.
    TaskStartViewController *goOnTask();
    TWKCustemWebViewController *showWaitCheckList();
    TaskListWebViewController *showNoPassList();
    TWKCustemWebViewController *showWaitPayList();

    // Refresh header delegate.
    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

    // The figures markup: count orders and their coins, the money already written.
    static QString figuresMarkup(int count, const QString &money);

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    QVRefreshHeader *refreshHeaderView() const { return m_refreshHeaderView; }
    RichTextLabel *is_doing() const { return m_is_doing; }
    RichTextLabel *is_checking() const { return m_is_checking; }
    RichTextLabel *is_notPass() const { return m_is_notPass; }
    RichTextLabel *is_pay() const { return m_is_pay; }
    QLabel *wait_finish_infoLbl() const { return m_wait_finish_infoLbl; }
    QLabel *wait_check_infoLbl() const { return m_wait_check_infoLbl; }
    QLabel *passFaild() const { return m_passFaild; }
    QLabel *wait_pay_infoLbl() const { return m_wait_pay_infoLbl; }
    StateButton *startTaskBt() const { return m_startTaskBt; }
    QWidget *noPassArea() const { return m_noPassArea; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }

private:
    struct Section
    {
        QWidget *view;
        RichTextLabel *figures;
        QLabel *info;
    };
    Section addSection(int y, const QString &title, const QString &infoText, const QString &figures);
    void setFigures(RichTextLabel *label, int count, double money);
    static void placeFigures(RichTextLabel *label, const QString &markup);

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<QVRefreshHeader> m_refreshHeaderView;
    QPointer<RichTextLabel> m_is_doing;
    QPointer<RichTextLabel> m_is_checking;
    QPointer<RichTextLabel> m_is_notPass;
    QPointer<RichTextLabel> m_is_pay;
    QPointer<QLabel> m_wait_finish_infoLbl;
    QPointer<QLabel> m_wait_check_infoLbl;
    QPointer<QLabel> m_passFaild;
    QPointer<QLabel> m_wait_pay_infoLbl;
    QPointer<StateButton> m_startTaskBt;
    QPointer<QWidget> m_noPassArea;
    QDateTime m_lastReFreshDate;
    bool m_reloading = false;
};
