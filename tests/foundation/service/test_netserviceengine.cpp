#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "support/logcapture.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

class NetServiceEngineTest : public StubServiceTest
{
protected:
    static QVariantMap echoed(const std::shared_ptr<ServiceOutcome> &outcome)
    {
        EXPECT_TRUE(outcome->succeeded) << outcome->error.toString().toStdString();
        return outcome->reply.toMap().value("data").toMap();
    }
};

TEST_F(NetServiceEngineTest, PathsResolveAgainstTheHostRoot)
{
    for (const QString &path : {QStringLiteral("__echo"), QStringLiteral("/__echo")}) {
        const QVariantMap data = echoed(requestAndWait("POST", path));
        EXPECT_EQ(data.value("path").toString(), "__echo") << path.toStdString();
        EXPECT_EQ(data.value("method").toString(), "POST");
    }
}

TEST_F(NetServiceEngineTest, PostSendsFormBodyInCaseInsensitiveKeyOrder)
{
    struct Case
    {
        QVariantMap parameters;
        QString body;
    };
    const Case cases[] = {
        {{{"userid", "12"}, {"phone_id", "ab"}}, "phone_id=ab&userid=12"},
        {{{"B", "2"}, {"a", "1"}}, "a=1&B=2"},
        {{{"v", "a b&c"}}, "v=a%20b%26c"},
        {{{"v", "x.y[1]"}}, "v=x.y[1]"},
        {{{"v", ":/?&=;+!@#$()',*"}}, "v=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
        {{{"v", "-_~%"}}, "v=-_~%25"},
        {{{"v", QString::fromUtf8("金")}}, "v=%E9%87%91"},
        {{{"n", 12}, {"z", QVariant::fromValue(nullptr)}}, "n=12&z"},
        {{}, ""},
    };
    for (const Case &c : cases) {
        const QVariantMap data = echoed(requestAndWait("POST", "__echo", c.parameters));
        EXPECT_EQ(data.value("body").toString(), c.body);
        EXPECT_EQ(data.value("headers").toMap().value("content-type").toString(),
                  "application/x-www-form-urlencoded; charset=utf-8");
    }
}

TEST_F(NetServiceEngineTest, GetAppendsTheQuery)
{
    QVariantMap data = echoed(requestAndWait("GET", "__echo", {{"b", "2"}, {"A", "1"}}));
    EXPECT_EQ(data.value("method").toString(), "GET");
    EXPECT_EQ(data.value("query").toString(), "A=1&b=2");
    EXPECT_EQ(data.value("body").toString(), "");

    data = echoed(requestAndWait("GET", "__echo?x=1", {{"a", "1"}}));
    EXPECT_EQ(data.value("query").toString(), "x=1&a=1");

    const BuiltRequest empty = NetServiceEngine::sharedInstance()->requestWithMethod("GET", "web/load_ad", {});
    EXPECT_TRUE(empty.logLine.endsWith("web/load_ad?")) << empty.logLine.toStdString();
    EXPECT_TRUE(empty.request.url().toString(QUrl::FullyEncoded).endsWith("web/load_ad?"));
}

TEST_F(NetServiceEngineTest, DefaultHeaders)
{
    const QVariantMap headers = echoed(requestAndWait("POST", "__echo")).value("headers").toMap();
    const QString language = headers.value("accept-language").toString();
    EXPECT_TRUE(language.startsWith(QLocale::system().uiLanguages().value(0) + ";q=1")) << language.toStdString();
    EXPECT_LE(language.count(QLatin1Char(',')), 5);
    const QString agent = headers.value("user-agent").toString();
    EXPECT_TRUE(
        QRegularExpression(R"(^twk-client/1\.0\.0 \(x86_64; iOS [^;]*; Scale/\d\.\d\d\)$)").match(agent).hasMatch())
        << agent.toStdString();
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_FALSE(headers.contains("cookie"));
}

TEST_F(NetServiceEngineTest, SignedRequestPassesTheServiceCheck)
{
    QVariantMap parameters{{"userid", "12"},
                           {"phone_id", QString(40, QLatin1Char('a'))},
                           {"platform", "ios"},
                           {"note", QString::fromUtf8("a=b&c 中文")}};
    md5(parameters);
    parameters.insert("late", "added after signing");
    auto outcome = requestAndWait("POST", "__signed_echo", parameters);
    EXPECT_EQ(outcome->reply.toMap().value("code").toString(), "0000");

    parameters.insert("userid", "13"); // tampered after signing
    outcome = requestAndWait("POST", "__signed_echo", parameters);
    EXPECT_EQ(outcome->reply.toMap().value("code").toString(), "1001");
    EXPECT_FALSE(outcome->reply.toMap().value("message").toString().isEmpty());
}

TEST_F(NetServiceEngineTest, AcceptanceByStatusAndContentType)
{
    struct Case
    {
        int status;
        QJsonValue contentType; // null: no header at all
        bool accepted;
        ServiceError::Kind kind;
        QString location = {};
    };
    // A redirect with the address a service gives: Qt would follow it with a GET.
    const QString moved = stub().url("__echo").toString();
    const Case cases[] = {
        {200, "application/json", true, {}},
        {200, "text/json", true, {}},
        {200, "text/javascript; charset=utf-8", true, {}},
        {200, "text/html", true, {}},
        {200, "TEXT/PLAIN", true, {}},
        {299, "application/json", true, {}},
        {200, "application/octet-stream", false, ServiceError::Kind::ContentType},
        {200, QJsonValue::Null, false, ServiceError::Kind::ContentType},
        {200, "image/png", false, ServiceError::Kind::ContentType},
        {500, "application/json", false, ServiceError::Kind::Status},
        {404, "text/html", false, ServiceError::Kind::Status},
        {302, "text/html", false, ServiceError::Kind::Status, moved},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(stub().setFault("__echo", {{"status", c.status},
                                               {"contentType", c.contentType},
                                               {"body", R"({"code":"0000"})"},
                                               {"location", c.location},
                                               {"times", 1}}));
        const auto outcome = requestAndWait("POST", "__echo");
        const std::string label = std::to_string(c.status) + " " + c.contentType.toString().toStdString();
        EXPECT_EQ(outcome->succeeded, c.accepted) << label;
        if (c.accepted) {
            EXPECT_EQ(outcome->reply.toMap().value("code").toString(), "0000") << label;
        } else {
            EXPECT_EQ(int(outcome->error.kind), int(c.kind)) << label;
        }
        EXPECT_TRUE(outcome->onMainThread);
    }
}

// No POST is sent on to the address a redirect gives: Qt would send it again as a GET without
// its body (or, for 307 and 308, fail with an unknown error) and report the GET's answer as the
// POST's. It fails as a status failure naming the address, and the log names it for the operator
// whose base address is wrong. A read by GET follows a redirect that keeps its host.
TEST_F(NetServiceEngineTest, OnlyAReadByGetFollowsARedirectAndOnlyOnItsHost)
{
    const QString onHost = stub().url("__echo").toString() + "?moved=1";
    QString otherHost = onHost;
    otherHost.replace("127.0.0.1", "localhost");
    ASSERT_NE(onHost, otherHost);
    struct Case
    {
        const char *what;
        QString method;
        QString path;
        QString location;
        bool followed;
    };
    const Case cases[] = {
        {"a read by POST", "POST", "web/load_ad", onHost, false},
        {"a write by POST", "POST", "user/bind_bank", onHost, false},
        {"a read by GET", "GET", "web/load_ad", onHost, true},
        {"a read by GET to a relative address", "GET", "web/load_ad", "/__echo?moved=1", true},
        {"a read by GET to another host", "GET", "web/load_ad", otherHost, false},
    };
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const Case &c : cases) {
            const std::string label = std::to_string(status) + " " + c.what;
            ASSERT_TRUE(stub().reset());
            // The route does not run: nothing of the write happens at the service.
            ASSERT_TRUE(stub().setFault(
                c.path,
                {{"status", status}, {"location", c.location}, {"unhandled", true}, {"body", R"({"code":"0000"})"}}));
            LogCapture log;
            const auto outcome = requestAndWait(c.method, c.path, {{"amount", "100"}});
            ASSERT_TRUE(outcome->done) << label;
            const QJsonArray sentOn = stub().requests("__echo");
            if (c.followed) {
                EXPECT_TRUE(outcome->succeeded) << label << ": " << outcome->error.toString().toStdString();
                const QVariantMap data = outcome->reply.toMap().value("data").toMap();
                EXPECT_EQ(data.value("method").toString(), "GET") << label;
                EXPECT_EQ(data.value("query").toString(), "moved=1") << label;
                EXPECT_EQ(sentOn.size(), 1) << label;
                continue;
            }
            EXPECT_FALSE(outcome->succeeded) << label;
            EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Status)) << label;
            EXPECT_EQ(outcome->error.statusCode, status) << label;
            // The service answered; whether it acted before sending the client on is unknown.
            EXPECT_TRUE(outcome->error.mayHaveReachedService) << label;
            EXPECT_TRUE(outcome->error.toString().contains("another address")) << label;
            EXPECT_TRUE(outcome->error.toString().contains(QUrl(c.location).host())) << label;
            EXPECT_TRUE(sentOn.isEmpty())
                << label << ": sent on as " << sentOn.first().toObject().value("method").toString().toStdString();
            EXPECT_TRUE(log.text().contains(QUrl(onHost).resolved(QUrl(c.location)).toString(QUrl::RemoveQuery)))
                << label << ": " << log.text().toStdString();
        }
    }
}

