// The task page's lower half: the screenshot slots, picking and deleting a screenshot, the
// submission with its summary, and the give-up request, against the stub service.
#include "account/accountshell.h"
#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/notificationcenter.h"
#include "support/modaltesting.h"
#include "support/photofixture.h"
#include "support/screenfixture.h"
#include "support/webtesting.h"
#include "tabtesting.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/taskstartviewcontroller.h"
#include "tasks/twkmanagecentreviewcontroller.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QStyleHints>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

using webtest::spin;
using webtest::waitFor;

constexpr int kSide = (375 - 60) / 5;

// Records the forced logout as the application delegate would show it.
class SlotTestShell final : public AccountShell
{
public:
    SlotTestShell() { AccountShell::setCurrent(this); }
    ~SlotTestShell() override { AccountShell::setCurrent(nullptr); }
    void showAnOtherLoginView() override { ++forcedLogouts; }
    void setMessageBadge(int) override {}
    void showErrorWithStatus(const QString &text) override { StatusOverlay::showErrorWithStatus(text, 0.9); }
    void dismissStatusOverlay() override { StatusOverlay::dismiss(); }
    int forcedLogouts = 0;
};

taskInfo taskRecord(const QString &taskId)
{
    taskInfo task;
    task.task_id = taskId;
    task.state = QStringLiteral("0");
    return task;
}

// Calls back as the status overlay is resized, shown or drawn.
class OverlayWatch final : public QObject
{
public:
    explicit OverlayWatch(std::function<bool()> look) : m_look(std::move(look)), m_view(StatusOverlay::view())
    {
        m_view->installEventFilter(this);
    }
    ~OverlayWatch() override
    {
        if (m_view)
            m_view->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Paint)
            m_look();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_look;
    QPointer<QWidget> m_view;
};

class TaskSlotTest : public ScreenFixtureTest
{
protected:
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(photos.isValid());
        photos.install();
        shell = std::make_unique<SlotTestShell>();
        UserInfo::shareInstance()->setAryTaskInfo({});
    }
    void TearDown() override
    {
        closeScreens();
        UserInfo::shareInstance()->setAryTaskInfo({});
        shell.reset();
        PhotoFixture::uninstall();
        ScreenFixtureTest::TearDown();
    }

    bool settled() { return waitForRest(); }

    // The task page of a task type whose slots the stub answers with titles, once they stand.
    TaskStartViewController *openPage(const QString &taskType, const QString &titles,
                                      const QString &classify = QStringLiteral("1"),
                                      const QString &orderId = QStringLiteral("9001"))
    {
        if (!titles.isEmpty())
            stub().setState({{QStringLiteral("taskPictures"), QJsonObject{{taskType, titles}}}});
        auto *page = new TaskStartViewController;
        page->setOrderId(orderId);
        page->setTaskId(QStringLiteral("1001"));
        page->setTaskType(taskType);
        page->setTaobaoId(QStringLiteral("55"));
        page->setTask_classify(classify);
        TaobaoInfoModel account;
        account.taobao_id = QStringLiteral("55");
        page->setTaobao(account);
        navigation->pushViewController(page, false);
        EXPECT_TRUE(settled());
        EXPECT_TRUE(waitFor([&] { return page->comitBt() != nullptr; })) << "the slots stand";
        return page;
    }

    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // A real pick: the slot's tap opens the picker, the album row named albumName (the saved
    // photos when empty) opens its grid, the photo is ticked and "完成" hands it over.
    bool pickInto(TaskStartViewController *page, int slot, const QString &photo = QStringLiteral("IMG_0001.png"),
                  const QString &albumName = QString())
    {
        const auto fail = [](const char *step) {
            ADD_FAILURE() << "picking stopped at: " << step;
            return false;
        };
        // Taps at one place in quick succession count as a double click: each tap waits its turn.
        const int pause = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const auto pickerOnTop = [&] {
            return qobject_cast<MVAlbumPickerController *>(top()) && !navigation->isTransitioning();
        };
        QTest::qWait(pause);
        tap(page->imgViewArr().at(slot));
        // After an access question the picker comes on the next turn.
        if (!waitFor(pickerOnTop, 2000)) {
            QTest::qWait(pause);
            tap(page->imgViewArr().at(slot));
            if (!waitFor(pickerOnTop))
                return fail("the picker");
        }
        auto *picker = qobject_cast<MVAlbumPickerController *>(top());
        TableView *table = picker->albumListTableView();
        if (!waitFor([&] { return table->numberOfRowsInSection(0) >= 4; }))
            return fail("the album list");
        int row = 0;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            TableViewCell *cell = table->cellForRowAtIndexPath({0, r});
            const QString name = cell ? cell->textLabel()->text() : QString();
            if (albumName.isEmpty() ? name == QStringLiteral("相机胶卷") : name == albumName)
                row = r;
        }
        QTest::qWait(pause);
        QTest::mouseClick(table->cellForRowAtIndexPath({0, row}), Qt::LeftButton, {}, QPoint(100, 20));
        auto *grid = qobject_cast<MVAlbumReviewController *>(top());
        if (!grid || !settled() || !waitFor([&] { return grid->hasLoadedAssets(); }))
            return fail("the photo grid");
        QTest::qWait(pause);
        for (MVAlbumGridItem *item : grid->assets()) {
            if (QFileInfo(item->asset().path()).fileName() == photo)
                tap(item);
        }
        if (!grid->finishBt()->isEnabled())
            return fail("the tick");
        tap(grid->finishBt());
        if (!waitFor([&] { return top() == page && !navigation->isTransitioning(); }))
            return fail("the way back");
        return page->all_Pic_Dic().contains(QStringLiteral("pict%1").arg(slot)) || fail("the slot");
    }

    // Waits for the overlay to show a success or error text and answers it. A success stays for
    // half a second only, and a busy machine can hold the test longer than that between two
    // looks: the text is also taken as the overlay takes its new size or is drawn.
    QString overlayOutcome()
    {
        std::optional<QString> shown;
        const auto look = [&shown] {
            if (!shown && StatusOverlay::isShowing() && StatusOverlay::mode() != StatusOverlay::Mode::Spinner)
                shown = StatusOverlay::status();
            return shown.has_value();
        };
        OverlayWatch watch(look);
        waitFor(look);
        return shown.value_or(QString());
    }

    // A row of a write's table starts on the root with nothing on its way: the task progress the
    // previous row's write loaded again has answered (once the row's page is open, it would end
    // the page's order; the service is reset only after that), no text or logout is left, and
    // so the write is no longer held (a tap on it would send nothing).
    void startWriteRow()
    {
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(waitForNoRequestRunning()) << "the previous row's reload";
        StatusOverlay::dismiss();
        ASSERT_TRUE(waitForNoWriteHeld()) << "the previous row's write is still held";
        shell->forcedLogouts = 0;
    }

    // After a write whose answer was lost, the task progress loaded again no longer holds the
    // page's order: the page has hidden its button and slots and says so; "确定" leaves it.
    void expectOrderEndedAndLeave(TaskStartViewController *page)
    {
        QPointer<TaskStartViewController> guard(page);
        ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), TaskStartViewController::orderEndedMessage());
        EXPECT_TRUE(page->orderEnded());
        EXPECT_FALSE(page->comitBt() && page->comitBt()->isVisible()) << "no submission offered";
        tapModalButton(QStringLiteral("确定"));
        EXPECT_TRUE(waitFor([&] { return !guard && settled(); })) << "the page goes back";
    }

    PhotoFixture photos;
    std::unique_ptr<SlotTestShell> shell;
};

