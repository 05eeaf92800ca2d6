#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <optional>

// Block ciphers in CBC mode with PKCS#7 padding, over OpenSSL. nullopt when the cipher fails
// (a wrong key length, a wrong key or corrupted data found at the padding check).
std::optional<QByteArray> tripleDesCbcEncrypt(const QByteArray &plain, const QByteArray &key24, const QByteArray &iv8);
std::optional<QByteArray> tripleDesCbcDecrypt(const QByteArray &cipher, const QByteArray &key24, const QByteArray &iv8);
std::optional<QByteArray> aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key32, const QByteArray &iv16);
std::optional<QByteArray> aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key32, const QByteArray &iv16);

// The text cipher: two-key triple DES whose 24-byte key is bytes 0-15 then 0-7 of the SHA-1
// of the key text, under the fixed initialisation vector of the settings.
// encrypt gives the cipher bytes as Base64 text ("" when the cipher fails); decrypt takes that
// text and gives the plain text, or a null QString for text that is not Base64, does not
// decipher under the key, or does not decipher to UTF-8.
class TripleDES final
{
public:
    static QString encrypt(const QString &plainText, const QString &withKey);
    static QString decrypt(const QString &cipherText, const QString &withKey);

    static QByteArray keyFromText(const QString &keyText);
    static QByteArray initializationVector();
};

// AES-256 in CBC mode with PKCS#7 padding and an all-zero initialisation vector. The key text,
// written in the given encoding, is extended with zero bytes to 32; a longer key is refused
// (nullopt) rather than cut or replaced.
class AES256 final
{
public:
    static std::optional<QByteArray> AES256EncryptWithKey(const QString &key, const QString &strText,
                                                          QStringConverter::Encoding encoding);
    static std::optional<QByteArray> AES256DecryptWithKey(const QString &key, const QByteArray &strText,
                                                          QStringConverter::Encoding encoding);
    // Deciphers the text's UTF-8 bytes.
    static std::optional<QByteArray> AES256DecryptWithKey(const QString &key, const QString &strText,
                                                          QStringConverter::Encoding encoding);

    static std::optional<QByteArray> keyFromText(const QString &key, QStringConverter::Encoding encoding);
};
