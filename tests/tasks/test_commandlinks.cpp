/*
 * Unit tests for command links, with no window. They cover decoding an argument to text, splitting
 * it into fields, reading a taken task from it, and choosing an action from a task-list or
 * task-page link by scheme. They also cover the refresh limit, which runs on a manual clock
 * installed on the shared TaskRefreshRecord.
 */
#include "foundation/util/commandlink.h"
#include "platform/clock.h"
#include "support/qtprinters.h"
#include "tasks/tasklinks.h"
#include "tasks/taskrefreshrecord.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TextCase
{
    // Names the case in a failure message.
    const char *name;
    QString argument;
    // std::nullopt means decoding is expected to fail.
    std::optional<QString> text;
};

TEST(CommandLinkText, DecodesTheServiceEncoding)
{
    // The cases expect both '?' and '=' as padding, '_' standing for '+', characters outside the
    // alphabet skipped, a trailing group without padding dropped, and empty input or bytes that
    // are not valid UTF-8 rejected. The "mixed case and digits" case builds its argument with
    // commandLinkArgument, so it checks that encoding and decoding agree.
    const QList<TextCase> cases = {
        {"one letter", QStringLiteral("YQ??"), QStringLiteral("a")},
        {"padding as equals signs", QStringLiteral("YQ=="), QStringLiteral("a")},
        {"plus travels as underscore", QStringLiteral("_w??"), std::nullopt}, // 0xFB: not UTF-8
        {"underscore maps to plus", QStringLiteral("Pz4_"), QStringLiteral("?>>")},
        {"slash passes unchanged", QStringLiteral("Pz8/"), QStringLiteral("???")},
        {"mixed case and digits", commandLinkArgument(QStringLiteral("任务已被领完")), QStringLiteral("任务已被领完")},
        {"foreign characters skipped", QStringLiteral("Y Q\n?*?"), QStringLiteral("a")},
        {"empty", QString(), std::nullopt},
        {"only foreign characters", QStringLiteral("!!@@"), std::nullopt},
        {"invalid UTF-8", QStringLiteral("_/8?"), std::nullopt},
        {"lone continuation byte", QStringLiteral("gA??"), std::nullopt},
        {"overlong slash", QStringLiteral("wK8?"), std::nullopt},
        {"incomplete group without padding dropped", QStringLiteral("YWJjZA"), QStringLiteral("abc")},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(commandLinkText(c.argument), c.text) << c.name;
}

TEST(CommandLinkText, EverySeparatorSplits)
{
    // Fields split on each "--", and a trailing separator leaves an empty last field.
    EXPECT_EQ(commandLinkFields(commandLinkArgument(QStringLiteral("3--1001--1--900--55--"))),
              QStringList({QStringLiteral("3"), QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("900"),
                           QStringLiteral("55"), QString()}));
    // Three dashes split at the first pair, so the third dash stays with "b".
    EXPECT_EQ(commandLinkFields(commandLinkArgument(QStringLiteral("a---b"))),
              QStringList({QStringLiteral("a"), QStringLiteral("-b")}));
    // An argument that decodes to nothing gives no fields at all.
    EXPECT_TRUE(commandLinkFields(QStringLiteral("@@")).isEmpty());
}

struct TakenCase
{
    const char *name;
    QString text;
    bool taken;
    QString reminder;
};

TEST(TaskTakenLink, NeedsSixFields)
{
    // Fewer than six fields give no task; fields past the sixth are ignored, and the sixth, even
    // when empty, becomes the reminder.
    const QList<TakenCase> cases = {
        {"six fields", QStringLiteral("3--1001--10--900--55--快去完成"), true, QStringLiteral("快去完成")},
        {"empty sixth field", QStringLiteral("3--1001--1--900--55--"), true, QString()},
        {"five fields", QStringLiteral("3--1001--1--900--55"), false, QString()},
        {"seven fields keep the sixth", QStringLiteral("3--1--1--9--5--r--x"), true, QStringLiteral("r")},
        {"one field", QStringLiteral("3"), false, QString()},
    };
    for (const TakenCase &c : cases) {
        const std::optional<TakenTask> task = takenTask(commandLinkArgument(c.text));
        ASSERT_EQ(task.has_value(), c.taken) << c.name;
        if (!task)
            continue;
        EXPECT_EQ(task->reminder, c.reminder) << c.name;
    }
    // The first five fields fill classify, id, type, order id and the fifth id in that order.
    const std::optional<TakenTask> task = takenTask(commandLinkArgument(QStringLiteral("6--1001--98--900--55--r")));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->taskClassify, QStringLiteral("6"));
    EXPECT_EQ(task->taskId, QStringLiteral("1001"));
    EXPECT_EQ(task->taskType, QStringLiteral("98"));
    EXPECT_EQ(task->orderId, QStringLiteral("900"));
    EXPECT_EQ(task->taobaoId, QStringLiteral("55"));
    // An argument that fails to decode gives no task.
    EXPECT_FALSE(takenTask(QStringLiteral("_/8?")));
}

struct ListLinkCase
{
    const char *name;
    QString raw;
    TaskListLink action;
    QString argument;
};