// ---------------------------------------------------------------------------------------------
// The slot area.

TEST_F(TaskSlotTest, SlotsAreLaidOutByTheirCount)
{
    struct Case
    {
        const char *name;
        QString titles;
        QString classify;
        int margin;
        int titleFont;
        QList<QPoint> origins; // of each slot in the area, after the requirement line
        bool tip;
        QString firstShown = {}; // the first title as drawn, when it does not fit whole
    };
    const QList<Case> cases = {
        {"three slots, margin 20, with the classify tip",
         QStringLiteral("详情&|&收藏&|&购物车"),
         QStringLiteral("3"),
         20,
         13,
         {{20, 0}, {103, 0}, {186, 0}},
         true},
        {"five slots, one row, margin 10, title font 10",
         QStringLiteral("一&|&二&|&三&|&四&|&五"),
         QStringLiteral("1"),
         10,
         10,
         {{10, 0}, {83, 0}, {156, 0}, {229, 0}, {302, 0}},
         false},
        {"seven slots, the sixth and seventh on a second row",
         QStringLiteral("一&|&二&|&三&|&四&|&五&|&六&|&七"),
         QStringLiteral("6"),
         10,
         10,
         {{10, 0}, {83, 0}, {156, 0}, {229, 0}, {302, 0}, {10, kSide + 30}, {83, kSide + 30}},
         true},
        {"a title wider than its frame ends in an ellipsis",
         QStringLiteral("商品详情页截图&|&收藏&|&购物车&|&店铺"),
         QStringLiteral("1"),
         20,
         13,
         {{20, 0}, {103, 0}, {186, 0}, {269, 0}},
         false,
         QStringLiteral("商品详情页…")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
        TaskStartViewController *page = openPage(QStringLiteral("31"), c.titles, c.classify);
        ASSERT_TRUE(page->comitBt());
        EXPECT_EQ(page->imgTileArr(), c.titles.split(QStringLiteral("&|&")));
        EXPECT_EQ(page->demandStr(), QStringLiteral("任务要求:按顺序上传截图，截图须清晰完整"));
        QWidget *area = page->imageArea();
        ASSERT_TRUE(area);
        auto *demand = area->findChild<QLabel *>(QStringLiteral("demandLabel"));
        ASSERT_TRUE(demand);
        const int t = demand->height();
        const QList<RZImageView *> slots = page->imgViewArr();
        ASSERT_EQ(slots.size(), c.origins.size());
        for (int i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i]->geometry(), QRect(c.origins[i] + QPoint(0, t + 30), QSize(kSide, kSide))) << i;
            EXPECT_EQ(slots[i]->allInfoDic().value(RZImageViewExternKeyIndexTag).toInt(), i);
            auto *title = area->findChild<QLabel *>(QStringLiteral("slotTitle%1").arg(i));
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text(), page->imgTileArr().at(i));
            auto *shown = qobject_cast<Label *>(title);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->displayedText(), i == 0 && !c.firstShown.isEmpty() ? c.firstShown : title->text());
            EXPECT_EQ(title->font().pixelSize(), c.titleFont);
            EXPECT_EQ(title->geometry().center().x(), slots[i]->geometry().center().x()) << i;
            EXPECT_EQ(title->y(), slots[i]->geometry().bottom() + 1 + 5);
        }
        const int rows = c.origins.size() > 5 ? 2 : 1;
        auto *tip = area->findChild<QLabel *>(QStringLiteral("classifyTip"));
        EXPECT_EQ(tip != nullptr, c.tip);
        const int tipHeight = tip ? tip->height() + 10 : 0;
        EXPECT_EQ(area->height(), kSide + t + 65 + (rows - 1) * (kSide + 30) + tipHeight);
        if (tip) {
            EXPECT_EQ(tip->text(), QStringLiteral("提示：如聚划算商品无法加入购物车，请升级淘宝APP至最新版"));
            EXPECT_EQ(tip->y(), slots.last()->geometry().bottom() + 1 + 25 + 10);
        }
        // The area under the page, the button under the area, the content 20 under the button.
        EXPECT_TRUE(waitFor([&] { return page->taskInfoWeb()->height() > 300; }, webtest::kPageWaitMs));
        EXPECT_TRUE(waitFor([&] { return area->y() == page->taskInfoWeb()->height() + 10; }));
        EXPECT_EQ(page->comitBt()->geometry(), QRect(20, area->geometry().bottom() + 11, 375 - 40, 44));
        EXPECT_EQ(page->scrollView()->contentSize().height(), page->comitBt()->geometry().bottom() + 1 + 20);
        EXPECT_EQ(page->comitBt()->title(), QStringLiteral("提交任务"));
        page->scrollView()->setContentOffset(QPointF(0, area->y() - 80), false);
        spin(200);
        saveGallery(window.get(), QStringLiteral("task_slots_%1").arg(slots.size()));
    }
}

