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

// Every write of the application, through a connection that drops after the service has read
// it: one tap, one request, the screen's failure text; a second tap, one more request, done.
class WriteOnce : public ::testing::TestWithParam<WriteEntry>
{};

TEST_P(WriteOnce, ADroppedConnectionNeverSendsTheWriteAgain)
{
    ReplyHandlerCase handler = GetParam().handler.factory();
    handler.name = GetParam().handler.name;
    runWriteOnceCase(handler);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteOnce, ::testing::ValuesIn(writeEntries()),
                         [](const ::testing::TestParamInfo<WriteEntry> &info) {
                             return info.param.handler.name.toStdString();
                         });

} // namespace
