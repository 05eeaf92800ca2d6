/*
 * Hashes and Base64-encodes bytes through Qt, and decodes Base64 with its own loop, which packs
 * each six-bit value into a 24-bit group and writes three bytes for every four characters.
 */
#include "foundation/util/dataadditions.h"

#include <QCryptographicHash>

QString md5Hash(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString base64Encoded(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

namespace {

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

QByteArray base64Decoded(const QByteArray &data)
{
    QByteArray result;
    result.reserve(data.size() * 3 / 4);
    quint32 group = 0;
    int pending = 0;
    for (char c : data) {
        if (c == '=')
            break;
        const int value = base64Value(c);
        if (value < 0)
            continue;
        // Only the low 24 bits are used, because the group is reset after every fourth character.
        group = (group << 6) | quint32(value);
        if (++pending == 4) {
            result.append(char((group >> 16) & 0xFF));
            result.append(char((group >> 8) & 0xFF));
            result.append(char(group & 0xFF));
            group = 0;
            pending = 0;
        }
    }
    // Only an "=" closes a short group; without one it is dropped.
    const bool closed = data.contains('=');
    if (closed && pending == 2) {
        // Two characters hold 12 bits, whose top 8 make one byte: "TQ==" gives T=19 and Q=16,
        // group 1232, and 1232 >> 4 = 77, the byte "M".
        result.append(char((group >> 4) & 0xFF));
    } else if (closed && pending == 3) {
        // Three characters hold 18 bits; shifting by 10 and by 2 takes the top two bytes and drops
        // the last 2 bits.
        result.append(char((group >> 10) & 0xFF));
        result.append(char((group >> 2) & 0xFF));
    }
    return result;
}