TEST_F(TaskSlotTest, TitlesArrivingAfterThePageLoadedStandBelowIt)
{
    // The first titles request never comes back; a second one is answered once the page stands.
    stub().setFault(QStringLiteral("task/return_task_pic"), {{QStringLiteral("action"), QStringLiteral("hang")}});
    auto *page = new TaskStartViewController;
    page->setOrderId(QStringLiteral("9001"));
    page->setTaskType(QStringLiteral("2"));
    TaobaoInfoModel account;
    account.taobao_id = QStringLiteral("55");
    page->setTaobao(account);
    navigation->pushViewController(page, false);
    ASSERT_TRUE(webtest::waitForLoad(page->taskInfoWeb()));
    ASSERT_TRUE(waitFor([&] { return page->taskInfoWeb()->height() > 300; }, webtest::kPageWaitMs));
    EXPECT_FALSE(page->comitBt()) << "the titles are still on their way";
    stub().clearFault(QStringLiteral("task/return_task_pic"));
    page->getImgTitleWithType();
    ASSERT_TRUE(waitFor([&] { return page->comitBt() != nullptr; }));
    EXPECT_EQ(page->imgViewArr().size(), 3);
    EXPECT_EQ(page->imageArea()->y(), page->taskInfoWeb()->height() + 10);
    EXPECT_EQ(page->scrollView()->contentSize().height(), page->comitBt()->geometry().bottom() + 21);
}

TEST_F(TaskSlotTest, RefusedTitlesLeaveThePageWithoutSlots)
{
    stub().setFault(
        QStringLiteral("task/return_task_pic"),
        {{QStringLiteral("body"),
          QStringLiteral(R"({"code":"0001","message":"","data":{"upload_pic":"a&|&b","task_request":"x"}})")}});
    auto *page = new TaskStartViewController;
    page->setTaskType(QStringLiteral("2"));
    navigation->pushViewController(page, false);
    ASSERT_TRUE(waitFor([&] { return stub().requests(QStringLiteral("task/return_task_pic")).size() == 1; },
                        webtest::kPageWaitMs));
    // Its answer has been taken in once nothing is on its way.
    ASSERT_TRUE(waitForNoRequestRunning());
    EXPECT_FALSE(page->comitBt());
    EXPECT_FALSE(page->imageArea());
    const QJsonObject sent = stub().lastRequest(QStringLiteral("task/return_task_pic"));
    EXPECT_EQ(sent.value(QStringLiteral("params")).toObject(), (QJsonObject{{QStringLiteral("task_type"), "2"}}))
        << "unsigned, the task type alone";
}

// ---------------------------------------------------------------------------------------------
// Picking, previewing and deleting.

