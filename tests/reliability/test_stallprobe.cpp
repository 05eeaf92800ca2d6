#include "support/performanceprobes.h"
#include "support/testenvironment.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Waits for the turns too, not a fixed time: on a loaded machine the loop turns less often.
    runEventLoop([&] { return clock.elapsed() >= 150 && probe.turns() > 10; }, 5000);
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

// A forked copy of this process that runs one thread only and, when told to, touches a block
// of fresh memory: its resident memory changes by that block and nothing else, whereas in this
// process other threads give memory back or take it at any moment.
class TouchingChild
{
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024 * 1024;

    TouchingChild()
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_commands = toChild[1];
        m_answers = fromChild[0];
        if (m_pid > 0 && answer() != 'r')
            stop();
    }
    ~TouchingChild() { stop(); }

    qint64 pid() const { return m_pid; }
    bool touchBlock() { return m_pid > 0 && ::write(m_commands, "t", 1) == 1 && answer() == 't'; }

private:
    // Only system calls from here on: the fork copied no other thread, and a lock another
    // thread held at that moment stays held in the copy.
    [[noreturn]] static void serve(int commands, int answers)
    {
        char command = 0;
        if (::write(answers, "r", 1) != 1)
            ::_exit(1);
        while (::read(commands, &command, 1) == 1) {
            void *block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                ::_exit(1);
            volatile char *bytes = static_cast<char *>(block);
            for (std::size_t i = 0; i < kBlockBytes; i += 4096)
                bytes[i] = 1;
            if (::write(answers, "t", 1) != 1)
                ::_exit(1);
        }
        ::_exit(0);
    }

    char answer() const
    {
        char reply = 0;
        return ::read(m_answers, &reply, 1) == 1 ? reply : 0;
    }

    void stop()
    {
        if (m_commands >= 0)
            ::close(m_commands); // the child reads the end and exits
        if (m_answers >= 0)
            ::close(m_answers);
        m_commands = m_answers = -1;
        if (m_pid > 0)
            ::waitpid(pid_t(m_pid), nullptr, 0);
        m_pid = -1;
    }

    qint64 m_pid = -1;
    int m_commands = -1;
    int m_answers = -1;
};

TEST(ResidentMemory, IsReadFromTheProcess)
{
    // This process: whatever other threads free meanwhile, a touched block stays resident.
    const QByteArray block(TouchingChild::kBlockBytes, 'x');
    EXPECT_GE(residentMemoryKiB(), qint64(block.size() / 1024));

    // The reading follows the process's own growth, measured where nothing else moves.
    TouchingChild child;
    ASSERT_GT(child.pid(), 0) << "fork failed";
    const qint64 before = residentMemoryKiB(child.pid());
    EXPECT_GT(before, 1024) << "a Qt process holds more than 1 MiB";
    ASSERT_TRUE(child.touchBlock());
    // The kernel may fold a few page counts in late; 60 of the 64 MiB must show.
    EXPECT_GE(residentMemoryKiB(child.pid()), before + 60 * 1024);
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
