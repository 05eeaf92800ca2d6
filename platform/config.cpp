/*
 * Resolves configuration values in three layers: a per-run override, then the settings file, then
 * the built-in default from the table below. value checks them in that order, holding the mutex
 * only while it reads the overrides. The typed getters (timeouts, screen size) parse that text and
 * fall back to fixed values when it is unusable. applyArguments validates every option before it
 * applies any, so a malformed command line leaves the overrides and the settings path untouched.
 */
#include "platform/config.h"

#include "platform/serviceaddress.h"
#include "platform/settingsfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// One row of the defaults table; secret is exactly what isSecret reports for the key.
struct Entry
{
    const char *key;
    const char *defaultValue;
    bool secret;
};

// The application's own values. The service's real signature key is provisioned with the
// service; the default here is the development key that the stub service shares.
constexpr Entry kEntries[] = {
    {Config::ApiBase, "http://api.twk.example/", false},
    {Config::WebHost, "http://web.twk.example/", false},
    {Config::SignKey, "TwkDevKey2026", true},
    {Config::RequestCipherKey, "6a1f3c9e0b7d4e2a8c5f1b3d7e9a0c2e4f6b8d0a", true},
    {Config::RequestCipherIv, "20140718", true},
    {Config::NetworkTimeout, "15", false},
    {Config::DeviceMachine, "x86_64", false},
    {Config::ProbeHost, "www.baidu.com", false},
    {Config::ScreenSize, "375x667", false},
    {Config::AnalyticsAppKey, "5f3da9d707b7d69a02631ea7", true},
    {Config::ShareAppKey, "7c2e9a41b3d5", true},
    {Config::QQAppId, "1104829357", false},
    {Config::QQAppKey, "Tw9pK1oO7cM7eI3t", true},
    {Config::WeChatAppId, "wx5e8a3c1f9b2d7e40", false},
    {Config::WeChatShareAppId, "wx9d4b7e2a6c1f8035", false},
    {Config::WeChatAppSecret, "3b480954ae842bc9aa1a55069c34e2ae", true},
    {Config::KeychainService, "twk-client", false},
    {Config::WebLoadTimeout, "15", false},
    {Config::QQGroupChatHost, "shang.qq.com", false},
    {Config::UploadBase, "http://upload.twk.example/", false},
    {Config::PhotoLibraryFolder, "", false},
    {Config::PhotoLibraryAccess, "notDetermined", false},
    {Config::PhotoLibraryAccessAnswer, "granted", false},
    {Config::AgreementHost, "http://www.twk.example/", false},
    {Config::TaobaoItemHost, "item.taobao.com", false},
    {Config::TaobaoSearchHost, "s.m.taobao.com", false},
    {Config::HandledSchemes, "", false},
    {Config::InviteCodeMultiplier, "7", false},
    {Config::InviteCodeOffset, "100000", false},
};

// Linear search by exact key. A key not in the table yields nullptr, so its default is an empty
// string and it is never secret.
const Entry *findEntry(const QString &key)
{
    for (const Entry &entry : kEntries) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

} // namespace

Config &Config::instance()
{
    static Config config;
    return config;
}

QString Config::value(const QString &key) const
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_overrides.constFind(key);
        if (it != m_overrides.cend())
            return *it;
    }
    // The table default is passed as the fallback, so a key absent from the settings file reads as
    // its default; a key absent from both reads as empty.
    const QVariant stored = SettingsFile::instance().value(key, defaultValue(key));
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    return stored.toString();
}

QStringList Config::valueList(const QString &key) const
{
    QStringList items;
    // Example: "x, ,y" splits into three pieces; the blank middle one is dropped and the others
    // are trimmed, giving ["x","y"]. An empty value gives an empty list, because its single empty
    // piece is dropped.
    for (const QString &item : value(key).split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    }
    return items;
}

QString Config::defaultValue(const QString &key) const
{
    const Entry *entry = findEntry(key);
    return entry ? QString::fromUtf8(entry->defaultValue) : QString();
}

bool Config::isSecret(const QString &key) const
{
    const Entry *entry = findEntry(key);
    return entry && entry->secret;
}

QStringList Config::keys() const
{
    QStringList result;
    for (const Entry &entry : kEntries)
        result.append(QString::fromUtf8(entry.key));
    return result;
}

void Config::setOverride(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    m_overrides.insert(key, value);
}

void Config::clearOverride(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_overrides.remove(key);
}

void Config::clearOverrides()
{
    QMutexLocker lock(&m_mutex);
    m_overrides.clear();
}

// Example: "2.5" gives 2500 ms, while "0", "-3", "abc" or an empty value all give 15000.
int Config::timeoutMs(const char *key) const
{
    bool ok = false;
    const double seconds = value(QLatin1String(key)).toDouble(&ok);
    return ok && seconds > 0 ? static_cast<int>(seconds * 1000) : 15000;
}

int Config::networkTimeoutMs() const
{
    return timeoutMs(NetworkTimeout);
}

int Config::webLoadTimeoutMs() const
{
    return timeoutMs(WebLoadTimeout);
}

QSize Config::screenSize() const
{
    const QSize size = parseScreenSize(value(QLatin1String(ScreenSize)));
    // An override or setting that fails parsing falls back to 375x667 rather than yielding an
    // invalid size.
    return size.isValid() ? size : QSize(375, 667);
}