TEST_F(TaskSlotTest, ASlotTapAsksForThePhotosByTheirAccessState)
{
    struct Case
    {
        const char *name;
        QString access;
        QString answer;
        bool picker;
        QString alert;
    };
    const QList<Case> cases = {
        {"authorized", QStringLiteral("authorized"), QStringLiteral("granted"), true, {}},
        {"denied", QStringLiteral("denied"), QStringLiteral("granted"), false,
         QStringLiteral("请在[设置]->[隐私]里边允许Tarnwick访问相册")},
        {"restricted", QStringLiteral("restricted"), QStringLiteral("granted"), false, {}},
        {"not determined, granted", QStringLiteral("notDetermined"), QStringLiteral("granted"), true, {}},
        {"not determined, denied", QStringLiteral("notDetermined"), QStringLiteral("denied"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
        photos.install(c.access, c.answer);
        TaskStartViewController *page = openPage(QStringLiteral("2"), QString());
        ASSERT_EQ(page->imgViewArr().size(), 3);
        if (c.picker) {
            ASSERT_TRUE(pickInto(page, 1));
            EXPECT_EQ(page->all_Pic_Dic().keys(), QStringList{QStringLiteral("pict1")});
            EXPECT_EQ(page->imgViewArr().at(1)->image().toImage().size(), QSize(64, 48));
            continue;
        }
        tap(page->imgViewArr().at(1));
        if (!c.alert.isEmpty()) {
            ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
            EXPECT_EQ(showingModalText(), c.alert);
            tapModalButton(0);
        } else {
            spin(300);
            EXPECT_FALSE(showingModal());
        }
        EXPECT_EQ(top(), page);
        EXPECT_TRUE(page->all_Pic_Dic().isEmpty());
    }
}

TEST_F(TaskSlotTest, SlotsWithTheSameTitleAreFilledAndDeletedApart)
{
    TaskStartViewController *page = openPage(QStringLiteral("41"), QStringLiteral("截图&|&截图"));
    ASSERT_TRUE(pickInto(page, 0));
    ASSERT_TRUE(pickInto(page, 1, QStringLiteral("IMG_0002.png"))) << "the second slot opens the picker";
    EXPECT_EQ(page->all_Pic_Dic().size(), 2);

    tap(page->imgViewArr().at(0));
    auto *preview = qobject_cast<ImagePreviewViewController *>(top());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(settled());
    saveGallery(window.get(), QStringLiteral("task_slot_preview"));
    tap(preview->navigationBar()->rightButton());
    ASSERT_TRUE(waitFor([&] { return top() == page && !page->all_Pic_Dic().contains(QStringLiteral("pict0")); }));
    EXPECT_TRUE(page->all_Pic_Dic().contains(QStringLiteral("pict1")));
    EXPECT_EQ(page->imgViewArr().at(0)->image().cacheKey(), bundleImage(QStringLiteral("addPict")).cacheKey())
        << "the add picture is back";

    tap(page->imgViewArr().at(1));
    EXPECT_TRUE(qobject_cast<ImagePreviewViewController *>(top())) << "the other slot keeps its photo";
}

TEST_F(TaskSlotTest, OnePickerServesThePageAndReadsTheAlbumsOnce)
{
    TaskStartViewController *page = openPage(QStringLiteral("42"), QStringLiteral("详情&|&收藏&|&购物车"));
    ASSERT_TRUE(pickInto(page, 0));
    const QPointer<MVAlbumPickerController> picker = page->albumPhotoPicker();
    ASSERT_TRUE(picker);
    const auto albumRows = [](MVAlbumPickerController *shown) {
        QStringList rows;
        TableView *table = shown->albumListTableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            TableViewCell *cell = table->cellForRowAtIndexPath({0, r});
            rows << (cell ? cell->textLabel()->text() + QLatin1Char(':') + cell->detailTextLabel()->text() : QString());
        }
        return rows;
    };
    const QStringList firstVisit = albumRows(picker);
    ASSERT_GE(firstVisit.size(), 4);

    // A photo saved between two visits: the list read on the first stays as it was.
    ASSERT_TRUE(
        QFile::copy(photos.filePath(QStringLiteral("IMG_0001.png")), photos.filePath(QStringLiteral("IMG_0010.png"))));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    tap(page->imgViewArr().at(1));
    ASSERT_TRUE(
        waitFor([&] { return qobject_cast<MVAlbumPickerController *>(top()) && !navigation->isTransitioning(); }));
    EXPECT_EQ(top(), picker.data()) << "the same picker again";
    EXPECT_EQ(albumRows(picker), firstVisit);
    tap(picker->navigationBar()->rightButton());
    ASSERT_TRUE(waitFor([&] { return top() == page && !navigation->isTransitioning(); }));

    // The picker goes with its page.
    navigation->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(waitFor([&] { return !picker; }));
}

TEST_F(TaskSlotTest, TheExamplePageOpensForTheEscapedClassify)
{
    TaskStartViewController *page = openPage(QStringLiteral("2"), QString(), QStringLiteral("3&x=1"));
    tap(page->imageArea()->findChild<StateButton *>(QStringLiteral("exampleButton")));
    auto *example = qobject_cast<TWKCustemWebViewController *>(top());
    ASSERT_TRUE(example);
    EXPECT_EQ(example->urlStr(),
              stub().baseUrl().toString() + QStringLiteral("web/show_cutpic?task_classify=3%26x%3D1"));
    ASSERT_TRUE(webtest::waitForLoad(example->mainWeb()));
    EXPECT_EQ(example->mainWeb()->title(), QStringLiteral("示例截图（任务类别 3&x=1）"));
}

// ---------------------------------------------------------------------------------------------
// Submission.

TEST_F(TaskSlotTest, TheFilledSlotsTravelUnsignedAsHalvedJpegs)
{
    // A screenshot larger than the halving threshold, alone in an album.
    QImage large(800, 1400, QImage::Format_RGB32);
    large.fill(QColor(40, 120, 200));
    ASSERT_TRUE(large.save(photos.filePath(QStringLiteral("空相册/large.png"))));
    TaskStartViewController *page = openPage(QStringLiteral("2"), QString());
    ASSERT_TRUE(pickInto(page, 0, QStringLiteral("large.png"), QStringLiteral("空相册")));
    ASSERT_TRUE(pickInto(page, 2, QStringLiteral("IMG_0003.png")));

    tap(page->comitBt());
    EXPECT_EQ(overlayOutcome(), QStringLiteral("提交成功"));
    const QJsonObject params = stub().lastRequest(QStringLiteral("task/submit_task")).value("params").toObject();
    EXPECT_TRUE(params.contains(QStringLiteral("pict1")));
    EXPECT_FALSE(params.contains(QStringLiteral("pict2")));
    EXPECT_TRUE(params.contains(QStringLiteral("pict3")));
    const QMap<QString, QImage> picked = page ? page->all_Pic_Dic() : QMap<QString, QImage>();
    const QList<std::pair<QString, QSize>> expected = {
        {QStringLiteral("pict1"), picked.value(QStringLiteral("pict0")).size() / 2},
        {QStringLiteral("pict3"), QSize(64, 48)},
    };
    EXPECT_GT(picked.value(QStringLiteral("pict0")).width(), 300);
    for (const auto &[key, size] : expected) {
        QBuffer buffer;
        buffer.setData(QByteArray::fromBase64(params.value(key).toString().toLatin1()));
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << key.toStdString();
        EXPECT_EQ(reader.read().size(), size) << key.toStdString();
    }
    QVariantMap covered;
    for (const char *key : {"userid", "phone_id", "orderid", "platform"})
        covered.insert(QString::fromLatin1(key), params.value(QString::fromLatin1(key)).toString());
    EXPECT_EQ(covered.value(QStringLiteral("userid")), QStringLiteral("10086"));
    EXPECT_EQ(covered.value(QStringLiteral("orderid")), QStringLiteral("9001"));
    EXPECT_EQ(covered.value(QStringLiteral("platform")), QStringLiteral("ios"));
    EXPECT_EQ(params.value(QStringLiteral("sign_pwd")).toString(),
              md5(covered, Config::instance().signKey()).value(QStringLiteral("sign_pwd")).toString())
        << "signed over the four keys alone";
}

TEST_F(TaskSlotTest, SubmissionOutcomeByReply)
{
    const QString times = QStringLiteral(R"("pay_time":"1700000000","pre_check_time":"1699900000")");
    const auto body = [](const QString &text) { return QJsonObject{{QStringLiteral("body"), text}}; };
    struct Case
    {
        const char *name;
        QJsonObject fault; // empty: none
        bool network;
        QString shown;
        bool summary;
        int completions;
        int forcedLogouts;
        int sent;
        // The answer was lost and the task progress loaded again does not hold the page's order.
        bool ended = false;
    };
    const QList<Case> cases = {
        {"success with the times and coins",
         body(QStringLiteral(R"({"code":"0000","message":"提交成功","data":{)") + times
              + QStringLiteral(R"(,"user_price":"2.5"}})")),
         true, QStringLiteral("提交成功"), true, 1, 0, 1},
        {"success without coins keeps the slots",
         body(QStringLiteral(R"({"code":"0000","message":"已提交","data":{)") + times + QStringLiteral("}}")), true,
         QStringLiteral("已提交"), false, 1, 0, 1},
        {"forced logout", body(QStringLiteral(R"({"code":"5000","message":"账号已在其他设备登录"})")), true, QString(),
         false, 0, 1, 1},
        {"refused with its message", body(QStringLiteral(R"({"code":"3002","message":"截图不清晰"})")), true,
         QStringLiteral("截图不清晰"), false, 0, 0, 1},
        {"unreadable reply", body(QStringLiteral("<html>")), true, TaskStartViewController::submitFailedMessage(),
         false, 0, 0, 1, true},
        {"transport failure", QJsonObject{{QStringLiteral("action"), QStringLiteral("reset")}}, true,
         TaskStartViewController::submitFailedMessage(), false, 0, 0, 1, true},
        {"no network", QJsonObject(), false, TaskStartViewController::noNetworkMessage(), false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startWriteRow());
        TaskStartViewController *page = openPage(QStringLiteral("2"), QString());
        // The page calls the completion block at the end of each of its loads: counting starts
        // once its own load has ended, which on a busy machine can come well after its content
        // is laid out.
        ASSERT_TRUE(waitFor([&] { return page->taskInfoWeb()->height() > 300 && !page->taskInfoWeb()->isLoading(); },
                            webtest::kPageWaitMs));
        int completions = 0;
        page->handleAUsuaBlock([&completions] { ++completions; });
        ASSERT_TRUE(pickInto(page, 0));
        ASSERT_TRUE(stub().reset());
        if (!c.fault.isEmpty())
            stub().setFault(QStringLiteral("task/submit_task"), c.fault);
        if (!c.network)
            Config::instance().setOverride(QLatin1String(Config::ProbeHost), QStringLiteral("127.0.0.1:1"));
        tap(page->comitBt());
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return shell->forcedLogouts == 1; }));
            EXPECT_FALSE(StatusOverlay::isShowing());
        } else {
            EXPECT_EQ(overlayOutcome(), c.shown);
        }
        // What the answer sets off besides its text (the completion block, a forced logout, the
        // summary in place of the slots) may come some turns later; then a moment for a second
        // of any.
        EXPECT_TRUE(waitFor([&] {
            return completions >= c.completions && shell->forcedLogouts >= c.forcedLogouts
                   && (page->comitBt() == nullptr) == c.summary;
        }));
        spin(100);
        // The network stack sends a request once more when the connection was reset under it.
        const qsizetype sent = stub().requests(QStringLiteral("task/submit_task")).size();
        EXPECT_TRUE(c.sent == 0 ? sent == 0 : sent >= c.sent) << sent;
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(shell->forcedLogouts, c.forcedLogouts);
        EXPECT_EQ(page->comitBt() == nullptr, c.summary) << "the slots are gone only for the summary";
        if (c.summary) {
            auto *label = page->scrollView()->findChild<QLabel *>(QStringLiteral("summaryLabel1"));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), QStringLiteral("预计审核时间：11月14日 02:26前")) << "Asia/Shanghai";
            EXPECT_EQ(page->scrollView()->findChild<QLabel *>(QStringLiteral("summaryLabel2"))->text(),
                      QStringLiteral("预计发放佣金时间：11月15日 06:13前"));
            EXPECT_EQ(page->scrollView()->findChild<QLabel *>(QStringLiteral("summaryLabel3"))->text(),
                      QStringLiteral("佣金金额：2.5金币"));
        } else {
            EXPECT_TRUE(page->all_Pic_Dic().contains(QStringLiteral("pict0"))) << "the slot stays filled";
        }
        if (c.ended)
            expectOrderEndedAndLeave(page);
        stub().pointClientHere();
    }
}

