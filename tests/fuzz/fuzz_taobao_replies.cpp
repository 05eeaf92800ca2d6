// The Taobao accounts' replies as the service (or anything pretending to be it) may send them:
// whatever the body, reading a binding's or a delete's success must not crash, a reply whose data
// is no object must say nothing about the accounts, and every account read must be a record of
// the reply's list; the task records read from any list get their money from the member's price.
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

    const TaobaoAccountsReply read = readTaobaoAccountsReply(reply);
    const std::optional<QVariantMap> object = reply.dataObject();
    FUZZ_CHECK(read.usable == object.has_value(), QStringLiteral("usable without an object, or the reverse"));
    if (!read.usable) {
        FUZZ_CHECK(read.accounts.isEmpty() && !read.hasFlag, QStringLiteral("accounts read from no data"));
        return 0;
    }
    const QVariant list = object->value(QStringLiteral("taobao_bind_info"));
    FUZZ_CHECK(read.accounts.size() <= (list.typeId() == QMetaType::QVariantList ? list.toList().size() : 0),
               QStringLiteral("more accounts than the reply lists"));

    const QList<TaobaoTaskModel> tasks = TaobaoTaskModel::listFromReply(object->value(QStringLiteral("items")));
    for (const TaobaoTaskModel &task : tasks)
        FUZZ_CHECK(task.money == task.user_price, QStringLiteral("a task's money is not its member's price"));
    return 0;
}
