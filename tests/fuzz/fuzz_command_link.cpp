// Link texts of any shape through the command-link matcher and argument decoder: the argument
// is what follows the scheme's length, a decoded text survives the service's encoding again
// unchanged, its fields join back to it, and any text the service encodes decodes back to
// itself.
#include "fuzzsupport.h"

#include "foundation/util/commandlink.h"

#include <array>

namespace {

const std::array kSchemes{QStringLiteral("objc://"), QStringLiteral("showerror://"), QStringLiteral("openweb://"),
                          QStringLiteral("opencutpic://")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const CommandLinkMatch match = matchCommandLink(raw, kSchemes);
    if (match.index >= 0) {
        FUZZ_CHECK(raw.contains(kSchemes[std::size_t(match.index)]), raw);
        FUZZ_CHECK(match.argument == raw.mid(kSchemes[std::size_t(match.index)].size()), raw);
        for (int earlier = 0; earlier < match.index; ++earlier)
            FUZZ_CHECK(!raw.contains(kSchemes[std::size_t(earlier)]), raw);
    }

    const std::optional<QString> text = commandLinkText(raw);
    if (text) {
        FUZZ_CHECK(!text->isEmpty(), raw);
        FUZZ_CHECK(commandLinkText(commandLinkArgument(*text)) == text, raw);
        FUZZ_CHECK(commandLinkFields(raw).join(QStringLiteral("--")) == *text, raw);
    } else {
        FUZZ_CHECK(commandLinkFields(raw).isEmpty(), raw);
    }

    if (!raw.isEmpty())
        FUZZ_CHECK(commandLinkText(commandLinkArgument(raw)) == raw, raw);

    (void)percentDecoded(raw);
    return 0;
}