TEST_F(TaskSlotTest, TheSummaryWarnsByTaskTypeAndGoesBack)
{
    struct Case
    {
        const char *name;
        QString taskType;
        QString warningStart;
        bool fromList;
        QString button;
    };
    const QList<Case> cases = {
        {"reminder of a group buy", QStringLiteral("98"), QStringLiteral("聚划算开团提醒设置后"), true,
         QStringLiteral("返回任务列表，继续做任务")},
        {"reminder of a flash sale", QStringLiteral("99"), QStringLiteral("淘抢购开抢提醒设置后"), false,
         QStringLiteral("返回任务进度")},
        {"a like", QStringLiteral("10"), QStringLiteral("任务要求：在“有好货”页面"), false,
         QStringLiteral("返回任务进度")},
        {"favourites and cart", QStringLiteral("2"), QStringLiteral("收藏任务和购物车任务请至少保持"), true,
         QStringLiteral("返回任务列表，继续做任务")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
        QPointer<TaskListWebViewController> list;
        if (c.fromList) {
            list = new TaskListWebViewController;
            list->setUrlStr(webtest::plainPage(stub().baseUrl(), QStringLiteral("list")));
            navigation->pushViewController(list, false);
            ASSERT_TRUE(settled());
        }
        TaskStartViewController *page = openPage(c.taskType, QString());
        QPointer<TaskStartViewController> guard(page);
        page->updateSuccessWithPay_Time(QStringLiteral("11月15日 06:13"), QStringLiteral("11月14日 02:26"),
                                        QStringLiteral("1.50"));
        EXPECT_FALSE(StatusOverlay::isShowing()) << "the detail page's loading overlay went with the page";
        auto *warning = page->scrollView()->findChild<QLabel *>(QStringLiteral("warningLabel"));
        ASSERT_TRUE(warning);
        EXPECT_TRUE(warning->text().startsWith(c.warningStart)) << warning->text().toStdString();
        EXPECT_EQ(warning->text(), TaskStartViewController::warningForTaskType(c.taskType));
        auto *button = page->scrollView()->findChild<StateButton *>(QStringLiteral("summaryButton"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(), c.button);
        EXPECT_EQ(button->y(), warning->height() + 166);
        EXPECT_EQ(page->scrollView()->contentSize(), QSizeF(375, 667 - 62));
        EXPECT_FALSE(page->taskInfoWeb());
        if (c.taskType == QLatin1String("2")) {
            spin(300);
            saveGallery(window.get(), QStringLiteral("task_summary"));
        }
        tap(button);
        ASSERT_TRUE(waitFor([&] { return !guard && settled(); }));
        EXPECT_EQ(top(), c.fromList ? static_cast<ViewController *>(list.data()) : root.data());
    }
}

// ---------------------------------------------------------------------------------------------
// Giving up.

TEST_F(TaskSlotTest, GiveUpOutcomeByReply)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        bool taskListed;
        QString shown; // the overlay's text; empty: closed
        bool left;     // the page popped
        bool forgotten;
        bool refreshed; // the task progress asked again (which replaces the member's list)
        int notifications;
        int forcedLogouts;
        bool ended = false; // as in SubmissionOutcomeByReply
    };
    const QList<Case> cases = {
        // Forgotten at once, then the task progress is asked again before the give-up lets go.
        {"given up", {}, true, QString(), true, true, true, 2, 0},
        {"given up, not in the member's list", {}, false, QString(), true, false, true, 2, 0},
        // The task progress asked again posts the notification on its reply.
        {"refused",
         {{"body", R"({"code":"3001","message":"订单不存在"})"}},
         true,
         QStringLiteral("订单不存在"),
         true,
         false,
         true,
         1,
         0},
        {"forced logout", {{"body", R"({"code":"5000","message":"x"})"}}, true, QString(), false, false, false, 0, 1},
        // The answer was lost, not the request: whether the task was given up is asked again, and
        // the stub's member holds no order 9001.
        {"transport failure",
         {{"action", "reset"}},
         true,
         QStringLiteral("网络不稳定呀～！"),
         true,
         false,
         true,
         1,
         0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startWriteRow());
        UserInfo *member = UserInfo::shareInstance();
        member->setAryTaskInfo(
            c.taskListed ? QList<taskInfo>{taskRecord(QStringLiteral("77")), taskRecord(QStringLiteral("1001"))}
                         : QList<taskInfo>{taskRecord(QStringLiteral("77"))});
        member->setIs_doing_task_count(1);
        member->setIs_doing_task_money(3.5);
        int notifications = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("TaskinfoRefreshNotiFication"),
                                                        [&notifications](const Notification &) { ++notifications; });
        TaskStartViewController *page = openPage(QStringLiteral("2"), QString());
        QPointer<TaskStartViewController> guard(page);
        if (!c.fault.isEmpty())
            stub().setFault(QStringLiteral("task/giveup_task"), c.fault);
        EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                           WebView::NavigationTypeLinkClicked, true));
        ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
        tapModalButton(QStringLiteral("确定"));
        ASSERT_TRUE(waitFor([&] { return !stub().requests(QStringLiteral("task/giveup_task")).isEmpty(); }));
        if (c.shown.isEmpty())
            EXPECT_TRUE(waitFor([] { return !StatusOverlay::isShowing(); }));
        else
            EXPECT_EQ(overlayOutcome(), c.shown);
        if (c.ended)
            expectOrderEndedAndLeave(page);
        EXPECT_TRUE(waitFor([&] { return bool(guard) != c.left && settled(); }));
        EXPECT_TRUE(waitFor([&] { return shell->forcedLogouts >= c.forcedLogouts; })) << shell->forcedLogouts;
        EXPECT_TRUE(waitFor([&] { return notifications >= c.notifications; })) << notifications;
        spin(100); // a second forced logout or notification would come now
        EXPECT_EQ(shell->forcedLogouts, c.forcedLogouts);
        EXPECT_EQ(notifications, c.notifications);
        if (c.refreshed) {
            EXPECT_TRUE(waitFor([] { return !stub().requests(QStringLiteral("task/task_manage")).isEmpty(); }));
        } else {
            EXPECT_EQ(member->aryTaskInfo().size(), c.taskListed && !c.forgotten ? 2 : 1);
            EXPECT_EQ(member->is_doing_task_count(), c.forgotten ? 0 : 1);
        }
        const QJsonObject params = stub().lastRequest(QStringLiteral("task/giveup_task")).value("params").toObject();
        EXPECT_EQ(params.value(QStringLiteral("platform")).toString(), QStringLiteral("ios"));
        EXPECT_EQ(params.value(QStringLiteral("orderid")).toString(), QStringLiteral("9001"));
        stub().clearFault(QStringLiteral("task/giveup_task"));
        stub().reset();
        stub().pointClientHere();
    }
}

