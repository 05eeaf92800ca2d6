#pragma once

#include <QByteArray>
#include <QString>

// Byte-data operations.

// Lower-case hexadecimal MD5 of the bytes (32 digits).
QString md5Hash(const QByteArray &data);

// Standard Base64 (RFC 4648 alphabet, "=" padding) on one line; "" for no bytes.
QString base64Encoded(const QByteArray &data);

// Reads the bytes as Base64 leniently: characters outside the alphabet are skipped, the first
// "=" ends the text (a pending group of two characters gives one byte, of three two bytes),
// and a last incomplete group without "=" is dropped.
QByteArray base64Decoded(const QByteArray &data);
