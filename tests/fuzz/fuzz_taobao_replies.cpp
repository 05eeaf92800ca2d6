// The Taobao accounts' replies as the service (or anything pretending to be it) may send them:
// whatever the body, reading a binding's or a delete's success must not crash, a reply whose data
// is no object must say nothing about the accounts, a reply without a flag allows no more
// accounts, and every account read must be a record of the reply's list; the task records read from any list get their
// money from the member's price.
#include "fuzzsupport.h"

#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"
#include "tasks/taobaoaccountreply.h"
#include "tasks/taobaotaskmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const std::optional<QVariantMap> object = reply.dataObject();
    for (const TaobaoAccountsChange change : {TaobaoAccountsChange::Binding, TaobaoAccountsChange::Delete}) {
        const TaobaoAccountsReply read = readTaobaoAccountsReply(reply, change);
        FUZZ_CHECK(read.usable == object.has_value(), QStringLiteral("usable without an object, or the reverse"));
        if (!read.usable) {
            FUZZ_CHECK(read.accounts.isEmpty() && !read.canAddMore, QStringLiteral("accounts read from no data"));
            continue;
        }
        // Without a flag no more may be bound, whichever the change.
        const bool hasFlag = object->contains(QStringLiteral("flag"));
        FUZZ_CHECK(hasFlag || !read.canAddMore, QStringLiteral("one more account allowed without a flag"));
        if (change == TaobaoAccountsChange::Delete)
            FUZZ_CHECK(read.canAddMore == hasFlag, QStringLiteral("a delete's flag read by its value"));
        const QVariant list = object->value(QStringLiteral("taobao_bind_info"));
        FUZZ_CHECK(read.accounts.size() <= (list.typeId() == QMetaType::QVariantList ? list.toList().size() : 0),
                   QStringLiteral("more accounts than the reply lists"));
    }
    if (!object)
        return 0;

    const QList<TaobaoTaskModel> tasks = TaobaoTaskModel::listFromReply(object->value(QStringLiteral("items")));
    for (const TaobaoTaskModel &task : tasks)
        FUZZ_CHECK(task.money == task.user_price, QStringLiteral("a task's money is not its member's price"));
    return 0;
}
