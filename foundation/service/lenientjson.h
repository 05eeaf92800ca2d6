#pragma once

// By hand: no JSON library takes comments, odd spaces, bad UTF-8, lone surrogates, text after it.

#include <QByteArray>
#include <QString>
#include <QVariant>

// The service's JSON, read leniently: // and /* */ comments are skipped; vertical tab, form
// feed, next line, line and paragraph separators count as white space; invalid Unicode
// (including lone surrogate escapes) becomes U+FFFD; text after the first complete value is
// ignored. Objects become QVariantMap, arrays QVariantList, strings QString, integers qlonglong,
// other numbers double, null a null QVariant of type nullptr_t.
struct JsonDecodeResult
{
    QVariant value;
    QString error; // empty on success
    qsizetype errorOffset = -1;

    bool ok() const { return error.isEmpty(); }
};

JsonDecodeResult decodeLenientJson(QStringView text);
JsonDecodeResult decodeLenientJson(const QByteArray &utf8);

// Nesting deeper than this is refused (a hostile body must not exhaust the stack).
constexpr int kMaxJsonDepth = 512;
