// The bank card pickers' lists as the service (or anything pretending to be it) may send them:
// whatever the body, reading the banks, branches and cities must not crash, the banks' names
// and numbers must stay paired, and every name handed to a row must be text worth showing.
#include "fuzzsupport.h"

#include "earnings/bankreplies.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

namespace {

bool showable(const QString &name)
{
    for (QChar c : name) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const BankReplies::Banks banks = BankReplies::banks(reply);
    FUZZ_CHECK(banks.names.size() == banks.numbers.size(), QStringLiteral("names and numbers apart"));
    for (const QString &name : banks.names)
        FUZZ_CHECK(showable(name), QStringLiteral("a bank without a name: \"%1\"").arg(name));

    const QList<bankCardModel> branches = BankReplies::branches(reply);
    for (const bankCardModel &branch : branches)
        FUZZ_CHECK(branch.kid_bank_name && showable(*branch.kid_bank_name), QStringLiteral("a branch without a name"));

    const QStringList cities = BankReplies::cities(reply);
    for (const QString &city : cities)
        FUZZ_CHECK(showable(city), QStringLiteral("a city without a name: \"%1\"").arg(city));
    return 0;
}
