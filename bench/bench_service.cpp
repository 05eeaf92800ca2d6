// Signing, form encoding and reply decoding, the work every request does.
#include "foundation/service/lenientjson.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Builds a success envelope whose data.list holds numbered task records, adding records until the
// body is within 64 bytes of size; the result lands near size, not exactly on it, since each
// record is added whole.
QByteArray replyOfSize(int size)
{
    QByteArray body = R"({"code":"0000","message":"","data":{"list":[)";
    // For size 2048 records keep coming while the body is under 1984 bytes, so it ends at the
    // first record that reaches 1984, plus the three closing bytes.
    for (int i = 0; body.size() < size - 64; ++i) {
        if (i)
            body += ',';
        body += R"({"id":")" + QByteArray::number(i) + R"(","title":"任务 task","money":"12.50","state":"1"})";
    }
    return body + "]}}";
}

void SignAndEncodeSixParameters(benchmark::State &state)
{
    const QVariantMap base{{"userid", "1024"},  {"phone_id", QString(40, QLatin1Char('f'))},
                           {"platform", "ios"}, {"task_id", "88"},
                           {"money", "12.50"},  {"remark", QString::fromUtf8("备注 a&b=c")}};
    for (auto _ : state) {
        // Each iteration signs and encodes a fresh copy, so every pass starts from the same six
        // parameters whatever md5 does to the map.
        QVariantMap parameters = base;
        md5(parameters, QStringLiteral("TwkDevKey2026"));
        benchmark::DoNotOptimize(NetServiceEngine::queryStringFromParameters(parameters));
    }
}
BENCHMARK(SignAndEncodeSixParameters)->Unit(benchmark::kMicrosecond);

void DecodeReply(benchmark::State &state)
{
    const QByteArray body = replyOfSize(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeLenientJson(body));
    // Bytes per pass times passes lets the report show decoding throughput as well as time.
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
// A 2 KiB reply and a 1 MiB one.
BENCHMARK(DecodeReply)->Arg(2 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
