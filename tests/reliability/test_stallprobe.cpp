#include "support/performanceprobes.h"
#include "support/testenvironment.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

namespace {

// The probe must see a stall: the main thread blocked for 80 ms shows as a gap of at least that.
TEST(MainThreadStallProbe, SeesTheMainThreadBlocked)
{
    MainThreadStallProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    runEventLoop([&] { return clock.elapsed() >= 30; }, 1000);
    QTimer::singleShot(0, [] { QThread::msleep(80); });
    runEventLoop([&] { return clock.elapsed() >= 150; }, 1000);
    probe.stop();
    EXPECT_GE(probe.longestGapMs(), 80.0);
    EXPECT_GT(probe.turns(), 10) << "the timer ran while the loop was free";
}

// Large replies are received and decoded with the loop turning; the gap is reported (the
// benchmark prints it), not asserted, since it depends on the machine.
TEST(MainThreadStallProbe, LargeRepliesAllArriveWhileMeasured)
{
    ASSERT_TRUE(sharedStub().reset());
    const LargeReplyRun run = measureLargeReplies(4, 1024 * 1024);
    EXPECT_EQ(run.succeeded, 4);
    EXPECT_EQ(run.failed, 0);
    EXPECT_GT(run.longestGapMs, 0.0);
    ::testing::Test::RecordProperty("longest_gap_ms", std::to_string(run.longestGapMs));
    ::testing::Test::RecordProperty("longest_busy_ms", std::to_string(run.longestBusyMs));
}

TEST(ResidentMemory, IsReadFromTheProcess)
{
    // Replies of earlier tests are freed on the pool; memory they give back would blur this.
    QThreadPool::globalInstance()->waitForDone(10000);
    const qint64 before = residentMemoryKiB();
    EXPECT_GT(before, 1024) << "a Qt process holds more than 1 MiB";
    QByteArray block(64 * 1024 * 1024, 'x'); // touched, so resident
    EXPECT_GE(residentMemoryKiB(), before + 48 * 1024);
}

// Pages render in the engine's helper processes: their memory is found once a page is shown.
TEST(ResidentMemory, CountsTheWebEngineHelpers)
{
    ASSERT_TRUE(sharedStub().isRunning());
    WebView view;
    view.resize(375, 600);
    view.show();
    view.loadRequest(webtest::plainPage(sharedStub().baseUrl(), QStringLiteral("memory")));
    ASSERT_TRUE(webtest::waitForLoad(&view));
    EXPECT_GT(webEngineProcessesResidentKiB(), 10 * 1024) << "a renderer holds more than 10 MiB";
}

} // namespace