// What a read by GET may follow: its own host, over its own scheme and port or upgraded to https.
TEST_F(NetServiceEngineTest, TheRedirectsAReadMayFollow)
{
    Config::instance().setOverride(QLatin1String(Config::ApiBase), QStringLiteral("http://api.twk.example:8080/"));
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    const BuiltRequest read = engine->requestWithMethod("GET", "web/load_ad", {});
    struct Case
    {
        const char *target;
        bool followed;
    };
    const Case cases[] = {
        {"http://api.twk.example:8080/web/load_ad2", true},
        {"http://API.twk.example:8080/x", true},
        {"https://api.twk.example/web/load_ad", true},
        {"https://api.twk.example:8443/web/load_ad", true},
        {"http://api.twk.example/web/load_ad", false},
        {"http://other.twk.example:8080/web/load_ad", false},
        {"http://api.twk.example.evil:8080/web/load_ad", false},
        {"ftp://api.twk.example:8080/web/load_ad", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NetServiceEngine::followsRedirect(read, QUrl(c.target)), c.followed) << c.target;
    // Never a POST, never a write.
    const QUrl same("http://api.twk.example:8080/web/load_ad2");
    EXPECT_FALSE(NetServiceEngine::followsRedirect(engine->requestWithMethod("POST", "web/load_ad", {}), same));
    EXPECT_FALSE(NetServiceEngine::followsRedirect(engine->requestWithMethod("GET", "user/bind_bank", {}), same));
    Config::instance().setOverride(QLatin1String(Config::ApiBase), QStringLiteral("https://api.twk.example/"));
    EXPECT_FALSE(NetServiceEngine::followsRedirect(engine->requestWithMethod("GET", "web/load_ad", {}),
                                                   QUrl("http://api.twk.example/web/load_ad")))
        << "no step down from https";
}

TEST_F(NetServiceEngineTest, BodiesThatDecodeToNothingOrFail)
{
    struct Case
    {
        QByteArray body;
        bool succeeded;
        bool hasValue;
    };
    const Case cases[] = {
        {"", true, false},
        {" ", true, false},
        {"  ", false, false},
        {"not json", false, false},
        {"// c\n{\"code\":\"0000\"} trailing", true, true},
        {"[1,2]", true, true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(stub().setFault(
            "__echo", {{"contentType", "text/html"}, {"bodyBase64", QString::fromLatin1(c.body.toBase64())}}));
        const auto outcome = requestAndWait("POST", "__echo");
        EXPECT_EQ(outcome->succeeded, c.succeeded) << c.body.constData();
        EXPECT_EQ(outcome->reply.isValid(), c.hasValue) << c.body.constData();
        if (!c.succeeded) {
            EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Parse));
        }
    }
}

