#include "support/servicetesting.h"

#include "account/writeguard.h"
#include "platform/config.h"
#include "platform/dispatch.h"

#include <cstdio>

void useCleanStub()
{
    StubServer &stub = sharedStub();
    ASSERT_TRUE(stub.isRunning());
    ASSERT_TRUE(stub.reset());
    Config::instance().clearOverrides();
    stub.pointClientHere();
}

void StubServiceTest::SetUp()
{
    useCleanStub();
}

void StubServiceTest::TearDown()
{
    // A failed test says what reached the stub meanwhile: a wait that ran out tells a request
    // that never came from one that was never answered.
    if (HasFailure())
        std::printf("%s\n", stub().saw().c_str());
    // Nothing of this test's is left on its way into the next one: its faults go and the
    // connections its hangs hold are dropped, and the requests still running end here, where
    // their callbacks (a failure text, a reload) can no longer land in another test.
    // The client still points here meanwhile, so a callback's own request (a reload) does too.
    stub().reset();
    if (!waitForNoRequestRunning(20000))
        std::printf("requests of %s were still running after it ended\n%s\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), stub().saw().c_str());
    // A write is held for the whole application until its outcome is settled: one of this test's
    // still held (a reload that failed, a text that still shows) would hold the same write in the
    // next test, whose tap would then send nothing. The reloads still running have answered above.
    if (!waitForNoWriteHeld())
        ADD_FAILURE() << WriteGuard::heldCount() << " write(s) of this test still held after it ended (settling)";
    Config::instance().clearOverrides();
}

std::shared_ptr<ServiceOutcome> startRequest(const QString &method, const QString &path, const QVariantMap &parameters)
{
    auto outcome = std::make_shared<ServiceOutcome>();
    auto success = [outcome](const ServiceOperation &operation, const QVariant &reply) {
        outcome->done = outcome->succeeded = true;
        outcome->onMainThread = isMainThread();
        outcome->operation = operation;
        outcome->reply = reply;
    };
    auto failure = [outcome](const ServiceOperation &operation, const ServiceError &error) {
        outcome->done = true;
        outcome->onMainThread = isMainThread();
        outcome->operation = operation;
        outcome->error = error;
    };
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    if (method == QLatin1String("GET"))
        engine->getPath(path, parameters, success, failure);
    else
        engine->postPath(path, parameters, success, failure);
    return outcome;
}

std::shared_ptr<ServiceOutcome> requestAndWait(const QString &method, const QString &path,
                                               const QVariantMap &parameters, int timeoutMs)
{
    const qint64 asked = StubServer::nowUs();
    auto outcome = startRequest(method, path, parameters);
    if (!waitUntil([&] { return outcome->done; }, timeoutMs)) {
        ADD_FAILURE() << method.toStdString() << ' ' << path.toStdString() << ": no callback\n"
                      << sharedStub().saw(asked);
    }
    return outcome;
}

QVariantMap postAndWait(const QString &path, const QVariantMap &parameters)
{
    const auto outcome = requestAndWait(QStringLiteral("POST"), path, parameters);
    EXPECT_TRUE(outcome->succeeded) << path.toStdString() << ": " << outcome->error.toString().toStdString();
    return outcome->body();
}

bool waitForNoRequestRunning(int timeoutMs)
{
    return waitUntil([] { return NetServiceEngine::sharedInstance()->activeRequestCount() == 0; }, timeoutMs);
}

bool waitForNoWriteHeld(int timeoutMs)
{
    return waitUntil([] { return WriteGuard::heldCount() == 0; }, timeoutMs);
}
