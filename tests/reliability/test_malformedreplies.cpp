/*
 * Runs every registered reply handler against every malformed-reply row as a parameterised gtest
 * table, and checks that the table itself can fail. tableEntries forms the cross product. Each
 * test builds a fresh case from its registration's factory and hands it, with the row, to
 * runMalformedReplyRow. A deliberately broken handler is run under a fake result reporter, so the
 * failures it should cause are captured and inspected instead of failing the suite.
 */
#include "support/malformedreplies.h"

#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// One parameter of the table: a handler registration paired with one row, held by value.
struct TableEntry
{
    ReplyHandlerRegistration handler;
    MalformedReplyRow row;
};

// The cross product, grouped by handler: H handlers and R rows give H×R entries. For example, 2
// handlers and 11 rows give 22 tests.
std::vector<TableEntry> tableEntries()
{
    std::vector<TableEntry> entries;
    for (const ReplyHandlerRegistration &handler : replyHandlerRegistrations()) {
        for (const MalformedReplyRow &row : malformedReplyRows())
            entries.push_back({handler, row});
    }
    return entries;
}

// Names the row in failure output instead of dumping the parameter's bytes.
void PrintTo(const TableEntry &entry, std::ostream *out)
{
    *out << entry.handler.name.toStdString() << " / " << entry.row.name.toStdString();
}

class Table : public ::testing::TestWithParam<TableEntry>
{};

TEST_P(Table, HandlerSurvivesTheRow)
{
    // A fresh case per test, so state captured by its lambdas never carries over from one row to
    // the next. The name is taken from the registration.
    ReplyHandlerCase handler = GetParam().handler.factory();
    handler.name = GetParam().handler.name;
    runMalformedReplyRow(handler, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    MalformedReplies, Table, ::testing::ValuesIn(tableEntries()), [](const ::testing::TestParamInfo<TableEntry> &info) {
        // The test name joins handler and row with an underscore. For example, handler
        // ServiceEnginePost and row X give ServiceEnginePost_X. The pair must be unique across the
        // table.
        return QString(info.param.handler.name + QLatin1Char('_') + info.param.row.name).toStdString();
    });

// The table must be able to fail: a handler that keeps its overlay up, shows the wrong text and
// forgets the member it was given is reported on each count.
TEST(MalformedReplies, TheTableCatchesABrokenHandler)
{
    const QString memberKey = QStringLiteral("harness/member");
    ReplyHandlerCase broken;
    broken.name = QStringLiteral("Broken");
    broken.path = QStringLiteral("__echo");
    // Stores a member the run must keep. The failure callback removes it, so the member check has
    // something to trip on.
    broken.setUp = [memberKey] { UserDefaults::standard().setObject(QStringLiteral("m1"), memberKey); };
    broken.trigger = [memberKey] {
        StatusOverlay::show();
        NetServiceEngine::sharedInstance()->postPath(
            QStringLiteral("__echo"), {}, [](const ServiceOperation &, const QVariant &) {},
            [memberKey](const ServiceOperation &, const ServiceError &) {
                UserDefaults::standard().removeObjectForKey(memberKey); // loses the member
                AlertView::showAlert(QString(), QStringLiteral("wrong text"));
                // and never dismisses the overlay
            });
    };
    // The expected text deliberately differs from the "wrong text" alert the handler shows.
    broken.expect = [](MalformedReply) {
        return ExpectedOutcome::message(QStringLiteral("网络环境不佳，请稍候重试！"));
    };
    broken.tearDown = [memberKey] { UserDefaults::standard().removeObjectForKey(memberKey); };

    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Failures on this thread go into the array instead of this test. Http500 is chosen
        // because it ends in the failure callback, where all three faults happen.
        runMalformedReplyRow(broken, malformedReplyRow(MalformedReply::Http500));
    }
    QStringList reported;
    for (int i = 0; i < failures.size(); ++i)
        reported.append(QString::fromStdString(failures.GetTestPartResult(i).message()));
    const QString all = reported.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QLatin1String("the status overlay is still up"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("shown: wrong text"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("member state lost"))) << all.toStdString();
    // The handler never dismisses the overlay, so this passes only if the runner takes it down
    // after the row.
    EXPECT_FALSE(StatusOverlay::isShowing()) << "the table cleans up after a broken handler";
}

} // namespace
