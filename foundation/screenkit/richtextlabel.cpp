/*
 * Turns the phone's font markup into Qt rich text and draws a lone line that is too wide with a
 * trailing ellipsis. translateFontMarkup scans the markup character by character, turning each
 * font run into a span whose style spanStyle builds and escaping everything else. When painting,
 * shortenedLine lays the text out on one unwrapped line and, if it overflows, shortenLine
 * binary-searches grapheme cut points through cutLine. The result is cached in m_shortened until
 * text, font, width or word wrap change, and both paintEvent and displayedText read that cache.
 */
#include "foundation/screenkit/richtextlabel.h"

#include "foundation/util/fonts.h"
#include "foundation/util/stringadditions.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

namespace {

// A document laid out as the label lays out its rich text, on one line.
void setUpLine(QTextDocument &document, const QFont &font)
{
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
}

// The line's first `length` characters and "…" in the format of the character before it.
std::unique_ptr<QTextDocument> cutLine(const QTextDocument &whole, int length, const QFont &font)
{
    std::unique_ptr<QTextDocument> cut(whole.clone());
    setUpLine(*cut, font);
    QTextCursor cursor(cut.get());
    // Removing from the cut to the end leaves the cursor after the last kept character; a length
    // of 0 leaves only the ellipsis.
    cursor.setPosition(length);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString(QChar(0x2026)));
    return cut;
}

