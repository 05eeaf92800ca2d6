#pragma once

#include <QString>
#include <QVariantMap>

// Signs a parameter dictionary in place: the MD5 of every "key=value" pair present now, in
// case-sensitive key order, followed by "key=" and the signature key, stored under "sign_pwd".
// Returns the same dictionary.
QVariantMap &md5(QVariantMap &parameters);
// As above with an explicit signature key (the stub service and tests).
QVariantMap &md5(QVariantMap &parameters, const QString &signKey);

// The text the signature is computed over (without the key part); shared with the service side.
QString signatureBaseText(const QVariantMap &parameters);

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes.
QString md5(const QString &text);

// A parameter value's text description: text unchanged, numbers as their decimal text.
QString parameterText(const QVariant &value);