TEST_F(NetServiceEngineTest, BodyIsReadInTheNamedCharset)
{
    QByteArray latin1 = "{\"code\":\"caf\xE9\"}";
    ASSERT_TRUE(stub().setFault("__echo", {{"contentType", "text/plain; charset=ISO-8859-1"},
                                           {"bodyBase64", QString::fromLatin1(latin1.toBase64())}}));
    EXPECT_EQ(requestAndWait("POST", "__echo")->reply.toMap().value("code").toString(), QString::fromUtf8("café"));
}

TEST_F(NetServiceEngineTest, ResultThousandIsSwallowedWithANotification)
{
    QObject owner;
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, "AnotherLoginNotiFication",
                                                    [&](const Notification &) { ++posted; });
    struct Case
    {
        QString body;
        bool callback;
    };
    const Case cases[] = {
        {R"({"result":"1000","code":"0000"})", false},
        {R"({"result":"1001","code":"0000"})", true},
        {R"({"result":1000,"code":"0000"})", true},
        {R"([{"result":"1000"}])", true},
    };
    for (const Case &c : cases) {
        posted = 0;
        ASSERT_TRUE(stub().setFault("__echo", {{"body", c.body}}));
        auto outcome = startRequest("POST", "__echo");
        if (c.callback) {
            EXPECT_TRUE(waitUntil([&] { return outcome->done; })) << c.body.toStdString();
            EXPECT_EQ(posted, 0);
        } else {
            EXPECT_TRUE(waitUntil([&] { return posted == 1; })) << c.body.toStdString();
            QTest::qWait(200);
            EXPECT_FALSE(outcome->done) << "neither callback runs";
        }
    }
}

