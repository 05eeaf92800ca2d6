// Every request the application sends, decided as a read or a write. The table is checked
// against the sources: a service path written in a screen or loader that has no row here fails,
// so a new request is never sent as a read without someone deciding it is one.
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestkinds.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

enum class Use {
    Request, // sent through the service client
    Page,    // an address a web view loads: not sent by the client
    Other,   // a text of the same shape that names no service path
};

struct Row
{
    const char *literal; // as the sources write it
    Use use;
    const char *method = "";
    RequestKind kind = RequestKind::Write;
    // The paths the literal stands for, where it is a pattern ("/finance/%1").
    std::vector<const char *> expansions = {};
};

constexpr auto Read = RequestKind::Read;
constexpr auto Write = RequestKind::Write;

const std::vector<Row> &rows()
{
    static const std::vector<Row> table = {
        // The member state's loaders and its timers.
        {"user/load_home", Use::Request, "POST", Read},
        {"/task/task_manage", Use::Request, "POST", Read},
        {"/message/query_noread_message", Use::Request, "POST", Read},
        {"/userreg/get_auth_code", Use::Request, "POST", Write},
        // Login, the single-device check, registration and passwords.
        {"userreg/login", Use::Request, "POST", Write},
        {"/userreg/check_login_log", Use::Request, "POST", Write},
        {"/message/sendMessage", Use::Request, "POST", Write},
        {"/userreg/register", Use::Request, "POST", Write},
        {"/user/find_passwd", Use::Request, "POST", Write},
        {"user/reset_passwd", Use::Request, "POST", Write},
        // The "我" tab's screens.
        {"/user/user_feedback", Use::Request, "POST", Write},
        {"/user/bind_qq", Use::Request, "POST", Write},
        {"/user/update_user_info", Use::Request, "POST", Write},
        // Shop tasks.
        {"web/load_ad", Use::Request, "GET", Read},
        {"task/return_task_pic", Use::Request, "POST", Read},
        {"/task/submit_task", Use::Request, "POST", Write},
        {"task/giveup_task", Use::Request, "POST", Write},
        {"/user/bind_taobao", Use::Request, "POST", Write}, // binding and deleting
        // Earnings and withdrawals.
        {"/finance/get_recharge_info", Use::Request, "POST", Read},
        {"/finance/%1", Use::Request, "POST", Write, {"/finance/bank_recharge", "/finance/mobile_recharge"}},
        {"finance/finance_operate_list", Use::Request, "POST", Read},
        {"user/bind_bank", Use::Request, "POST", Write},
        {"/user/sel_bank_info", Use::Request, "POST", Read},
        {"user/sel_kid_bank_info", Use::Request, "POST", Read},
        {"/user/sel_province", Use::Request, "POST", Read},
        {"/finance/show_detail", Use::Request, "POST", Read},
        {"/invite/invite_reward_detail", Use::Request, "POST", Read},
        {"/invite/invite_order_list", Use::Request, "POST", Read},
        // The service's pages, loaded by web views.
        {"activity/load_activity1125", Use::Page},
        {"activity/load_shikeactivity1110", Use::Page},
        {"message/init_message_list", Use::Page},
        {"task/default_task_list", Use::Page},
        {"task/init_nopass_tasks", Use::Page},
        {"task/init_task_detail", Use::Page},
        {"task/query_task_list", Use::Page},
        {"web/init_xinshou_jc", Use::Page},
        {"web/load_help", Use::Page},
        {"web/show_bind_taobao_cutpic", Use::Page},
        {"text/plain", Use::Other},
    };
    return table;
}

// Every text in double quotes of the callers' sources that has the shape of a service path.
QSet<QString> pathLiteralsInSources()
{
    static const QRegularExpression literal(QStringLiteral(R"re("(/?[a-z_]+/[A-Za-z_%0-9]+)")re"));
    QSet<QString> found;
    for (const char *folder : {"account", "app", "earnings", "tasks", "me"}) {
        QDirIterator it(QStringLiteral(TWK_SOURCE_ROOT "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &match : literal.globalMatch(text))
                found.insert(match.captured(1));
        }
    }
    return found;
}

TEST(RequestKinds, EverySentPathHasADecision)
{
    const QSet<QString> sources = pathLiteralsInSources();
    ASSERT_GT(sources.size(), 20) << "the sources were found";
    QSet<QString> decided;
    for (const Row &row : rows())
        decided.insert(QString::fromUtf8(row.literal));
    for (const QString &path : sources)
        EXPECT_TRUE(decided.contains(path))
            << path.toStdString() << " is new: add its row, with its method and whether it is a read";
    for (const QString &path : decided)
        EXPECT_TRUE(sources.contains(path)) << path.toStdString() << " is no longer in the sources: drop its row";
}

TEST(RequestKinds, EachRequestIsSentAsItsKind)
{
    for (const Row &row : rows()) {
        if (row.use != Use::Request)
            continue;
        std::vector<QString> paths;
        for (const char *expansion : row.expansions)
            paths.push_back(QString::fromUtf8(expansion));
        if (paths.empty())
            paths.push_back(QString::fromUtf8(row.literal));
        for (const QString &path : paths) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(requestKindOf(path), row.kind);
            // A leading "/" makes no difference, nor does the method.
            const QString other = path.startsWith('/') ? path.mid(1) : '/' + path;
            EXPECT_EQ(requestKindOf(other), row.kind);
            const BuiltRequest built =
                NetServiceEngine::sharedInstance()->requestWithMethod(QString::fromUtf8(row.method), path, {});
            EXPECT_EQ(built.kind, row.kind);
        }
    }
}

// Only what the table names as a read is one: the list of reads holds nothing else.
TEST(RequestKinds, TheReadsAreTheTablesReads)
{
    QSet<QString> tableReads;
    for (const Row &row : rows()) {
        if (row.use == Use::Request && row.kind == Read)
            tableReads.insert(QString::fromUtf8(row.literal).remove(QRegularExpression(QStringLiteral("^/"))));
    }
    EXPECT_EQ(QSet<QString>(readPaths().begin(), readPaths().end()), tableReads);
}

TEST(RequestKinds, AnyOtherPathIsAWrite)
{
    for (const char *path : {"", "/", "user", "user/load_home/x", "xuser/load_home", "user/load_homes", "__echo",
                             "//user/load_home", "USER/LOAD_HOME"})
        EXPECT_EQ(requestKindOf(QString::fromUtf8(path)), Write) << path;
    EXPECT_EQ(requestKindOf(QStringLiteral("web/load_ad?x=1")), Read) << "the query is no part of the path";
}

} // namespace
