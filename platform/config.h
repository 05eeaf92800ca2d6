#pragma once

#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>

// The application's configuration: every key has the application's own value as its default,
// the settings file may replace it and a command-line option replaces both for the run
// (overrides are never written back).
class Config final
{
public:
    static Config &instance();

    // The keys, each with its default in config.cpp.
    static constexpr const char *ApiBase = "api/base";
    static constexpr const char *WebHost = "web/host";
    static constexpr const char *SignKey = "sign/key";
    static constexpr const char *RequestCipherKey = "cipher/requestKey";
    static constexpr const char *RequestCipherIv = "cipher/requestIv";
    static constexpr const char *NetworkTimeout = "network/timeout";
    static constexpr const char *DeviceMachine = "device/machine";
    static constexpr const char *ProbeHost = "probe/host";
    static constexpr const char *ScreenSize = "screen/size";
    // The outside services' ids and keys.
    static constexpr const char *AnalyticsAppKey = "analytics/appKey";
    static constexpr const char *ShareAppKey = "share/appKey";
    static constexpr const char *QQAppId = "qq/appId";
    static constexpr const char *QQAppKey = "qq/appKey";
    static constexpr const char *WeChatAppId = "wechat/appId";
    static constexpr const char *WeChatShareAppId = "wechat/shareAppId";
    static constexpr const char *WeChatAppSecret = "wechat/appSecret";
    // The keychain service under which the stored password lives.
    static constexpr const char *KeychainService = "keychain/service";
    static constexpr const char *WebLoadTimeout = "web/loadTimeout";
    static constexpr const char *QQGroupChatHost = "qq/groupChatHost";
    static constexpr const char *UploadBase = "upload/base";
    // The photo albums: their folder (empty: the desktop's Pictures folder), the access state
    // and the answer an access request gets.
    static constexpr const char *PhotoLibraryFolder = "photos/folder";
    static constexpr const char *PhotoLibraryAccess = "photos/access";
    static constexpr const char *PhotoLibraryAccessAnswer = "photos/accessAnswer";
    // The sibling site that serves the registration agreement.
    static constexpr const char *AgreementHost = "web/agreementHost";
    static constexpr const char *TaobaoItemHost = "taobao/itemHost";
    static constexpr const char *TaobaoSearchHost = "taobao/searchHost";
    static constexpr const char *HandledSchemes = "launcher/handledSchemes";
    // The member's invitation code: id × multiplier + offset (32-bit).
    static constexpr const char *InviteCodeMultiplier = "invite/codeMultiplier";
    static constexpr const char *InviteCodeOffset = "invite/codeOffset";

    // A text setting. The INI reader turns a value with unquoted commas into a list; such a
    // value reads as its items joined by commas, so "a,b" means the same quoted or not.
    QString value(const QString &key) const;
    // A setting that lists names ("taobao,mqq,weixin", quoted or not): the items trimmed, blank
    // ones dropped.
    QStringList valueList(const QString &key) const;
    QString defaultValue(const QString &key) const;
    bool isSecret(const QString &key) const;
    QStringList keys() const;

    void setOverride(const QString &key, const QString &value);
    void clearOverride(const QString &key);
    void clearOverrides();

    // Reads the command-line options (--api-base, --web-host, --sign-key, --screen WxH,
    // --settings FILE, --probe-host HOST[:PORT]) into overrides, and --verbose. False with a
    // message on a malformed option (an address that is not http or https among them). With
    // --help or --version nothing is applied and ANSWER receives the text to print. Qt's window
    // system options (-platform NAME, -style NAME ...) are passed over, left to QApplication.
    bool applyArguments(const QStringList &arguments, QString *error = nullptr, QString *answer = nullptr);
    // Whether the last arguments asked for the application's debug output on the terminal.
    bool verbose() const;

    QString apiBase() const { return value(QLatin1String(ApiBase)); }
    QString webHost() const { return value(QLatin1String(WebHost)); }
    QString signKey() const { return value(QLatin1String(SignKey)); }
    int networkTimeoutMs() const;
    int webLoadTimeoutMs() const;
    QString deviceMachine() const { return value(QLatin1String(DeviceMachine)); }
    QSize screenSize() const;

    static QSize parseScreenSize(const QString &text);

private:
    Config() = default;
    // A setting in seconds as milliseconds; 15 s when it is missing or not positive.
    int timeoutMs(const char *key) const;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_overrides;
    bool m_verbose = false;
};
