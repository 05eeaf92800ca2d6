#include "tasks/taobaoaccountreply.h"

#include "app/account/replyvalues.h"
#include "foundation/service/serviceenvelope.h"

TaobaoAccountsReply readTaobaoAccountsReply(const ServiceEnvelope &reply)
{
    TaobaoAccountsReply read;
    const std::optional<QVariantMap> data = reply.dataObject();
    if (!data)
        return read;
    read.usable = true;
    read.hasFlag = data->contains(QStringLiteral("flag"));
    read.flag = replyInt(data->value(QStringLiteral("flag")));
    read.accounts = TaobaoInfoModel::listFromReply(data->value(QStringLiteral("taobao_bind_info")));
    return read;
}
