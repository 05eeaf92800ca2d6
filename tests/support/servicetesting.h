#pragma once

#include "foundation/service/netserviceengine.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// The stub service as a test starts with it: running and reset (no faults, nothing recorded,
// the demo member as it was), no setting overridden but the client and the network probe
// pointed at it. A stub that cannot be started or reset fails the test.
void useCleanStub();

// Waits until the client has no request between its asking and its callback: counts of
// requests or texts looked at afterwards are no longer those of requests still on their way.
bool waitForNoRequestRunning(int timeoutMs = 15000);
// Waits until no write of the application is held (running, or settling its outcome): a tap on
// one before that sends nothing.
bool waitForNoWriteHeld(int timeoutMs = 15000);

// A test that talks to the stub service: useCleanStub before each test; after it, the stub reset
// (its hangs dropped), the client's requests ended and every setting override dropped. A
// fixture with more to prepare calls this SetUp first and stops when it failed
// (HasFatalFailure).
class StubServiceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static StubServer &stub() { return sharedStub(); }
};

// One request through the application's client, as its caller sees the outcome; filled in when
// a callback runs.
struct ServiceOutcome
{
    bool done = false;
    bool succeeded = false;
    bool onMainThread = false;
    ServiceOperation operation;
    QVariant reply; // the decoded reply, after a success
    ServiceError error;

    // The decoded reply as an object (empty when it is none).
    QVariantMap body() const { return reply.toMap(); }
};

// Starts a request ("POST" or "GET") and returns at once.
std::shared_ptr<ServiceOutcome> startRequest(const QString &method, const QString &path,
                                             const QVariantMap &parameters = {});
// The same, waiting until a callback has run (a gtest failure when none comes in time).
std::shared_ptr<ServiceOutcome> requestAndWait(const QString &method, const QString &path,
                                               const QVariantMap &parameters = {}, int timeoutMs = 10000);
// A POST the service is expected to answer (a failure callback fails the test); the decoded
// reply as an object.
QVariantMap postAndWait(const QString &path, const QVariantMap &parameters = {});