TEST_F(TaskSlotTest, AGiveUpReplyAfterThePageClosedOnlyEndsTheOverlayAndTheTask)
{
    UserInfo::shareInstance()->setAryTaskInfo({taskRecord(QStringLiteral("1001"))});
    UserInfo::shareInstance()->setIs_doing_task_count(1);
    TaskStartViewController *page = openPage(QStringLiteral("2"), QString());
    QPointer<TaskStartViewController> guard(page);
    // The answer comes once the page is gone and the overlay shown again.
    ASSERT_TRUE(stub().setFault(QStringLiteral("task/giveup_task"), {{"action", "hold"}, {"times", 1}}));
    page->givUpTask();
    EXPECT_TRUE(StatusOverlay::isShowing());
    navigation->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return !guard; }));
    ASSERT_TRUE(waitFor([] { return !stub().requests(QStringLiteral("task/giveup_task")).isEmpty(); }))
        << "the give-up goes on after its page";
    StatusOverlay::show(); // the overlay as another screen may have shown it meanwhile
    // The member's task list as the reply's handler leaves it, when it asks the screens to redraw
    // it: the write's reload of the task progress comes after that and brings the stub's demo
    // order back.
    std::optional<std::pair<qsizetype, int>> tasksAtRedraw;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, kTaskinfoRefreshNotification, [&](const Notification &) {
        if (!tasksAtRedraw) {
            const UserInfo *member = UserInfo::shareInstance();
            tasksAtRedraw = std::pair(member->aryTaskInfo().size(), member->is_doing_task_count());
        }
    });
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitFor([] { return !StatusOverlay::isShowing(); })) << "the reply closed the overlay";
    ASSERT_TRUE(waitFor([&] { return tasksAtRedraw.has_value(); })) << "the task list was redrawn";
    EXPECT_EQ(tasksAtRedraw->first, 0) << "the given-up task left the member's list";
    EXPECT_EQ(tasksAtRedraw->second, 0);
    EXPECT_EQ(top(), root.data());
}