TEST_F(NetServiceEngineTest, TransportFailures)
{
    Config::instance().setOverride(QLatin1String(Config::NetworkTimeout), "0.5");
    ASSERT_TRUE(stub().setFault("__echo", {{"action", "hang"}}));
    auto outcome = requestAndWait("POST", "__echo");
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Timeout));

    ASSERT_TRUE(stub().setFault("__echo", {{"action", "reset"}}));
    outcome = requestAndWait("POST", "__echo");
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Transport));

    Config::instance().setOverride(QLatin1String(Config::ApiBase), "http://127.0.0.1:1/");
    outcome = requestAndWait("POST", "__echo");
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Transport));
    EXPECT_FALSE(outcome->error.mayHaveReachedService) << "no connection: the request never left";
    EXPECT_TRUE(outcome->onMainThread);
}

// An answer with a status came from the service, whatever the status: Qt gives a 400 the error
// code of a request it could not send, but the request reached the service.
TEST_F(NetServiceEngineTest, AnAnswerWithAStatusReachedTheService)
{
    for (const int status : {400, 401, 403, 404, 409, 500, 502, 503}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(stub().setFault("__echo", {{"status", status}, {"body", R"({"code":"0000"})"}}));
        const auto outcome = requestAndWait("POST", "__echo");
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Status));
        EXPECT_EQ(outcome->error.statusCode, status);
        EXPECT_TRUE(outcome->error.mayHaveReachedService);
    }
}

// A connection that drops after the service has read a POST: Qt's HTTP layer would send the
// request again on a new connection and report the second answer. The client sends it once and
// reports a transport failure whose outcome is unknown; asking again sends it once more.
TEST_F(NetServiceEngineTest, APostReachesTheServiceOnceWhenItsConnectionDrops)
{
    auto posts = [] {
        int count = 0;
        for (const QJsonValue &request : stub().requests("__echo"))
            count += request.toObject().value("method").toString() == "POST";
        return count;
    };
    // On a connection that an earlier request opened and left for reuse.
    ASSERT_TRUE(requestAndWait("POST", "__echo", {{"warm", "up"}})->succeeded);
    ASSERT_TRUE(stub().setFault("__echo", {{"action", "reset"}, {"times", 1}}));
    auto outcome = requestAndWait("POST", "__echo", {{"order", "1"}});
    EXPECT_FALSE(outcome->succeeded) << "the answer was lost: no success";
    EXPECT_EQ(int(outcome->error.kind), int(ServiceError::Kind::Transport));
    EXPECT_TRUE(outcome->error.mayHaveReachedService);
    EXPECT_EQ(posts(), 2) << "the warm-up and the order, once";

    outcome = requestAndWait("POST", "__echo", {{"order", "1"}});
    EXPECT_TRUE(outcome->succeeded) << outcome->error.toString().toStdString();
    EXPECT_EQ(posts(), 3);
}

// The log names the request as it went: the address the service was asked at (the path once)
// and, for a POST, the form body.
TEST_F(NetServiceEngineTest, TheRequestLogNamesWhatWasSent)
{
    for (const QString method : {"POST", "GET"}) {
        SCOPED_TRACE(method.toStdString());
        QStringList logged;
        {
            LogCapture capture;
            ASSERT_TRUE(requestAndWait(method, "/__echo", {{"userid", "12"}, {"b", "x y"}})->succeeded);
            logged = capture.lines().filter("request URL:");
        }
        ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
        const QJsonObject received = stub().lastRequest("__echo");
        const QString address = stub().url("__echo").toString(QUrl::FullyEncoded);
        const QString body = QString::fromLatin1(QByteArray::fromBase64(received.value("body").toString().toLatin1()));
        const QString expected = method == "POST"
                                     ? QString("request URL:" + address + " body:" + body)
                                     : QString("request URL:" + address + "?" + received.value("query").toString());
        EXPECT_EQ(logged.first(), expected);
        EXPECT_EQ(logged.first().count("__echo"), 1);
    }
}

TEST_F(NetServiceEngineTest, RequestsFromTheGlobalQueueCallBackOnTheMainThread)
{
    std::vector<std::shared_ptr<ServiceOutcome>> outcomes;
    QMutex mutex;
    for (int i = 0; i < 8; ++i) {
        dispatchGlobal([&, i] {
            auto outcome = startRequest("POST", "__echo", {{"i", QString::number(i)}});
            QMutexLocker lock(&mutex);
            outcomes.push_back(outcome);
        });
    }
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker lock(&mutex);
        return outcomes.size() == 8
               && std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done; });
    }));
    for (const auto &o : outcomes) {
        EXPECT_TRUE(o->succeeded);
        EXPECT_TRUE(o->onMainThread);
    }
}

