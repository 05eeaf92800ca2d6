/*
 * Wraps OpenSSL's EVP interface in one routine, runCipher, which checks key and vector lengths,
 * runs init, update and final in that order, and returns the output trimmed to what was written,
 * or nullopt at the first failing step. The four CBC functions only pick triple DES or AES-256 and
 * a direction. TripleDES derives its key from a SHA-1 of the key text, reads its vector from the
 * settings and trades Base64 text; AES256 pads an encoded key text to 32 bytes, uses a zero vector
 * and trades raw bytes.
 */
#include "foundation/util/ciphers.h"

#include "foundation/util/logging.h"
#include "platform/config.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>

#include <memory>

namespace {

// The text in the encoding, or nullopt when the encoding cannot write it (Qt's Latin-1 encoder
// writes "?" without reporting it, so the round trip decides).
std::optional<QByteArray> encodedText(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<QByteArray> runCipher(const EVP_CIPHER *cipher, bool encrypt, const QByteArray &input,
                                    const QByteArray &key, const QByteArray &iv)
{
    // The lengths come from the cipher itself, 24 and 8 bytes for EVP_des_ede3_cbc and 32 and 16
    // for EVP_aes_256_cbc, so a wrong size fails here rather than inside OpenSSL.
    if (key.size() != EVP_CIPHER_key_length(cipher) || iv.size() != EVP_CIPHER_iv_length(cipher))
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds at most one block when encrypting and deciphering never grows the data, so
    // input size plus one block holds the output; for example 20 plain bytes under 8-byte blocks
    // give 24.
    QByteArray output(input.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         static_cast<int>(input.size()))
        != 1)
        return std::nullopt;
    int last = 0;
    // The final step writes the padded last block when encrypting, and checks and strips the
    // padding when deciphering, which is where a wrong key or damaged data usually shows up as
    // failure.
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    output.truncate(written + last);
    return output;
}

} // namespace

std::optional<QByteArray> tripleDesCbcEncrypt(const QByteArray &plain, const QByteArray &key24, const QByteArray &iv8)
{
    return runCipher(EVP_des_ede3_cbc(), true, plain, key24, iv8);
}

std::optional<QByteArray> tripleDesCbcDecrypt(const QByteArray &cipher, const QByteArray &key24, const QByteArray &iv8)
{
    return runCipher(EVP_des_ede3_cbc(), false, cipher, key24, iv8);
}

std::optional<QByteArray> aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key32, const QByteArray &iv16)
{
    return runCipher(EVP_aes_256_cbc(), true, plain, key32, iv16);
}

std::optional<QByteArray> aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key32, const QByteArray &iv16)
{
    return runCipher(EVP_aes_256_cbc(), false, cipher, key32, iv16);
}

QByteArray TripleDES::keyFromText(const QString &keyText)
{
    const QByteArray digest = QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha1);
    // The result is 24 bytes whatever the key text's length, so runCipher never refuses this key
    // for its size.
    return digest.left(16) + digest.left(8);
}

QByteArray TripleDES::initializationVector()
{
    // The settings text becomes bytes as Latin-1; if it is not 8 bytes long, runCipher refuses
    // every call and encrypt logs its warning.
    return Config::instance().value(QLatin1String(Config::RequestCipherIv)).toLatin1();
}

QString TripleDES::encrypt(const QString &plainText, const QString &withKey)
{
    const std::optional<QByteArray> cipher =
        tripleDesCbcEncrypt(plainText.toUtf8(), keyFromText(withKey), initializationVector());
    if (!cipher) {
        qCWarning(lcCipher) << "triple DES refused the text (is the initialisation vector 8 bytes?)";
        return QStringLiteral("");
    }
    return QString::fromLatin1(cipher->toBase64());
}

QString TripleDES::decrypt(const QString &cipherText, const QString &withKey)
{
    const auto decoded = QByteArray::fromBase64Encoding(cipherText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty input is refused as well, so the cipher is never handed zero bytes; both cases
    // return a null QString.
    if (!decoded || cipherText.isEmpty())
        return {};
    const std::optional<QByteArray> plain = tripleDesCbcDecrypt(*decoded, keyFromText(withKey), initializationVector());
    if (!plain)
        return {};
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(*plain);
    if (utf8.hasError())
        return {};
    // Deciphering to no bytes yields a null string, which callers would take for failure; the
    // empty non-null text keeps the two apart.
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

std::optional<QByteArray> AES256::keyFromText(const QString &key, QStringConverter::Encoding encoding)
{
    std::optional<QByteArray> bytes = encodedText(key, encoding);
    if (!bytes || bytes->size() > 32)
        return std::nullopt;
    // Example: the five-byte key "abcde" gains 27 zero bytes; a 32-byte key gains none.
    bytes->append(QByteArray(32 - bytes->size(), '\0'));
    return bytes;
}

std::optional<QByteArray> AES256::AES256EncryptWithKey(const QString &key, const QString &strText,
                                                       QStringConverter::Encoding encoding)
{
    const std::optional<QByteArray> keyBytes = keyFromText(key, encoding);
    if (!keyBytes)
        return std::nullopt;
    const std::optional<QByteArray> plain = encodedText(strText, encoding);
    if (!plain)
        return std::nullopt;
    // The plain text is written in the same encoding as the key, so a text the encoding cannot
    // write fails before any cipher work.
    return aes256CbcEncrypt(*plain, *keyBytes, QByteArray(16, '\0'));
}

std::optional<QByteArray> AES256::AES256DecryptWithKey(const QString &key, const QByteArray &strText,
                                                       QStringConverter::Encoding encoding)
{
    const std::optional<QByteArray> keyBytes = keyFromText(key, encoding);
    if (!keyBytes)
        return std::nullopt;
    // The key is padded exactly as in encryption, so the same key text and encoding are needed in
    // both directions; the cipher bytes are taken as given.
    return aes256CbcDecrypt(strText, *keyBytes, QByteArray(16, '\0'));
}

std::optional<QByteArray> AES256::AES256DecryptWithKey(const QString &key, const QString &strText,
                                                       QStringConverter::Encoding encoding)
{
    return AES256DecryptWithKey(key, strText.toUtf8(), encoding);
}