// ---------------------------------------------------------------------------------------------
// A submission or give-up whose answer was lost: the page shows what the task progress loaded
// again holds, the stub's demo order 7001 gone when the stub took the write, still there when the
// request was lost before the stub acted on it.

TEST_F(TaskSlotTest, AfterALostAnswerThePageShowsWhetherTheOrderIsStillInProgress)
{
    struct Case
    {
        const char *name;
        bool submit;
        bool taken;
    };
    const Case cases[] = {
        {"give-up taken, then HTTP 500", false, true},
        {"give-up lost before the service", false, false},
        {"submission taken, then HTTP 500", true, true},
        {"submission lost before the service", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(stub().reset());
        StatusOverlay::dismiss();
        const QString path = c.submit ? QStringLiteral("task/submit_task") : QStringLiteral("task/giveup_task");
        TaskStartViewController *page = openPage(QStringLiteral("2"), QString(), QStringLiteral("1"), "7001");
        if (c.submit) {
            ASSERT_TRUE(pickInto(page, 0));
        }
        tabtest::NotificationCounter reloads(kTaskinfoRefreshNotification);
        QJsonObject fault{{"status", 500}, {"body", "{}"}, {"times", 1}};
        if (!c.taken)
            fault.insert("unhandled", true);
        stub().setFault(path, fault);
        if (c.submit) {
            tap(page->comitBt());
        } else {
            EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                               WebView::NavigationTypeLinkClicked, true));
            ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
            tapModalButton(QStringLiteral("确定"));
        }
        EXPECT_EQ(overlayOutcome(),
                  c.submit ? TaskStartViewController::submitFailedMessage() : QStringLiteral("网络不稳定呀～！"));
        ASSERT_TRUE(reloads.waitPast(0)) << "the task progress is loaded again";
        EXPECT_EQ(stub().requests(path).size(), 1);
        if (c.taken) {
            ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
            saveScreen(QStringLiteral("taskpage_order_ended"));
            expectOrderEndedAndLeave(page);
            continue;
        }
        // Still the member's: the page offers both again, and the give-up asks first as before.
        EXPECT_TRUE(waitFor([] { return !StatusOverlay::isShowing(); }));
        EXPECT_FALSE(page->orderEnded());
        EXPECT_EQ(showingModal(), nullptr);
        EXPECT_TRUE(page->comitBt()->isVisible());
        EXPECT_TRUE(page->all_Pic_Dic().isEmpty() == !c.submit);
        EXPECT_TRUE(waitFor([&] {
            return !page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                          WebView::NavigationTypeLinkClicked, true)
                   && showingModal() != nullptr;
        }));
        EXPECT_EQ(showingModalText(), QStringLiteral("确认放弃此任务吗？"));
        tapModalButton(QStringLiteral("取消"));
    }
}