// The count of running requests is told on the main thread only, whatever thread asked, and
// runs from the asking to the callback: a callback that asks for the next request never lets it
// fall to zero in between.
TEST_F(NetServiceEngineTest, TheActiveRequestCountIsToldOnTheMainThread)
{
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    QList<bool> toldOnMainThread;
    QObject receiver;
    QObject::connect(
        engine, &NetServiceEngine::activeRequestCountChanged, &receiver,
        [&](int) { toldOnMainThread.append(isMainThread()); }, Qt::DirectConnection);
    std::atomic<int> started = 0;
    for (int i = 0; i < 4; ++i) {
        dispatchGlobal([&] {
            startRequest("POST", "__echo");
            ++started;
        });
    }
    int countInFollowUp = -1;
    std::shared_ptr<ServiceOutcome> followUp;
    engine->postPath(
        "__echo", {},
        [&](const ServiceOperation &, const QVariant &) {
            followUp = startRequest("POST", "__echo", {{"follow", "up"}});
            countInFollowUp = engine->activeRequestCount();
        },
        [](const ServiceOperation &, const ServiceError &error) { ADD_FAILURE() << error.toString().toStdString(); });
    ASSERT_TRUE(
        waitUntil([&] { return started == 4 && followUp && followUp->done && engine->activeRequestCount() == 0; }));
    EXPECT_GE(countInFollowUp, 1) << "the follow-up counts from the moment it is asked for";
    ASSERT_FALSE(toldOnMainThread.isEmpty());
    EXPECT_FALSE(toldOnMainThread.contains(false)) << "a change was told on another thread";
}

// Inside its callback a request still counts as running: a callback that asks for the next
// request keeps the count above zero all along, so an indicator bound to it never flickers off
// between the two. Only changes of the count are told.
TEST_F(NetServiceEngineTest, TheActiveRequestCountLastsUntilTheCallbackHasRun)
{
    struct Case
    {
        const char *name;
        QJsonObject fault; // empty: the ordinary answer
        bool succeeds;
    };
    const Case cases[] = {
        {"success", {}, true},
        {"status failure", {{"status", 500}, {"times", 1}}, false},
        {"unreadable reply", {{"body", "not json"}, {"times", 1}}, false},
    };
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForNoRequestRunning());
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(stub().setFault("__echo", c.fault));
        }
        QList<int> told;
        QObject receiver;
        QObject::connect(engine, &NetServiceEngine::activeRequestCountChanged, &receiver,
                         [&](int count) { told.append(count); });
        int countInCallback = -1;
        std::shared_ptr<ServiceOutcome> followUp;
        auto next = [&] {
            countInCallback = engine->activeRequestCount();
            followUp = startRequest("POST", "__echo", {{"follow", "up"}});
        };
        engine->postPath(
            "__echo", {}, [&](const ServiceOperation &, const QVariant &) { next(); },
            [&](const ServiceOperation &, const ServiceError &) { next(); });
        ASSERT_TRUE(waitUntil([&] { return followUp && followUp->done && engine->activeRequestCount() == 0; }));
        EXPECT_TRUE(followUp->succeeded);
        EXPECT_EQ(countInCallback, 1) << "the request whose callback runs";
        EXPECT_EQ(told, QList<int>({1, 0}));
    }
}

TEST_F(NetServiceEngineTest, LargeReplyDecodes)
{
    ASSERT_TRUE(stub().setFault("__echo", {{"bodySize", 1024 * 1024}}));
    const auto outcome = requestAndWait("POST", "__echo");
    ASSERT_TRUE(outcome->succeeded);
    EXPECT_GT(outcome->reply.toMap().value("data").toMap().value("items").toList().size(), 1000);
}

#ifdef Q_OS_LINUX
// How the scheduler treats one of the process's threads.
struct ThreadScheduling
{
    int nice = 0;
    qint64 turn = -1; // its turn on a core in nanoseconds, -1 where the kernel does not list it
};

// The scheduling of the process's threads whose name starts with prefix.
QList<ThreadScheduling> schedulingOfThreads(const QString &prefix)
{
    QList<ThreadScheduling> values;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix))
            continue;
        values.append({getpriority(PRIO_PROCESS, id_t(task.toInt())), turnOfThread(task.toLongLong())});
    }
    return values;
}

