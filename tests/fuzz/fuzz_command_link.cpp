// Link texts of any shape through the command-link matcher and argument decoder: the argument
// is what follows the scheme's length, a decoded text survives the service's encoding again
// unchanged, its fields join back to it, and any text the service encodes decodes back to
// itself. The Launcher, which gets the addresses built from such texts, opens only printable
// ASCII after a scheme and hands over and records the text itself.
#include "fuzzsupport.h"

#include "foundation/util/commandlink.h"
#include "platform/launcher.h"
#include "platform/platformrecorder.h"

#include <algorithm>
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

    RecordingLauncher launcher;
    launcher.setSchemeHandled(QStringLiteral("taobao"), true);
    const QString address = QStringLiteral("taobao://") + raw;
    const bool printable = std::all_of(raw.cbegin(), raw.cend(), [](QChar c) { return c > u' ' && c < u'\x7f'; });
    FUZZ_CHECK(launcher.openURL(address) == printable, raw);
    if (printable)
        FUZZ_CHECK(launcher.openedAddresses() == QStringList{address}, raw);
    if (launcher.openURL(raw))
        FUZZ_CHECK(!Launcher::schemeOf(raw).isEmpty(), raw);
    PlatformRecorder::shared().clear();
    return 0;
}