// While the give-up runs, its link opens no confirmation: a "确定" there could send nothing.
// Nor does a slot open the picker or the preview while a submission runs.
TEST_F(TaskSlotTest, AHeldWriteOpensNothingBeforeIt)
{
    TaskStartViewController *page = openPage(QStringLiteral("2"), QString(), QStringLiteral("1"), "7001");
    QPointer<TaskStartViewController> guard(page);
    ASSERT_TRUE(pickInto(page, 0));

    // Each write's answer comes once the test has tapped what it holds.
    ASSERT_TRUE(stub().setFault(QStringLiteral("task/submit_task"), {{"action", "hold"}, {"times", 1}}));
    tap(page->comitBt());
    ASSERT_TRUE(waitFor([&] { return !stub().requests(QStringLiteral("task/submit_task")).isEmpty(); }));
    for (RZImageView *slot : page->imgViewArr())
        tap(slot);
    EXPECT_EQ(top(), page) << "no picker and no preview over a submission on its way";
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitFor([&] { return page->comitBt() == nullptr; })) << "the summary";

    // The submission's reload has answered before the service is reset, and the member's task
    // progress is loaded again from the reset service: the order is in progress.
    navigation->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return !guard && settled(); }));
    ASSERT_TRUE(waitForNoRequestRunning());
    ASSERT_TRUE(stub().reset());
    StatusOverlay::dismiss();
    tabtest::NotificationCounter progressLoads(kTaskinfoRefreshNotification);
    UserInfo::shareInstance()->getTastData();
    ASSERT_TRUE(progressLoads.waitPast(0));
    page = openPage(QStringLiteral("2"), QString(), QStringLiteral("1"), "7001");
    guard = page;
    ASSERT_TRUE(stub().setFault(QStringLiteral("task/giveup_task"), {{"action", "hold"}, {"times", 1}}));
    EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                       WebView::NavigationTypeLinkClicked, true));
    ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
    tapModalButton(QStringLiteral("确定"));
    ASSERT_TRUE(waitFor([] { return showingModal() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !stub().requests(QStringLiteral("task/giveup_task")).isEmpty(); }));
    StatusOverlay::dismiss();
    EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                       WebView::NavigationTypeLinkClicked, true));
    EXPECT_EQ(showingModal(), nullptr) << "the alert opens at once or not at all";
    EXPECT_EQ(StatusOverlay::status(), WriteGuard::heldText()) << "the tap says why nothing opens";
    EXPECT_FALSE(page->locationErrer());
    ASSERT_TRUE(stub().answerHeld());
    EXPECT_TRUE(waitFor([&] { return !guard && settled(); })) << "the give-up went through";
    EXPECT_EQ(stub().requests(QStringLiteral("task/giveup_task")).size(), 1);
}

// ---------------------------------------------------------------------------------------------
// The demo member's own task, as a newcomer meets it: the progress tab's "继续做任务" opens the
// task in progress, and both its submission and its give-up go through against the stub, after
// which the task is no longer in progress.

TEST_F(TaskSlotTest, TheDemoMembersTaskInProgressIsSubmittedOrGivenUp)
{
    for (const bool submit : {true, false}) {
        SCOPED_TRACE(submit ? "submitted" : "given up");
        // The submission settles until its reload of the task progress has answered, and a page
        // of the same order opened meanwhile settles with it: that answer (the order no longer
        // there) would end the next page's order.
        ASSERT_NO_FATAL_FAILURE(startWriteRow());
        ASSERT_TRUE(stub().reset());
        UserInfo *member = UserInfo::shareInstance();
        TaobaoInfoModel account;
        account.taobao_id = QStringLiteral("301");
        account.state = QStringLiteral("1");
        member->setAryTaobaoInfo({account});
        auto *progress = new TWKManageCentreViewController;
        showStack(progress);
        tabtest::NotificationCounter redraws(kTaskinfoRefreshNotification);
        member->getTastData();
        ASSERT_TRUE(redraws.waitPast(0));
        ASSERT_FALSE(member->aryTaskInfo().isEmpty()) << "the demo member has a task in progress";

        tabtest::click(progress->startTaskBt());
        ASSERT_TRUE(waitFor([&] { return qobject_cast<TaskStartViewController *>(top()) && settled(); }));
        auto *page = qobject_cast<TaskStartViewController *>(top());
        ASSERT_TRUE(waitFor([&] { return page->comitBt() != nullptr; })) << "the slots stand";
        const QString orderId = page->orderId();
        EXPECT_FALSE(orderId.isEmpty());

        if (submit) {
            ASSERT_TRUE(pickInto(page, 0));
            tap(page->comitBt());
            EXPECT_EQ(overlayOutcome(), QStringLiteral("提交成功"));
        } else {
            QPointer<TaskStartViewController> guard(page);
            // The page's own link, tapped where the page shows it.
            ASSERT_TRUE(waitFor(
                [&] {
                    return page->taskInfoWeb()->title().startsWith(QStringLiteral("订单"))
                           && !page->taskInfoWeb()->isLoading();
                },
                webtest::kPageWaitMs));
            ASSERT_TRUE(webtest::waitForDocument(page->taskInfoWeb()));
            const int linkY = webtest::evaluate(page->taskInfoWeb(),
                                                QStringLiteral("(function(){var r=document.getElementById('givuptask')"
                                                               ".getBoundingClientRect();return r.top+r.height/2;})()"))
                                  .toInt();
            ASSERT_GT(linkY, 0);
            // A member taps the link where the page shows it: once the view has grown to the
            // page's height (the page measures itself after its load) and drawn it there.
            ASSERT_TRUE(waitFor([&] {
                return webtest::evaluate(page->taskInfoWeb(), QStringLiteral("window.innerHeight")).toInt() > linkY;
            })) << "the page's view reaches down to the link at "
                << linkY;
            ASSERT_TRUE(webtest::waitForDrawn(page->taskInfoWeb()));
            webtest::tap(page->taskInfoWeb(), QPoint(60, linkY));
            ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }))
                << "no confirmation; the overlay says \"" << StatusOverlay::status().toStdString() << "\", "
                << WriteGuard::heldCount() << " write(s) held";
            tapModalButton(QStringLiteral("确定"));
            EXPECT_TRUE(waitFor([&] { return !guard && settled(); })) << "the page closes on success";
            EXPECT_NE(StatusOverlay::status(), QStringLiteral("订单不存在"));
        }
        const QString path = submit ? QStringLiteral("task/submit_task") : QStringLiteral("task/giveup_task");
        ASSERT_TRUE(waitFor([&] { return !stub().requests(path).isEmpty(); }));
        EXPECT_EQ(stub().lastRequest(path).value("params").toObject().value("orderid").toString(), orderId);

        // The task progress asked again no longer holds the task.
        const int before = redraws.count();
        member->getTastData();
        ASSERT_TRUE(redraws.waitPast(before));
        EXPECT_TRUE(member->aryTaskInfo().isEmpty());
        EXPECT_EQ(member->is_doing_task_count(), 0);
    }
}

} // namespace