// A write asked while large replies arrive gets a core before the threads taking them in and
// decoding them: the writes' thread, and the HTTP threads Qt starts from it, run at the main
// thread's priority although requests are built on the global queue, and take short turns, so
// that each wakes at once on cores busy with the reads' work; the reads' thread and its HTTP
// threads run at the global queue's priority, below it, as the decoding pool, with the usual turns.
TEST_F(NetServiceEngineTest, WritesGoAboveTheRepliesTakenIn)
{
    const int mainNice = getpriority(PRIO_PROCESS, 0);
    std::atomic<int> globalNice = -100;
    dispatchGlobal([&] { globalNice = getpriority(PRIO_PROCESS, 0); });
    ASSERT_TRUE(waitUntil([&] { return globalNice != -100; }));
    if (globalNice <= mainNice)
        GTEST_SKIP() << "the tests already run as low as the global queue";
    // Bound requests, as screens ask them: built on the global queue.
    QObject context;
    int answered = 0;
    for (const QString &path : {QStringLiteral("web/load_ad"), QStringLiteral("__echo")}) {
        NetServiceEngine::sharedInstance()->postPath(
            &context, path, {}, [&](const ServiceEnvelope &) { ++answered; },
            [&](const ServiceError &) { ++answered; });
    }
    ASSERT_TRUE(waitUntil([&] { return answered == 2; }));
    const QList<ThreadScheduling> writes = schedulingOfThreads(QStringLiteral("twk-writes"));
    const QList<ThreadScheduling> reads = schedulingOfThreads(QStringLiteral("twk-network"));
    const QList<ThreadScheduling> decoding = schedulingOfThreads(QStringLiteral("twk-decoding"));
    ASSERT_EQ(writes.size(), 1);
    ASSERT_EQ(reads.size(), 1);
    ASSERT_FALSE(decoding.isEmpty());
    EXPECT_EQ(writes.first().nice, mainNice);
    EXPECT_EQ(reads.first().nice, globalNice);
    for (const ThreadScheduling &thread : decoding) {
        EXPECT_EQ(thread.nice, globalNice);
        EXPECT_EQ(thread.turn, reads.first().turn);
    }
    // Where the kernel grants turns of a thread's choosing (Linux 6.12 and later).
    qint64 usualTurn = -1, shortTurn = -1;
    std::unique_ptr<QThread> probe(QThread::create([&] {
        usualTurn = turnOfThread();
        takeShortTurns();
        shortTurn = turnOfThread();
    }));
    probe->start();
    probe->wait();
    const bool turnsOfTheirOwn = usualTurn >= 0 && shortTurn < usualTurn;
    if (turnsOfTheirOwn)
        EXPECT_LT(writes.first().turn, reads.first().turn);
    // Qt's HTTP threads (a read's and the waiting write manager's at least) are at one of the two,
    // and take the turns of the thread that started them: the reads' every one at the global
    // queue's priority, the writes' (the waiting manager's at least) one at the main thread's, where
    // a manager the test support makes on the main thread may have one too.
    const QList<ThreadScheduling> http = schedulingOfThreads(QStringLiteral("QNetworkAccess"));
    bool writesHttp = false, readsHttp = false;
    for (const ThreadScheduling &thread : http) {
        EXPECT_TRUE(thread.nice == mainNice || thread.nice == globalNice) << thread.nice;
        if (thread.nice == mainNice) {
            writesHttp = writesHttp || !turnsOfTheirOwn || thread.turn == writes.first().turn;
        } else {
            readsHttp = true;
            EXPECT_EQ(thread.turn, reads.first().turn) << "an HTTP thread of the reads";
        }
    }
    EXPECT_TRUE(writesHttp) << "no HTTP thread at the main thread's priority with the writes' turns";
    EXPECT_TRUE(readsHttp);
}
#endif

// The call screens make: started off the main thread, its envelope comes back on it.
TEST_F(NetServiceEngineTest, BoundRequestsHandTheEnvelopeToTheMainThread)
{
    for (const QString method : {"POST", "GET"}) {
        SCOPED_TRACE(method.toStdString());
        QObject context;
        std::optional<ServiceEnvelope> reply;
        bool onMainThread = false;
        const QVariantMap parameters{{"userid", "12"}};
        auto success = [&](const ServiceEnvelope &r) {
            reply = r;
            onMainThread = isMainThread();
        };
        auto failure = [](const ServiceError &error) { ADD_FAILURE() << error.toString().toStdString(); };
        if (method == "GET")
            NetServiceEngine::sharedInstance()->getPath(&context, "__echo", parameters, success, failure);
        else
            NetServiceEngine::sharedInstance()->postPath(&context, "__echo", parameters, success, failure);
        ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
        EXPECT_TRUE(onMainThread);
        EXPECT_TRUE(reply->isSuccess(ServiceEnvelope::Match::Exact));
        const QVariantMap echo = reply->dataObject().value_or(QVariantMap());
        EXPECT_EQ(echo.value("method").toString(), method);
        EXPECT_EQ(echo.value(method == "GET" ? "query" : "body").toString(), "userid=12");
    }
}