TEST(TaskListLinks, FirstSchemeInOrderWins)
{
    const QList<ListLinkCase> cases = {
        {"task taken", QStringLiteral("objc://YQ??"), TaskListLink::TaskTaken, QStringLiteral("YQ??")},
        {"show error", QStringLiteral("showerror://YQ??"), TaskListLink::ShowError, QStringLiteral("YQ??")},
        {"receive error", QStringLiteral("receiveerror://Yg??"), TaskListLink::ReceiveError, QStringLiteral("Yg??")},
        {"points task", QStringLiteral("dopointstask://"), TaskListLink::DoPointsTask, QString()},
        {"open web", QStringLiteral("openweb://aHR0cDovL2E?"), TaskListLink::OpenWeb, QStringLiteral("aHR0cDovL2E?")},
        {"no account", QStringLiteral("noaccount://"), TaskListLink::NoAccount, QString()},
        {"scheme later in the text", QStringLiteral("abcobjc://YQ??"), TaskListLink::TaskTaken,
         QStringLiteral("://YQ??")},
        {"show error before open web", QStringLiteral("openweb://x?showerror://y"), TaskListLink::ShowError,
         QStringLiteral("showerror://y")},
        {"task taken before everything", QStringLiteral("noaccount://objc://"), TaskListLink::TaskTaken,
         QStringLiteral("nt://objc://")},
        {"web address loads", QStringLiteral("http://127.0.0.1/task/list"), TaskListLink::None, QString()},
        {"upper-case scheme is not a link", QStringLiteral("OBJC://YQ??"), TaskListLink::None, QString()},
    };
    for (const ListLinkCase &c : cases) {
        const LinkDispatch<TaskListLink> link = dispatchTaskListLink(c.raw);
        EXPECT_EQ(link.action, c.action) << c.name;
        EXPECT_EQ(link.argument, c.argument) << c.name;
    }
}

struct PageLinkCase
{
    const char *name;
    QString raw;
    TaskPageLink action;
    QString argument;
};

TEST(TaskPageLinks, FirstSchemeInOrderWins)
{
    const QList<PageLinkCase> cases = {
        {"item", QStringLiteral("opengood://MTIz"), TaskPageLink::OpenGood, QStringLiteral("MTIz")},
        {"share code", QStringLiteral("openkouling://YQ??"), TaskPageLink::OpenKouling, QStringLiteral("YQ??")},
        {"search", QStringLiteral("opensearch://YQ??"), TaskPageLink::OpenSearch, QStringLiteral("YQ??")},
        {"tutorial", QStringLiteral("openweb://YQ??"), TaskPageLink::OpenWeb, QStringLiteral("YQ??")},
        {"example", QStringLiteral("opencutpic://YQ??"), TaskPageLink::OpenWeb, QStringLiteral("YQ??")},
        {"error", QStringLiteral("showerror://YQ??"), TaskPageLink::ShowError, QStringLiteral("YQ??")},
        {"give up", QStringLiteral("givuptask://"), TaskPageLink::GiveUp, QString()},
        {"open web before cut pic", QStringLiteral("opencutpic://openweb://YQ??"), TaskPageLink::OpenWeb,
         QStringLiteral("://openweb://YQ??")},
        {"item before search", QStringLiteral("opensearch://opengood://"), TaskPageLink::OpenGood,
         QStringLiteral("//opengood://")},
        {"task-list link is not the page's", QStringLiteral("objc://YQ??"), TaskPageLink::None, QString()},
        {"web address loads", QStringLiteral("https://127.0.0.1/x"), TaskPageLink::None, QString()},
    };
    for (const PageLinkCase &c : cases) {
        const LinkDispatch<TaskPageLink> link = dispatchTaskPageLink(c.raw);
        EXPECT_EQ(link.action, c.action) << c.name;
        EXPECT_EQ(link.argument, c.argument) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The refresh limit.

class RefreshRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record reads the time from the installed clock, and the shared record is emptied so
        // no test sees another's refreshes.
        Clock::setCurrent(&clock);
        TaskRefreshRecord::shareInstance()->clearForTesting();
    }
    void TearDown() override
    {
        TaskRefreshRecord::shareInstance()->clearForTesting();
        // Detaches the manual clock before the fixture that owns it is destroyed.
        Clock::setCurrent(nullptr);
    }

    // A fixed start keeps every time in the test reproducible.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // Declared after start, so it is built from an already initialised start.
    ManualClock clock{start};
};

TEST_F(RefreshRecordTest, TwentyInAnyMinute)
{
    TaskRefreshRecord *record = TaskRefreshRecord::shareInstance();
    // With no record yet the interval reads as 99999.
    EXPECT_EQ(record->intervalSinceFirsrRecord(), 99999);
    // Refresh i is pushed at start + i s, and the clock then moves to i + 1 s: twenty refreshes at
    // 0 to 19 s.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(record->allowsRefresh()) << i;
        record->pushARecord();
        clock.setNow(start.addMSecs(1000 * i + 1000));
    }
    EXPECT_EQ(record->getRecordsNum(), 20);

    // At 59.9 s the first refresh is 59 whole seconds old, and all twenty fall within the last
    // minute.
    clock.setNow(start.addMSecs(59'900));
    EXPECT_EQ(record->intervalSinceFirsrRecord(), 59);
    EXPECT_FALSE(record->allowsRefresh()) << "the 21st at 59.9 s";
    EXPECT_EQ(record->getRecordsNum(), 20) << "a refusal is not recorded";

    // At 60.0 s the refresh at 0 s has left the minute, so one more is allowed.
    clock.setNow(start.addMSecs(60'000));
    EXPECT_TRUE(record->allowsRefresh()) << "accepted again at 60.0 s";
    // Pushing keeps twenty by dropping the oldest, which leaves the one at 1 s first.
    record->pushARecord();
    EXPECT_EQ(record->getRecordsNum(), 20);
    EXPECT_EQ(record->refreshRecords().constFirst(), start.addMSecs(1000)) << "the oldest went";
    // The twenty now span 1 s to 60 s, all within the minute, so the next is refused.
    EXPECT_FALSE(record->allowsRefresh()) << "the window now starts at the second refresh";
    EXPECT_EQ(TaskRefreshRecord::shareInstance(), record) << "one record for the process";
}

} // namespace
