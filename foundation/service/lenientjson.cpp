#include "foundation/service/lenientjson.h"

#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {

class Parser
{
public:
    // The view does not own the text; both decodeLenientJson overloads keep it alive for the
    // single run call.
    explicit Parser(QStringView text) : m_text(text) {}

    JsonDecodeResult run()
    {
        JsonDecodeResult result;
        skipSpace();
        if (m_failed)
            return fail(result);
        if (m_pos >= m_text.size()) {
            m_error = QStringLiteral("no JSON value");
            return fail(result);
        }
        result.value = parseValue(0);
        if (m_failed)
            return fail(result);
        // "1 2" gives 1, and "{} x" gives an empty map.
        return result; // whatever follows the first value is ignored
    }

private:
    JsonDecodeResult fail(JsonDecodeResult &result)
    {
        result.value = QVariant();
        result.error = m_error;
        // errorOffset is where the cursor stopped: in "[1 2" the number ends at 2, space is
        // skipped, and "',' or ']' expected" is reported at offset 3.
        result.errorOffset = m_pos;
        return result;
    }

    void setError(const QString &message)
    {
        // Only the first message is kept, so the outer steps that fail while unwinding cannot
        // overwrite it.
        if (!m_failed) {
            m_failed = true;
            m_error = message;
        }
    }

