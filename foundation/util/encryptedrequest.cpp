/*
 * Builds a service request and, when asked, replaces its form text with a triple-DES cipher. The
 * cipher goes in the body for a POST or for any request that already has one; otherwise it becomes
 * the percent-encoded URL query.
 */
#include "foundation/util/encryptedrequest.h"

#include "foundation/util/ciphers.h"
#include "platform/config.h"

#include <QUrl>

BuiltRequest requestWithMethod(const QString &method, const QString &path, bool shouldEntry,
                               const QVariantMap &parameters)
{
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    BuiltRequest built = engine->requestWithMethod(method, path, parameters);
    if (!shouldEntry)
        return built;

    const QString key = Config::instance().value(QLatin1String(Config::RequestCipherKey));
    const QString formText = QString::fromLatin1(NetServiceEngine::queryStringFromParameters(parameters));
    const QByteArray cipher = TripleDES::encrypt(formText, key).toLatin1();
    // A non-null body marks a request whose form travels in the body, whatever its method.
    if (built.method == QLatin1String("POST") || !built.body.isNull()) {
        built.body = cipher;
    } else {
        QUrl url = built.request.url();
        url.setQuery(QString::fromLatin1(cipher.toPercentEncoding()), QUrl::StrictMode);
        built.request.setUrl(url);
    }
    return built;
}
