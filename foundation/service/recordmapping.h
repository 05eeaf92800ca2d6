#pragma once

#include "foundation/service/replyvalues.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <span>

// One text field of a record: the reply key it is filled from and where it lives.
template<typename Record>
struct RecordField
{
    const char *name;
    std::optional<QString> Record::*member;
};

// A field filled from a differently named reply key after the mapping, whether or not the
// reply carries that key (a missing key empties the field).
struct RecordRename
{
    const char *replyKey;
    const char *field;
};

// The model-record mapping every member record is built with. A record type derives from
// MappedRecord<itself> and lists its fields (and renames) in static fields() / renames().
//
// Every field is optional text. A reply object fills each field from the key of the same name;
// keys without a field are ignored; numbers become their shortest decimal text and true / false
// "1" / "0"; a null, an object or a list leaves the field empty. Anything but an object yields
// no record.
template<typename Record>
class MappedRecord
{
public:
    static std::optional<Record> fromReply(const QVariant &reply)
    {
        const std::optional<QVariantMap> object = replyObject(reply);
        if (!object)
            return std::nullopt;
        Record record;
        for (auto it = object->cbegin(); it != object->cend(); ++it)
            record.setValue(it.key(), it.value());
        for (const RecordRename &rename : Record::renames())
            record.setValue(QString::fromLatin1(rename.field), object->value(QString::fromLatin1(rename.replyKey)));
        return record;
    }

    // One record per element that yields one, in order; a value that is no list gives none. A
    // record type with a fromReply of its own (one that finishes the record after the mapping)
    // has it used here too.
    static QList<Record> listFromReply(const QVariant &reply)
    {
        QList<Record> records;
        if (reply.typeId() != QMetaType::QVariantList)
            return records;
        const QVariantList elements = reply.toList();
        for (const QVariant &element : elements) {
            if (std::optional<Record> record = Record::fromReply(element))
                records.append(std::move(*record));
        }
        return records;
    }

    // The field of that name; nothing for an unknown name.
    std::optional<QString> value(QStringView name) const
    {
        for (const RecordField<Record> &field : Record::fields()) {
            if (name == QLatin1String(field.name))
                return self().*field.member;
        }
        return std::nullopt;
    }

    // Sets the field of that name from a reply value; a name without a field is ignored.
    void setValue(QStringView name, const QVariant &value)
    {
        for (const RecordField<Record> &field : Record::fields()) {
            if (name == QLatin1String(field.name)) {
                self().*field.member = replyText(value);
                return;
            }
        }
    }

    static std::span<const RecordRename> renames() { return {}; }

    bool operator==(const MappedRecord &) const = default;

private:
    const Record &self() const { return static_cast<const Record &>(*this); }
    Record &self() { return static_cast<Record &>(*this); }
};
