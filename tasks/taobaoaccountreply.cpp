/*
 * Reads a "/user/bind_taobao" reply into a TaobaoAccountsReply, taking the flag the way the given
 * change defines it.
 */
#include "tasks/taobaoaccountreply.h"

#include "foundation/service/replyvalues.h"
#include "foundation/service/serviceenvelope.h"

TaobaoAccountsReply readTaobaoAccountsReply(const ServiceEnvelope &reply, TaobaoAccountsChange change)
{
    TaobaoAccountsReply read;
    const std::optional<QVariantMap> data = reply.dataObject();
    // Data that is no object yields the default reply: not usable, no more accounts allowed, an
    // empty list.
    if (!data)
        return read;
    read.usable = true;
    const auto flag = data->constFind(QStringLiteral("flag"));
    switch (change) {
    case TaobaoAccountsChange::Binding:
        read.canAddMore = flag != data->cend() && replyInt(*flag) != 0;
        break;
    case TaobaoAccountsChange::Delete:
        // Only the key's presence counts here, so even a flag of 0 allows one more account.
        read.canAddMore = flag != data->cend();
        break;
    }
    read.accounts = TaobaoInfoModel::listFromReply(data->value(QStringLiteral("taobao_bind_info")));
    return read;
}
