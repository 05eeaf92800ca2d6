#include "support/malformedreplies.h"

#include <gtest/gtest.h>

namespace {

struct WriteEntry
{
    ReplyHandlerRegistration handler;
};

std::vector<WriteEntry> writeEntries()
{
    std::vector<WriteEntry> writes;
    for (const ReplyHandlerRegistration &handler : replyHandlerRegistrations()) {
        if (handler.write)
            writes.push_back({handler});
    }
    return writes;
}

// Names the write in failure output instead of dumping the parameter's bytes.
void PrintTo(const WriteEntry &entry, std::ostream *out)
{
    *out << entry.handler.name.toStdString();
}

ReplyHandlerCase writeCase(const WriteEntry &entry)
{
    ReplyHandlerCase handler = entry.handler.factory();
    handler.name = entry.handler.name;
    return handler;
}

// Every write of the application, through a connection that drops after the service has read
// it: one tap, one request, the screen's failure text; a second tap, one more request, done.
class WriteOnce : public ::testing::TestWithParam<WriteEntry>
{};

TEST_P(WriteOnce, ADroppedConnectionNeverSendsTheWriteAgain)
{
    runWriteOnceCase(writeCase(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteOnce, ::testing::ValuesIn(writeEntries()),
                         [](const ::testing::TestParamInfo<WriteEntry> &info) {
                             return info.param.handler.name.toStdString();
                         });

struct HeldEntry
{
    const char *name;
    HeldWrite held;
};

const HeldEntry kHeldEntries[] = {
    {"ReopenedWhileRunning", HeldWrite::ReopenedWhileRunning},
    {"ReopenedAcrossSuccess", HeldWrite::ReopenedAcrossSuccess},
    {"ReopenedWhileSettling", HeldWrite::ReopenedWhileSettling},
    {"SwallowedAnswer", HeldWrite::SwallowedAnswer},
    {"NoEnvelope", HeldWrite::NoEnvelope},
    {"ReloadSwallowed", HeldWrite::ReloadSwallowed},
};

void PrintTo(const HeldEntry &entry, std::ostream *out)
{
    *out << entry.name;
}

// Every write, held for the whole application: leaving its screen and opening it again gets no
// second request while it runs or settles, and the screen opened again shows the outcome when the
// write is released; a reload that failed or was swallowed keeps it held, and an answer the
// client swallows or cannot read is settled by the reload.
class HeldWriteTable : public ::testing::TestWithParam<std::tuple<WriteEntry, HeldEntry>>
{};

TEST_P(HeldWriteTable, OneRequestUntilTheOutcomeIsSettled)
{
    runHeldWriteCase(writeCase(std::get<0>(GetParam())), std::get<1>(GetParam()).held);
}

INSTANTIATE_TEST_SUITE_P(Writes, HeldWriteTable,
                         ::testing::Combine(::testing::ValuesIn(writeEntries()), ::testing::ValuesIn(kHeldEntries)),
                         [](const ::testing::TestParamInfo<std::tuple<WriteEntry, HeldEntry>> &info) {
                             return std::get<0>(info.param).handler.name.toStdString() + "_"
                                    + std::get<1>(info.param).name;
                         });

} // namespace
