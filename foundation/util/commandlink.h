#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// Command links: custom-scheme addresses with which the service's pages talk to the screen
// showing them ("objc://<argument>"). The service writes a value as UTF-8, then Base64, then
// turns "+" into "_" and "=" into "?" so that the argument survives as address text; fields of
// a multi-field value are joined by "--".

// The scheme of a table that the link contains first, in the table's order, and the argument:
// the text from the position equal to the scheme's length (for the links the service sends,
// the text after the scheme). index is -1 when no scheme of the table occurs in the text.
struct CommandLinkMatch
{
    int index = -1;
    QString argument;
};
CommandLinkMatch matchCommandLink(const QString &rawText, std::span<const QString> schemes);

// The text an argument carries; nothing when the Base64 gives no bytes or the bytes are not
// valid UTF-8. Characters outside the Base64 alphabet are skipped.
std::optional<QString> commandLinkText(const QString &argument);

// The argument the service writes for a text (the inverse of commandLinkText).
QString commandLinkArgument(const QString &text);

// The fields of a multi-field argument (every "--" splits, empty fields kept); empty when the
// argument carries no text.
QStringList commandLinkFields(const QString &argument);

// The text with its percent escapes read as UTF-8; empty when the bytes are not UTF-8.
QString percentDecoded(const QString &text);
