/*
 * Parses XML property lists into QVariant trees with a recursive reader over QXmlStreamReader.
 * read checks for a <plist> root, reads at most one value, and then drains the rest of the
 * document so that later malformed XML is still reported. readValue dispatches on the element
 * name; dict and array recurse back into it with the depth raised by one. The first failure
 * message is kept; once one is set, read drops any partly built value and prefixes the line the
 * reader had reached. The file and bundle functions only add the opening of a file.
 */
#include "foundation/util/propertylist.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {

// Bundle lists are ours, but the reader also serves files that may come from elsewhere; a
// bound on nesting keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Each instance reads its stream once; read consumes it.
class Reader
{
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    PropertyListResult read()
    {
        PropertyListResult result;
        if (!m_xml.readNextStartElement()) {
            fail(QStringLiteral("no root element"));
        } else if (m_xml.name() != QLatin1String("plist")) {
            fail(QStringLiteral("root element is <%1>, not <plist>").arg(m_xml.name()));
        } else if (m_xml.readNextStartElement()) {
            // Once the one value is read, a further start element inside <plist> is an error.
            if (readValue(result.value, 0) && m_xml.readNextStartElement())
                fail(QStringLiteral("more than one value in <plist>"));
        }
        // Whatever follows the root must still be well-formed.
        while (m_error.isEmpty() && !m_xml.atEnd())
            m_xml.readNext();
        // Errors met while draining are caught here, unless an earlier message already stands.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error = m_xml.errorString();
        if (!m_error.isEmpty()) {
            result.value = QVariant();
            // The line is where the reader stopped, which for a bad value is that value's end
            // element.
            result.error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_error);
        }
        return result;
    }

private:
    // Only the first message is kept, because outer callers fail again as the error unwinds. It
    // answers false so callers can write "return fail(...)".
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    // readElementText fails on a child element, as in <string><b/></string>. On success the reader
    // is left on the end element.
    bool text(QString &out)
    {
        out = m_xml.readElementText();
        return !m_xml.hasError() || fail(m_xml.errorString());
    }

    // Called on a value's start element; leaves the reader on its end element.
    bool readValue(QVariant &out, int depth)
    {
        // The top value has depth 0, so up to 65 nested levels (0 through 64) are read and the
        // next one fails.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        const QString element = m_xml.name().toString();
        if (element == QLatin1String("dict"))
            return readDict(out, depth);
        if (element == QLatin1String("array"))
            return readArray(out, depth);

        QString content;
        if (!text(content))
            return false;
        if (element == QLatin1String("string")) {
            out = content;
        } else if (element == QLatin1String("integer")) {
            bool ok = false;
            // Surrounding blanks are allowed and the base is 10: " 42 " reads as 42, while "0x2A"
            // and "4.5" fail.
            const qlonglong number = content.trimmed().toLongLong(&ok);
            if (!ok)
                return fail(QStringLiteral("not an integer: \"%1\"").arg(content));
            out = number;
        } else if (element == QLatin1String("real")) {
            bool ok = false;
            const double number = content.trimmed().toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("not a real number: \"%1\"").arg(content));
            out = number;
        } else if (element == QLatin1String("true") || element == QLatin1String("false")) {
            // Any text inside <true> or <false> is read and then ignored.
            out = element == QLatin1String("true");
        } else if (element == QLatin1String("date")) {
            // Qt::ISODate reads a text without an offset as local time before the value is
            // converted to UTC.
            QDateTime date = QDateTime::fromString(content.trimmed(), Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("not a date: \"%1\"").arg(content));
            out = date.toUTC();
        } else if (element == QLatin1String("data")) {
            // simplified() collapses every run of whitespace to a single space and remove() drops
            // those spaces, so line-wrapped Base64 decodes.
            const auto decoded = QByteArray::fromBase64Encoding(
                content.simplified().remove(QLatin1Char(' ')).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("malformed Base64 in <data>"));
            out = *decoded;
        } else {
            return fail(QStringLiteral("unknown element <%1>").arg(element));
        }
        return true;
    }

    bool readDict(QVariant &out, int depth)
    {
        QVariantMap map;
        // Each pass needs a <key> and then exactly one value. The loop ends at </dict>, or on an
        // XML error, which is checked below. A repeated key keeps its last value, and the map's
        // sorted order replaces the file's order.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("<%1> where a <key> belongs").arg(m_xml.name()));
            QString key;
            if (!text(key))
                return false;
            if (!m_xml.readNextStartElement())
                return fail(QStringLiteral("key \"%1\" has no value").arg(key));
            QVariant value;
            if (!readValue(value, depth + 1))
                return false;
            map.insert(key, value);
        }
        // readNextStartElement answers false both at the end element and on a parse error; this
        // tells the two apart.
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        out = map;
        return true;
    }

    bool readArray(QVariant &out, int depth)
    {
        QVariantList list;
        while (m_xml.readNextStartElement()) {
            QVariant value;
            if (!readValue(value, depth + 1))
                return false;
            list.append(value);
        }
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        out = list;
        return true;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

PropertyListResult readPropertyList(const QByteArray &xml)
{
    return Reader(xml).read();
}

PropertyListResult readPropertyListFile(const QString &path)
{
    QFile file(path);
    // The open error is not prefixed with a line number, since no XML was read.
    if (!file.open(QIODevice::ReadOnly)) {
        PropertyListResult result;
        result.error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    return readPropertyList(file.readAll());
}

PropertyListResult bundlePropertyList(const QString &name)
{
    // Bundle lists come from the Qt resource path ":/bundle/<name>.plist".
    return readPropertyListFile(QStringLiteral(":/bundle/") + name + QStringLiteral(".plist"));
}
