#include "foundation/screenkit/richtextlabel.h"

#include "foundation/util/fonts.h"
#include "foundation/util/stringadditions.h"

#include <QFontDatabase>
#include <QRegularExpression>

namespace {

// The CSS for one <font> tag's attributes; values that are not what they claim are left out.
QString spanStyle(const QString &attributes)
{
    static const QRegularExpression attribute(QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    QStringList style;
    auto it = attribute.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        QString value = m.captured(2) + m.captured(3) + m.captured(4);
        value = value.trimmed();
        if (name == QLatin1String("face")) {
            static const QRegularExpression safeFace(QStringLiteral("^[A-Za-z0-9 _-]+$"));
            if (!safeFace.match(value).hasMatch())
                continue;
            // A face the desktop lacks falls back to the system family, keeping its weight.
            const QString family = QFontDatabase::hasFamily(value) ? value : systemFontOfSize(12).family();
            style << QStringLiteral("font-family:'%1'").arg(family);
            if (value.contains(QLatin1String("Light"), Qt::CaseInsensitive))
                style << QStringLiteral("font-weight:300");
            else if (value.contains(QLatin1String("Bold"), Qt::CaseInsensitive))
                style << QStringLiteral("font-weight:700");
        } else if (name == QLatin1String("size")) {
            bool ok = false;
            const double size = value.toDouble(&ok);
            if (ok && size > 0 && size < 1000)
                style << QStringLiteral("font-size:%1px").arg(qRound(size));
        } else if (name == QLatin1String("color")) {
            // "%x" drops leading zeros: "#ff" is 0x0000ff.
            static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{1,6})$"));
            const QRegularExpressionMatch h = hex.match(value);
            if (h.hasMatch())
                style << QStringLiteral("color:#%1").arg(h.captured(1).rightJustified(6, QLatin1Char('0')).toLower());
            else if (QColor::isValidColorName(value) && !value.contains(QLatin1Char('(')))
                style << QStringLiteral("color:%1").arg(QColor(value).name());
        }
    }
    return style.join(QStringLiteral("; "));
}

} // namespace

RichTextLabel::RichTextLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setFont(systemFontOfSize(17));
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
}

void RichTextLabel::setMarkup(const QString &markup)
{
    m_markup = markup;
    setText(translateFontMarkup(markup));
}

QString RichTextLabel::fontRun(const QString &text, const QString &face, qreal size, QRgb color)
{
    // The face sits between single quotes, which toHtmlEscaped leaves alone: one in a face
    // would end the value and let the rest of the face add attributes of its own.
    QString quotedFace = face.toHtmlEscaped();
    quotedFace.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return QStringLiteral("<font face='%1' size=%2 color='#%3'>%4</font>")
        .arg(quotedFace, QString::number(size),
             QString::number(color & 0xffffff, 16).rightJustified(6, QLatin1Char('0')), text.toHtmlEscaped());
}

QString RichTextLabel::translateFontMarkup(const QString &original)
{
    const QString markup = replacingUnpairedSurrogates(original);
    static const QRegularExpression openFont(QStringLiteral(R"re(\G<font(\s[^<>]*)?>)re"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression closeFont(QStringLiteral(R"re(\G</font\s*>)re"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral(R"re(\G<br\s*/?>)re"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entity(
        QStringLiteral(R"re(\G&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)re"));

    QString out;
    out.reserve(markup.size() + 64);
    int open = 0;
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup.at(i);
        if (c == QLatin1Char('<')) {
            QRegularExpressionMatch m = openFont.match(markup, i, QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += QStringLiteral("<span style=\"%1\">").arg(spanStyle(m.captured(1)).toHtmlEscaped());
                ++open;
                i += m.capturedLength();
                continue;
            }
            m = closeFont.match(markup, i, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                // A close without its open is text, not markup.
                if (open > 0) {
                    out += QStringLiteral("</span>");
                    --open;
                } else {
                    out += m.captured(0).toHtmlEscaped();
                }
                i += m.capturedLength();
                continue;
            }
            m = lineBreak.match(markup, i, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += QStringLiteral("<br/>");
                i += m.capturedLength();
                continue;
            }
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('&')) {
            const QRegularExpressionMatch m =
                entity.match(markup, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += m.captured(0);
                i += m.capturedLength();
                continue;
            }
            out += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("<br/>");
        } else {
            out += c;
        }
        ++i;
    }
    while (open-- > 0)
        out += QStringLiteral("</span>");
    return out;
}
