#pragma once

#include "account/memberrecords.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/pvfocusimageframe.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/shareservice.h"
#include "tasks/addmodel.h"

#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class TabBlock;

// What an account cell of the home tab shows for an account's state and use flag, and where a
// tap on it leads.
struct AccountCellLook
{
    enum class Tap { None, TaskList, AccountList };
    bool quotaShown = true;
    QString stateText; // red, in place of the quota; empty for none
    Tap tap = Tap::None;
};
AccountCellLook accountCellLook(int state, int useFlag);

// The root of the "主页" tab: the balance header, the task entries with one cell per bound
// Taobao account, the apprentice block, the welfare block and the advertisement carousel. It
// reads everything from UserInfo and redraws when the member state is refreshed; only the
// account block is rebuilt, the blocks below it move.
class HomePageViewController final : public CustomViewController,
                                     public QVRefreshHeaderDelegate,
                                     public PVFocusImageFrameDelegate
{
    Q_OBJECT

public:
    explicit HomePageViewController(QWidget *parent = nullptr);
    ~HomePageViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Building, in the order viewDidLoad runs them.
    void initializedNavigationBar();
    void initWithSubviews();
    void missonOfCorn();
    void getArrTaobao();
    void getAccountView(const QList<TaobaoInfoModel> &accounts);
    void withApprentice();
    void createWellViews();
    void registerNetWorkChangedNotification();
    void unRegisterNetWorkChangedNotification();

    // Redraw from the member state, and the end of a failed refresh.
    void setViewData();
    void dataRefreshFailed();

    // Taps; each returns the screen it pushed, if any.
    ViewController *lookAllMission();
    ViewController *doMission(int tag);
    ViewController *unPass(int tag);
    ViewController *gotoApprenticeDetail();
    ViewController *getWell_bellingAction();

    // Advertisements and sharing (homepageads.cpp).
    void getADData();
    void addADFrame();
    void foucusImageFrame(PVFocusImageFrame *imageFrame, const PVFocusImageItem &item) override;
    void shareAction();
    void share();
    void shareFinished(ShareResponseState state, const ShareError &error);

    // Refresh header delegate.
    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

    // State, for the tab's owner and tests.
    const QList<TaobaoInfoModel> &arrTaobao() const { return m_arrTaobao; }
    int hight() const { return m_hight; }
    int account_y() const { return m_account_y; }
    bool text_result() const { return m_text_result; }
    int runTimes() const { return m_runTimes; }
    bool mainIsLoaded() const { return m_mainIsLoaded; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }
    const std::optional<QList<addModel>> &aryADData() const { return m_aryADData; }
    const std::optional<PVFocusImageItem> &item() const { return m_item; }

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    QVRefreshHeader *refreshHeaderView() const { return m_refreshHeaderView; }
    QLabel *countLbl() const { return m_countLbl; }
    QLabel *incomeLbl() const { return m_incomeLbl; }
    QLabel *profitLbl() const { return m_profitLbl; }
    RichTextLabel *todayAdd() const { return m_todayAdd; }
    RichTextLabel *todayIncom() const { return m_todayIncom; }
    RichTextLabel *profitAdd() const { return m_profitAdd; }
    RichTextLabel *profitIncom() const { return m_profitIncom; }
    QWidget *accoutView() const { return m_accoutView; }
    QWidget *view3() const { return m_view3; }
    QWidget *lastView() const { return m_lastView; }
    QWidget *wellBelingView() const { return m_wellBelingView; }
    QWidget *well_info_view() const { return m_well_info_view; }
    QWidget *redPoint() const { return m_redPoint; }
    StateButton *button_allTask() const { return m_button_allTask; }
    PVFocusImageFrame *bottomImageFrame() const { return m_bottomImageFrame; }

    // The apprentice counters' markup: caption, value, unit.
    static QString apprenticeMarkup(const QString &caption, const QString &value, const QString &unit);

private:
    int descriptionFontSize() const;
    void moveBlock(QWidget *block, int y);
    void updateContentSize(int bottom);
    void addAccountCell(QWidget *block, int index, qreal cellWidth, const TaobaoInfoModel &account);
    void addBindingCell(QWidget *block, int index, qreal cellWidth, bool noAccount);
    void adReplied(const ServiceEnvelope &reply);

    QList<TaobaoInfoModel> m_arrTaobao;
    int m_hight = 0;
    int m_account_y = 0;
    bool m_text_result = false;
    int m_runTimes = 0;
    bool m_mainIsLoaded = false;
    bool m_reloading = false;
    QDateTime m_lastReFreshDate;
    std::optional<QList<addModel>> m_aryADData;
    // The advertisements the carousel was built from: a tap opens the one its picture shows.
    QList<addModel> m_carouselAds;
    std::optional<PVFocusImageItem> m_item;

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<QVRefreshHeader> m_refreshHeaderView;
    QPointer<QLabel> m_countLbl;
    QPointer<QLabel> m_incomeLbl;
    QPointer<QLabel> m_profitLbl;
    QPointer<RichTextLabel> m_todayAdd;
    QPointer<RichTextLabel> m_todayIncom;
    QPointer<RichTextLabel> m_profitAdd;
    QPointer<RichTextLabel> m_profitIncom;
    QPointer<QWidget> m_accoutView;
    QPointer<QWidget> m_view3;
    QPointer<QWidget> m_lastView;
    QPointer<QWidget> m_wellBelingView;
    QPointer<QWidget> m_well_info_view;
    QPointer<QWidget> m_redPoint;
    QPointer<StateButton> m_button_allTask;
    QPointer<PVFocusImageFrame> m_bottomImageFrame;
};
