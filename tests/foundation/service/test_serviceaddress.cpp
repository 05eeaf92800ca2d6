/*
 * Checks how a configured base address becomes request and page addresses. Each case installs one
 * base as both the API base and the web host through BaseOverrides, then compares what the shared
 * NetServiceEngine builds, and what apiAddress, webHostAddress and addressUnder return, against
 * the expected root plus the path. The guard lives inside the loop body, so each case's overrides
 * are cleared before the next base is set. A last test pins which texts isWebAddress accepts.
 */
#include "foundation/service/netserviceengine.h"
#include "platform/config.h"
#include "platform/serviceaddress.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// The overrides of one case, cleared when it ends.
struct BaseOverrides
{
    // Sets both keys to the same base, so requests and web pages can be compared against one
    // expected root.
    explicit BaseOverrides(const QString &base)
    {
        Config::instance().setOverride(QLatin1String(Config::ApiBase), base);
        Config::instance().setOverride(QLatin1String(Config::WebHost), base);
    }
    // Clears every override, not only these two, so a case leaves Config as it found it.
    ~BaseOverrides() { Config::instance().clearOverrides(); }
};

// A base is a folder however it is written: requests and pages land at the same address inside
// it, a path prefix kept.
TEST(ServiceAddressTest, RequestsAndPagesLandInsideTheBaseWithOrWithoutItsSlash)
{
    struct Case
    {
        const char *base;
        const char *root; // what every address starts with
    };
    const Case cases[] = {
        {"http://host:8080", "http://host:8080/"},       {"http://host:8080/", "http://host:8080/"},
        {"http://host/api", "http://host/api/"},         {"http://host/api/", "http://host/api/"},
        {"https://host/api/v2", "https://host/api/v2/"}, {" http://host/api ", "http://host/api/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        const BaseOverrides overrides(QString::fromUtf8(c.base));
        const QString root = QString::fromUtf8(c.root);

        // The one shared instance must report each case's base in turn, so it cannot hold on to
        // the first base it saw.
        EXPECT_EQ(NetServiceEngine::sharedInstance()->baseUrl(), QUrl(root));
        const BuiltRequest request =
            NetServiceEngine::sharedInstance()->requestWithMethod("POST", QStringLiteral("task/query_task_list"), {});
        EXPECT_EQ(request.request.url().toString(), root + "task/query_task_list");

        EXPECT_EQ(apiAddress(QStringLiteral("task/query_task_list")), root + "task/query_task_list");
        EXPECT_EQ(webHostAddress(QStringLiteral("activity/load_shikeactivity1110")),
                  root + "activity/load_shikeactivity1110");
        // A leading "/" does not climb out of the base's path.
        EXPECT_EQ(webHostAddress(QStringLiteral("/web/initReg_ios?invite_id=7")), root + "web/initReg_ios?invite_id=7");
        // A query keeps the escapes its caller wrote.
        EXPECT_EQ(apiAddress(QStringLiteral("web/show_cutpic?task_classify=3%26x%3D1")),
                  root + "web/show_cutpic?task_classify=3%26x%3D1");
        // addressUnder takes the raw base text, blanks included, and must trim and normalise it
        // the same way the configured base is.
        EXPECT_EQ(addressUnder(QString::fromUtf8(c.base), QStringLiteral("static/html/protocol.html")),
                  root + "static/html/protocol.html");
    }
}

// The service's paths are written with and without a leading "/" and mean the same endpoint:
// every request the client builds goes inside the base, its path prefix kept.
TEST(ServiceAddressTest, EveryRequestGoesUnderTheBaseWhetherItsPathBeginsWithASlash)
{
    struct Case
    {
        const char *base;
        const char *root;
    };
    const Case bases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://host/api", "http://host/api/"},
        {"http://host/api/", "http://host/api/"},
        {"http://host/api/v2", "http://host/api/v2/"},
    };
    const char *const paths[] = {"userreg/check_login_log", "/userreg/check_login_log"};
    for (const Case &c : bases) {
        const BaseOverrides overrides(QString::fromUtf8(c.base));
        const QString root = QString::fromUtf8(c.root);
        for (const char *path : paths) {
            SCOPED_TRACE(std::string(c.base) + " + " + path);
            NetServiceEngine *engine = NetServiceEngine::sharedInstance();
            const QVariantMap parameters{{"userid", "12"}};
            const QString address = root + "userreg/check_login_log";
            EXPECT_EQ(engine->requestWithMethod("POST", QString::fromUtf8(path), parameters).request.url().toString(),
                      address);
            // GET puts the parameters into a query string; POST leaves the URL bare.
            EXPECT_EQ(engine->requestWithMethod("GET", QString::fromUtf8(path), parameters).request.url().toString(),
                      address + "?userid=12");
            EXPECT_EQ(apiAddress(QString::fromUtf8(path)), address);
        }
    }
}

TEST(ServiceAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    struct Case
    {
        const char *text;
        bool web;
    };
    // Only an http or https scheme, in any letter case, with a non-empty host that parses is
    // accepted. A bare host and port, other schemes, an empty host, an empty text and a host with
    // a space are rejected.
    const Case cases[] = {
        {"http://127.0.0.1:8080", true}, {"https://api.example/v1/", true},
        {"HTTP://HOST/", true},          {"127.0.0.1:8080", false},
        {"api.example", false},          {"ftp://host/", false},
        {"file:///etc/passwd", false},   {"http://", false},
        {"http:///path", false},         {"", false},
        {"http://exa mple/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isWebAddress(QString::fromUtf8(c.text)), c.web) << c.text;
}

} // namespace