    static bool isSpace(char16_t c)
    {
        switch (c) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        // NEL and the line and paragraph separators count as space here, beyond the four
        // characters strict JSON allows.
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (isSpace(c)) {
                ++m_pos;
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'/') {
                m_pos += 2;
                while (m_pos < m_text.size() && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
                    ++m_pos;
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'*') {
                const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
                if (end < 0) {
                    setError(QStringLiteral("unterminated comment"));
                    // Jumping to the end makes the reported offset the end of the text, not the
                    // comment's start.
                    m_pos = m_text.size();
                    return;
                }
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    QVariant parseValue(int depth)
    {
        // The depth is checked before any character is read, so even a scalar one level too deep
        // fails.
        if (depth > kMaxJsonDepth) {
            setError(QStringLiteral("nesting too deep"));
            return {};
        }
        if (m_pos >= m_text.size()) {
            setError(QStringLiteral("unexpected end of text"));
            return {};
        }
        const QChar c = m_text[m_pos];
        switch (c.unicode()) {
        case u'{':
            return parseObject(depth);
        case u'[':
            return parseArray(depth);
        case u'"':
            return parseString();
        case u't':
            return parseLiteral(u"true", QVariant(true));
        case u'f':
            return parseLiteral(u"false", QVariant(false));
        case u'n':
            return parseLiteral(u"null", QVariant::fromValue(nullptr));
        default:
            // A leading '+' or '.' falls through to "unexpected character".
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                return parseNumber();
            setError(QStringLiteral("unexpected character"));
            return {};
        }
    }

    QVariant parseLiteral(QStringView word, const QVariant &value)
    {
        // Only a prefix is compared: "tru" at the end fails, while "trueX" yields true and leaves
        // X for whoever reads next.
        if (m_text.mid(m_pos, word.size()) != word) {
            setError(QStringLiteral("invalid literal"));
            return {};
        }
        m_pos += word.size();
        return value;
    }

    QVariant parseObject(int depth)
    {
        ++m_pos; // {
        QVariantMap map;
        skipSpace();
        // Only a '}' straight after '{' makes an empty object; "{\"a\":1,}" fails because a key
        // must follow each comma.
        if (m_pos < m_text.size() && m_text[m_pos] == u'}') {
            ++m_pos;
            return map;
        }
        while (!m_failed) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != u'"') {
                setError(QStringLiteral("object key expected"));
                break;
            }
            const QString key = parseString();
            skipSpace();
            // This check covers both a failed key string and an unclosed comment after it.
            if (m_failed)
                break;
            if (m_pos >= m_text.size() || m_text[m_pos] != u':') {
                setError(QStringLiteral("':' expected"));
                break;
            }
            ++m_pos;
            skipSpace();
            QVariant value = parseValue(depth + 1);
            if (m_failed)
                break;
            // A duplicate key keeps its last value, and QVariantMap returns keys sorted, not in
            // source order.
            map.insert(key, value);
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == u',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == u'}') {
                ++m_pos;
                return map;
            }
            setError(QStringLiteral("',' or '}' expected"));
        }
        return {};
    }

    QVariant parseArray(int depth)
    {
        ++m_pos; // [
        QVariantList list;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == u']') {
            ++m_pos;
            return list;
        }
        // A trailing comma, as in "[1,]", fails with "unexpected character" at the ']'.
        while (!m_failed) {
            skipSpace();
            QVariant value = parseValue(depth + 1);
            if (m_failed)
                break;
            list.append(value);
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == u',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == u']') {
                ++m_pos;
                return list;
            }
            setError(QStringLiteral("',' or ']' expected"));
        }
        return {};
    }

    int hex4()
    {
        // When fewer than four characters remain, it returns -1 and leaves the cursor unmoved.
        if (m_pos + 4 > m_text.size())
            return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = m_text[m_pos + i].unicode();
            // "00e9" accumulates 0, 0, 14, 9 into 0x00E9, which is 233.
            value <<= 4;
            if (c >= u'0' && c <= u'9')
                value |= c - u'0';
            else if (c >= u'a' && c <= u'f')
                value |= c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                value |= c - u'A' + 10;
            else
                return -1;
        }
        m_pos += 4;
        return value;
    }

    QString parseString()
    {
        ++m_pos; // opening quote
        QString out;
        while (true) {
            if (m_pos >= m_text.size()) {
                setError(QStringLiteral("unterminated string"));
                return {};
            }
            const char16_t c = m_text[m_pos].unicode();
            if (c == u'"') {
                ++m_pos;
                return out;
            }
            // Raw control characters, such as a literal newline, are copied into the string as
            // they are.
            if (c != u'\\') {
                // A lone surrogate in the text itself is invalid Unicode: replace it.
                if (QChar::isHighSurrogate(c) && m_pos + 1 < m_text.size()
                    && QChar::isLowSurrogate(m_text[m_pos + 1].unicode())) {
                    out += m_text[m_pos];
                    out += m_text[m_pos + 1];
                    m_pos += 2;
                    continue;
                }
                out += QChar::isSurrogate(c) ? QChar(QChar::ReplacementCharacter) : QChar(c);
                ++m_pos;
                continue;
            }
            ++m_pos; // backslash
            if (m_pos >= m_text.size()) {
                setError(QStringLiteral("unterminated escape"));
                return {};
            }
            const char16_t e = m_text[m_pos++].unicode();
            switch (e) {
            case u'"':
                out += u'"';
                break;
            case u'\\':
                out += u'\\';
                break;
            case u'/':
                out += u'/';
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                const int unit = hex4();
                if (unit < 0) {
                    setError(QStringLiteral("invalid \\u escape"));
                    return {};
                }
                if (QChar::isHighSurrogate(unit) && m_pos + 1 < m_text.size() && m_text[m_pos] == u'\\'
                    && m_text[m_pos + 1] == u'u') {
                    const qsizetype save = m_pos;
                    m_pos += 2;
                    const int low = hex4();
                    if (low >= 0 && QChar::isLowSurrogate(low)) {
                        out += QChar(unit);
                        out += QChar(low);
                        break;
                    }
                    m_pos = save; // not a pair: the high one alone is replaced below
                }
                // A lone low surrogate is replaced the same way.
                out += QChar::isSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
                break;
            }
            default:
                // Escapes such as \x or \' are rejected.
                setError(QStringLiteral("invalid escape"));
                return {};
            }
        }
    }

    QVariant parseNumber()
    {
        const qsizetype start = m_pos;
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9')
                ++m_pos;
            return m_pos > from;
        };
        bool integral = true;
        // Leading zeros pass the digit scan, so "007" parses as 7.
        if (m_text[m_pos] == u'-')
            ++m_pos;
        if (!digits()) {
            setError(QStringLiteral("invalid number"));
            return {};
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            integral = false;
            ++m_pos;
            if (!digits()) {
                setError(QStringLiteral("invalid number"));
                return {};
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            integral = false;
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-'))
                ++m_pos;
            if (!digits()) {
                setError(QStringLiteral("invalid number"));
                return {};
            }
        }
        const QStringView number = m_text.mid(start, m_pos - start);
        // A value that fits qlonglong stays an integer; "9223372036854775808" overflows it and
        // falls through to a double. "-0" becomes integer 0.
        if (integral) {
            bool ok = false;
            const qlonglong value = number.toLongLong(&ok);
            if (ok)
                return value;
        }
        bool ok = false;
        const double value = number.toDouble(&ok);
        // A conversion that failed but still produced infinity, as an out-of-range exponent like
        // 1e400 does, is kept as infinity instead of being reported.
        if (!ok && !std::isinf(value)) {
            setError(QStringLiteral("invalid number"));
            return {};
        }
        return value;
    }

    QStringView m_text;
    // The cursor counts UTF-16 units and becomes the error offset.
    qsizetype m_pos = 0;
    bool m_failed = false;
    QString m_error;
};

} // namespace

JsonDecodeResult decodeLenientJson(QStringView text)
{
    return Parser(text).run();
}

// Offsets in the result count UTF-16 units of the decoded text, not bytes of the input.
JsonDecodeResult decodeLenientJson(const QByteArray &utf8)
{
    // Invalid UTF-8 becomes U+FFFD here, before parsing.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    return decodeLenientJson(QStringView(text));
}