// A screen that is gone by the time its reply comes hears nothing: neither callback runs,
// whether the context goes before the request leaves or while the stub holds its answer.
TEST_F(NetServiceEngineTest, BoundCallbacksAreDroppedOnceTheContextIsGone)
{
    enum class Death { BeforeTheRequestLeaves, WhileTheReplyIsOnItsWay, Never };
    struct Case
    {
        const char *name;
        QJsonObject fault;
        Death death;
        const char *heard; // "success", "failure" or "" for nothing
    };
    // Each answer is held until the context has gone (or not).
    const QJsonObject heldSuccess{{"action", "hold"}};
    const QJsonObject heldFailure{{"action", "hold"}, {"status", 500}};
    const Case cases[] = {
        {"success, context gone at once", heldSuccess, Death::BeforeTheRequestLeaves, ""},
        {"success, context gone in flight", heldSuccess, Death::WhileTheReplyIsOnItsWay, ""},
        {"failure, context gone in flight", heldFailure, Death::WhileTheReplyIsOnItsWay, ""},
        {"success, context alive", heldSuccess, Death::Never, "success"},
        {"failure, context alive", heldFailure, Death::Never, "failure"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stub().reset());
        ASSERT_TRUE(stub().setFault("__echo", c.fault));
        auto context = std::make_unique<QObject>();
        QString heard;
        NetServiceEngine::sharedInstance()->postPath(
            context.get(), "__echo", {{"screen", "gone"}}, [&](const ServiceEnvelope &) { heard += "success"; },
            [&](const ServiceError &) { heard += "failure"; });
        if (c.death == Death::BeforeTheRequestLeaves)
            context.reset();
        ASSERT_TRUE(waitUntil([&] { return stub().requests("__echo").size() == 1; }));
        if (c.death == Death::WhileTheReplyIsOnItsWay)
            context.reset();
        ASSERT_TRUE(stub().answerHeld());
        EXPECT_TRUE(waitUntil([] { return NetServiceEngine::sharedInstance()->activeRequestCount() == 0; }));
        if (*c.heard) {
            EXPECT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
        }
        QTest::qWait(150); // a decoded reply's hand-over that should not come would come now
        EXPECT_EQ(heard, QString::fromLatin1(c.heard));
        EXPECT_EQ(stub().lastRequest("__echo").value("params").toObject().value("screen").toString(), "gone")
            << "the request went out";
    }
}

// Whether a thread named twk-network is still running, printed as the process ends.
void reportTheNetworkThreadAtExit()
{
    std::atexit([] {
        bool running = false;
        const QStringList threads =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
            const bool ours = name.open(QIODevice::ReadOnly)
                              && QList<QByteArray>{"twk-network", "twk-writes"}.contains(name.readAll().trimmed());
            running = running || ours;
        }
        std::printf("network thread at exit: %s\n", running ? "running" : "gone");
        std::fflush(stdout);
    });
}

// The application ends while requests are held by the service and large replies are being read
// and decoded: the network thread stops with it, no callback runs, and the process exits cleanly.
TEST_F(NetServiceEngineTest, TheApplicationEndsWhileRequestsRun)
{
    QByteArray output;
    runChildTests(QStringLiteral("NetServiceEngineEnd.DISABLED_*"), QProcessEnvironment::systemEnvironment(), &output);
    EXPECT_TRUE(output.contains("network thread at exit: gone")) << output.toStdString();
}

using NetServiceEngineEnd = NetServiceEngineTest;

// Runs only in the child of the test above; the process ends right after it.
TEST_F(NetServiceEngineEnd, DISABLED_RequestsStillRunning)
{
    ASSERT_TRUE(stub().setFault("__echo", {{"action", "hang"}}));
    ASSERT_TRUE(stub().setFault("__large", {{"bodySize", 4 * 1024 * 1024}}));
    // Outcomes the callbacks may fill in until the end: nothing here that goes with the test.
    for (int i = 0; i < 3; ++i) {
        startRequest("POST", "__echo", {{"held", i}});
        startRequest("GET", "__large", {{"large", i}});
    }
    ASSERT_TRUE(
        waitUntil([&] { return stub().requests("__echo").size() == 3 && !stub().requests("__large").isEmpty(); }));
    EXPECT_GE(NetServiceEngine::sharedInstance()->activeRequestCount(), 3);
    reportTheNetworkThreadAtExit();
}