// The longest start of the line, cut between whole characters, that fits the width with its
// "…"; at least the "…" alone.
std::unique_ptr<QTextDocument> shortenLine(const QTextDocument &whole, qreal width, const QFont &font)
{
    const QString line = whole.firstBlock().text();
    QList<int> cuts;
    // Cut points are grapheme boundaries, so a surrogate pair or a letter with its combining marks
    // is never split. The line's end is not among them, since the whole line is known not to fit:
    // for "abcd" the cuts are 0, 1, 2, 3.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = 0; at >= 0 && at < line.size(); at = characters.toNextBoundary())
        cuts.append(int(at));
    qsizetype low = 0;
    qsizetype high = cuts.size() - 1;
    // best starts as the bare ellipsis and is only replaced by a cut that fits, so cuts[low] is
    // always the longest cut known to fit, or 0.
    std::unique_ptr<QTextDocument> best = cutLine(whole, 0, font);
    while (low < high) {
        // Rounding the middle up keeps the loop moving when high is low + 1; with cuts 0 to 3 it
        // tries "ab…" first, then "abc…" if that fitted or "a…" if not.
        const qsizetype middle = (low + high + 1) / 2;
        std::unique_ptr<QTextDocument> cut = cutLine(whole, cuts.at(middle), font);
        if (cut->idealWidth() <= width) {
            best = std::move(cut);
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return best;
}

// The CSS for one <font> tag's attributes; values that are not what they claim are left out.
QString spanStyle(const QString &attributes)
{
    // Values may be double-quoted, single-quoted or bare; only one of groups 2 to 4 captures, so
    // joining them gives the value. Names other than face, size and color are skipped.
    static const QRegularExpression attribute(QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    QStringList style;
    auto it = attribute.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        QString value = m.captured(2) + m.captured(3) + m.captured(4);
        value = value.trimmed();
        if (name == QLatin1String("face")) {
            // The face ends up between single quotes in the CSS, so only letters, digits, spaces,
            // underscores and hyphens pass.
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
            // A size that is not a number or lies outside (0, 1000) is dropped; "13.6" becomes
            // font-size:14px.
            if (ok && size > 0 && size < 1000)
                style << QStringLiteral("font-size:%1px").arg(qRound(size));
        } else if (name == QLatin1String("color")) {
            // "%x" drops leading zeros: "#ff" is 0x0000ff.
            static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{1,6})$"));
            // A one- to six-digit hex value is padded on the left. Otherwise a colour name QColor
            // accepts, without parentheses, is written back in QColor's #rrggbb form rather than
            // as given.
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
    // Rich text is forced so translated markup is never guessed to be plain text; the text can be
    // neither selected nor clicked.
    setTextFormat(Qt::RichText);
    setFont(systemFontOfSize(17));
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
}

struct RichTextLabel::Shortened
{
    // What the line was shortened for.
    QString text;
    QFont font;
    int width = -1;
    bool wordWrap = false;
    // Null where the label draws as QLabel does.
    std::unique_ptr<QTextDocument> line;
};

RichTextLabel::~RichTextLabel() = default;

const QTextDocument *RichTextLabel::shortenedLine() const
{
    // The width QLabel gives its text: the contents rectangle less the margin on each side, e.g.
    // 200 − 2×4 = 192.
    const int width = contentsRect().width() - 2 * margin();
    if (m_shortened && m_shortened->text == text() && m_shortened->font == font() && m_shortened->width == width
        && m_shortened->wordWrap == wordWrap())
        return m_shortened->line.get();
    // The entry is stored before the checks below, so a label that needs no shortening also hits
    // the cache next time and gets null at once.
    m_shortened = std::make_unique<Shortened>();
    m_shortened->text = text();
    m_shortened->font = font();
    m_shortened->width = width;
    m_shortened->wordWrap = wordWrap();
    if (wordWrap() || text().isEmpty())
        return nullptr;
    QTextDocument whole;
    setUpLine(whole, font());
    whole.setHtml(text());
    // Several paragraphs, a <br/> (a line separator inside the block) or a line that already fits
    // are all left to QLabel.
    if (whole.blockCount() != 1 || whole.firstBlock().text().contains(QChar::LineSeparator)
        || whole.idealWidth() <= width)
        return nullptr;
    m_shortened->line = shortenLine(whole, width, font());
    return m_shortened->line.get();
}

QString RichTextLabel::displayedText() const
{
    if (const QTextDocument *line = shortenedLine())
        return line->toPlainText();
    QTextDocument document;
    document.setHtml(text());
    return document.toPlainText();
}

void RichTextLabel::paintEvent(QPaintEvent *event)
{
    const QTextDocument *line = shortenedLine();
    if (!line) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame as QLabel draws it, then the shortened line where QLabel would put its text.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int m = margin();
    // The margin comes off each side as in shortenedLine, so the line is placed in the same width
    // it was cut for.
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    const QSize size(qCeil(line->idealWidth()), qCeil(line->size().height()));
    const QRect target = QStyle::alignedRect(layoutDirection(), alignment(), size, area);
    painter.translate(target.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    line->documentLayout()->draw(&painter, context);
}

void RichTextLabel::setMarkup(const QString &markup)
{
    // markup() returns the phone markup as given, while text() holds the translated rich text that
    // painting reads.
    m_markup = markup;
    setText(translateFontMarkup(markup));
}

QString RichTextLabel::fontRun(const QString &text, const QString &face, qreal size, QRgb color)
{
    // The face sits between single quotes, which toHtmlEscaped leaves alone: one in a face
    // would end the value and let the rest of the face add attributes of its own.
    QString quotedFace = face.toHtmlEscaped();
    quotedFace.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    // The colour is masked to 24 bits and padded to six digits: 0x00ff00 gives 00ff00, not ff00.
    // The escaped text can never open or close a run.
    return QStringLiteral("<font face='%1' size=%2 color='#%3'>%4</font>")
        .arg(quotedFace, QString::number(size),
             QString::number(color & 0xffffff, 16).rightJustified(6, QLatin1Char('0')), text.toHtmlEscaped());
}

QString RichTextLabel::translateFontMarkup(const QString &original)
{
    const QString markup = replacingUnpairedSurrogates(original);
    // Each pattern starts with \G and is matched with AnchorAtOffsetMatchOption, so it matches
    // only at the current position. An open tag needs whitespace or '>' right after "font":
    // "<fontx>" stays text.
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
    // Counts spans written and not yet closed; it decides whether a close tag is markup and how
    // many spans the end must close.
    int open = 0;
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup.at(i);
        if (c == QLatin1Char('<')) {
            QRegularExpressionMatch m = openFont.match(markup, i, QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                // The style sits in a double-quoted attribute, hence the escaping. "<font
                // size=13.6 color=ff>" becomes a span with style "font-size:14px; color:#0000ff".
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
            // A '<' that starts none of the three tags is text: "<b>" becomes &lt;b&gt;.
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
    // Runs still open at the end are closed here, so the spans are always balanced.
    while (open-- > 0)
        out += QStringLiteral("</span>");
    return out;
}
