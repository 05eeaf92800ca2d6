#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// What reading a property list gave: the value, or the reason there is none.
struct PropertyListResult
{
    QVariant value;
    QString error; // empty when the list was read

    bool ok() const { return error.isEmpty(); }
};

// Reads an XML property list: dict -> QVariantMap, array -> QVariantList, string -> QString,
// integer -> qlonglong, real -> double, true / false -> bool, date -> QDateTime (UTC),
// data -> QByteArray. Anything else, or malformed XML, is an error with the line it was found on.
PropertyListResult readPropertyList(const QByteArray &xml);
PropertyListResult readPropertyListFile(const QString &path);

// A property list shipped in the bundle, by name without its ".plist" extension.
PropertyListResult bundlePropertyList(const QString &name);
