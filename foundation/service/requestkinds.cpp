#include "foundation/service/requestkinds.h"

const QStringList &readPaths()
{
    // Every entry only fetches what the service holds. Left out on purpose, so writes: the login
    // and the single-device check (the service records and counts logins), the web key
    // ("userreg/get_auth_code" may hand out a new key each time) and the SMS code (each one sends a
    // message and counts against a limit), beside everything that stores, binds or moves money.
    static const QStringList paths = {
        // The member state's loaders: home data, task counters, unread messages.
        QStringLiteral("user/load_home"),
        QStringLiteral("task/task_manage"),
        QStringLiteral("message/query_noread_message"),
        // The home tab's advertisements and the task page's screenshot slots.
        QStringLiteral("web/load_ad"),
        QStringLiteral("task/return_task_pic"),
        // The withdrawal centre, the request records, the details tab and the ranking.
        QStringLiteral("finance/get_recharge_info"),
        QStringLiteral("finance/finance_operate_list"),
        QStringLiteral("finance/show_detail"),
        QStringLiteral("invite/invite_reward_detail"),
        QStringLiteral("invite/invite_order_list"),
        // The bank, branch and province pickers.
        QStringLiteral("user/sel_bank_info"),
        QStringLiteral("user/sel_kid_bank_info"),
        QStringLiteral("user/sel_province"),
    };
    return paths;
}

RequestKind requestKindOf(const QString &path)
{
    QStringView name(path);
    const qsizetype query = name.indexOf(QLatin1Char('?'));
    if (query >= 0)
        name = name.left(query);
    if (name.startsWith(QLatin1Char('/')))
        name = name.mid(1);
    for (const QString &read : readPaths()) {
        if (name == read)
            return RequestKind::Read;
    }
    return RequestKind::Write;
}