QSize Config::parseScreenSize(const QString &text)
{
    // Accepts a width and height of 3 or 4 digits each, separated by x, X or ×, with optional
    // spaces around them; "375 x 667" matches, "1024x10000" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{3,4})\\s*[xX×]\\s*(\\d{3,4})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    // The size is then checked against a minimum of 200 wide and 300 high: "100x667" matches the
    // pattern but returns an invalid QSize.
    return size.width() >= 200 && size.height() >= 300 ? size : QSize();
}

bool Config::applyArguments(const QStringList &arguments, QString *error, QString *answer)
{
    // Each option says what it replaces for the run and what holds without it.
    const auto setting = [this](const char *key) {
        // Reads the table default, not the current value, so help shows the built-in default even
        // when the settings file replaces it.
        return QStringLiteral(" (setting %1; default %2)").arg(QLatin1String(key), defaultValue(QLatin1String(key)));
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The task-reward client in a phone-sized window. An option replaces its setting for this run."));
    // Qt's own help option would list --help-all, whose Qt options only a window system's
    // application can print.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption apiBase(QStringLiteral("api-base"),
                                     QStringLiteral("API base address, http or https") + setting(ApiBase),
                                     QStringLiteral("URL"));
    const QCommandLineOption webHost(QStringLiteral("web-host"),
                                     QStringLiteral("Web host address, http or https") + setting(WebHost),
                                     QStringLiteral("URL"));
    // The key is a secret: the help names it without showing it.
    const QCommandLineOption signKey(
        QStringLiteral("sign-key"),
        QStringLiteral("Signature key (setting %1; default the development key the stub service shares)")
            .arg(QLatin1String(SignKey)),
        QStringLiteral("KEY"));
    const QCommandLineOption screen(
        QStringLiteral("screen"), QStringLiteral("Screen size in points") + setting(ScreenSize), QStringLiteral("WxH"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Settings file (default %1)").arg(SettingsFile::defaultPath()),
                                      QStringLiteral("FILE"));
    const QCommandLineOption probeHost(QStringLiteral("probe-host"),
                                       QStringLiteral("Host whose answer means the network works") + setting(ProbeHost),
                                       QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Debug output on the terminal (default: warnings only)"));
    parser.addOptions({apiBase, webHost, signKey, screen, settings, probeHost, verbose});
    // The options are read before the window system starts, so that a bad one is told without a
    // display; the window system's own (-platform offscreen, -style fusion ...) are still on
    // the command line then, are taken by it later and are passed over here.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Hidden options that take a value. Each is declared only so that parse does not fail on an
    // unknown option and the option's value is consumed with it; these values are never read.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "qmljsdebugger", "session", "style", "stylesheet",
                             "display", "geometry", "name", "title", "icon", "visual"}) {
        QCommandLineOption windowSystem{QLatin1String(name), QString(), QStringLiteral("VALUE")};
        windowSystem.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(windowSystem);
    }
    // The same, for the window system's flags that take no value.
    for (const char *name : {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"}) {
        QCommandLineOption windowSystem{QLatin1String(name), QString()};
        windowSystem.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(windowSystem);
    }
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Unknown options and missing values fail here, before anything is applied.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help wins over version when both are given. Either one returns true without applying any
    // option; a null ANSWER is simply left unset.
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        if (answer) {
            *answer = parser.isSet(helpOption) ? parser.helpText()
                                               : QCoreApplication::applicationName() + QLatin1Char(' ')
                                                     + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        }
        return true;
    }
    // Every check runs before the first setOverride, so a failing argument list changes nothing.
    if (parser.isSet(screen) && !parseScreenSize(parser.value(screen)).isValid())
        return fail(QStringLiteral("--screen wants WIDTHxHEIGHT, such as 375x667"));
    // The message names the option by its first name, so it reads as --api-base or --web-host.
    for (const QCommandLineOption *address : {&apiBase, &webHost}) {
        if (parser.isSet(*address) && !isWebAddress(parser.value(*address))) {
            return fail(
                QStringLiteral("--%1 wants an http or https address, such as http://127.0.0.1:8080/; got \"%2\"")
                    .arg(address->names().constFirst(), parser.value(*address)));
        }
    }
    // The settings path changes first; afterwards, value calls for keys without an override read
    // from that file.
    if (parser.isSet(settings))
        SettingsFile::instance().setPath(parser.value(settings));
    if (parser.isSet(apiBase))
        setOverride(QLatin1String(ApiBase), parser.value(apiBase));
    if (parser.isSet(webHost))
        setOverride(QLatin1String(WebHost), parser.value(webHost));
    if (parser.isSet(signKey))
        setOverride(QLatin1String(SignKey), parser.value(signKey));
    if (parser.isSet(screen))
        setOverride(QLatin1String(ScreenSize), parser.value(screen));
    if (parser.isSet(probeHost))
        setOverride(QLatin1String(ProbeHost), parser.value(probeHost));
    // verbose is assigned on every successful non-help run, so a later call without --verbose
    // turns it off again.
    QMutexLocker lock(&m_mutex);
    m_verbose = parser.isSet(verbose);
    return true;
}

bool Config::verbose() const
{
    QMutexLocker lock(&m_mutex);
    return m_verbose;
}