// A member-bound write asked as the application ends (the member state's timers do), built on
// the global queue after the network thread has stopped: nothing starts that thread again, no
// callback runs, and the process ends cleanly.
TEST_F(NetServiceEngineTest, ARequestAskedAsTheApplicationEndsIsNotSent)
{
    QByteArray output;
    runChildTests(QStringLiteral("NetServiceEngineLateEnd.DISABLED_*"), QProcessEnvironment::systemEnvironment(),
                  &output);
    EXPECT_TRUE(output.contains("network thread at exit: gone")) << output.toStdString();
    EXPECT_TRUE(output.contains("late write asked")) << output.toStdString();
    EXPECT_FALSE(output.contains("late write heard")) << output.toStdString();
    EXPECT_FALSE(output.contains("QEventLoop")) << output.toStdString();
    EXPECT_FALSE(output.contains("QThread")) << output.toStdString();
}

using NetServiceEngineLateEnd = NetServiceEngineTest;

// Runs only in the child of the test above; the process ends right after it.
TEST_F(NetServiceEngineLateEnd, DISABLED_AWriteAskedAfterTheNetworkThreadStopped)
{
    ASSERT_TRUE(requestAndWait("POST", "__echo")->succeeded) << "the network thread runs";
    reportTheNetworkThreadAtExit();
    // Post routines run last added first: this one before the client's own stop, which it
    // leaves to run before the write is built.
    qAddPostRoutine([] {
        dispatchGlobal([] {
            // The application object goes after every post routine has run.
            for (int i = 0; i < 20000 && QCoreApplication::instance(); ++i)
                QThread::msleep(1);
            auto *context = new QObject; // lives to the end of the process
            NetServiceEngine::sharedInstance()->postPath(
                context, QStringLiteral("__echo"), {{"late", "1"}},
                [](const ServiceEnvelope &) { std::printf("late write heard: success\n"); },
                [](const ServiceError &) { std::printf("late write heard: failure\n"); });
            std::printf("late write asked\n");
            std::fflush(stdout);
        });
    });
}

TEST(RequestLog, SecretsAreMaskedAndPicturesShownBySize)
{
    const QString picture = QString(4000, QLatin1Char('A'));
    const QVariantMap parameters{{"password", "hunter2"}, {"new_pwd", "n"},       {"old_pwd", "o"},
                                 {"confirm_pwd", "c"},    {"check_code", "1234"}, {"card_id", "6222"},
                                 {"realname", "张三"},    {"userid", "12"},       {"pic", picture}};
    const QString line = NetServiceEngine::sharedInstance()->requestWithMethod("POST", "x", parameters).logLine;
    for (const char *secret : {"hunter2", "=n&", "=o&", "=c&", "1234", "6222", "%E5%BC%A0"})
        EXPECT_FALSE(line.contains(QLatin1String(secret))) << secret << " in " << line.toStdString();
    EXPECT_TRUE(line.contains("password=***"));
    EXPECT_TRUE(line.contains("userid=12"));
    EXPECT_TRUE(line.contains("4000")) << line.toStdString();
    EXPECT_FALSE(line.contains(picture));
    EXPECT_TRUE(line.startsWith("request URL:")) << line.toStdString();

    // A secret sent as a nested value is masked under its own name too.
    const QVariantMap nested{{"password", QVariantMap{{"a", "hunter2"}}}, {"card_id", QVariantList{"6222"}}};
    const QString nestedLine = NetServiceEngine::sharedInstance()->requestWithMethod("POST", "x", nested).logLine;
    EXPECT_FALSE(nestedLine.contains("hunter2")) << nestedLine.toStdString();
    EXPECT_FALSE(nestedLine.contains("6222")) << nestedLine.toStdString();
    EXPECT_TRUE(nestedLine.contains("password[a]=***")) << nestedLine.toStdString();
}

TEST(RequestHooks, NeverFireForTheApplicationsPaths)
{
    auto *engine = NetServiceEngine::sharedInstance();
    EXPECT_FALSE(engine->isNeedEncryptKey("user/load_home"));
    EXPECT_TRUE(engine->isNeedEncryptKey("user!jdhjsdhsjdjsd.jhtml"));
    const QVariantMap parameters{{"a", "1"}};
    EXPECT_EQ(engine->appendSignParameters(parameters), parameters);
    EXPECT_EQ(engine->appendOtherParameters(parameters), parameters);
    engine->setSessionid("s1");
    EXPECT_EQ(engine->appendOtherParameters(parameters).value("sessionid").toString(), "s1");
    engine->setSessionid({});
}

} // namespace
