/*
 * Implements Label's shortening. paintEvent asks displayedText, which returns the cached Shown
 * entry when the text, format, font, text rectangle, wrapping and mode all match, and otherwise
 * recomputes through shortenedText. shortenedText returns the whole text under Clipping, uses
 * wrappedLinesThatFit for wrapped plain text, and elides a single plain line by the line break
 * mode; anything else comes back unchanged. Text that comes back unchanged is painted by QLabel;
 * otherwise the frame is drawn and the shortened text goes into textRect. addPlainLabel and
 * rightAlignedLineFrame are free helpers for building plain labels and right-aligned line frames.
 */
#include "foundation/screenkit/label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

Label::Label(QWidget *parent) : QLabel(parent) {}

Label::Label(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void Label::setLineBreakMode(LineBreakMode mode)
{
    if (m_lineBreakMode == mode)
        return;
    m_lineBreakMode = mode;
    update();
}

bool Label::isPlainText() const
{
    // Pixmaps, movies and pictures are left to QLabel, and an empty text has nothing to shorten.
    if (!pixmap().isNull() || movie() || !picture().isNull())
        return false;
    const QString whole = text();
    if (whole.isEmpty())
        return false;
    switch (textFormat()) {
    case Qt::PlainText:
        return true;
    case Qt::AutoText:
        // AutoText counts as plain only when Qt would not take it for markup.
        return !Qt::mightBeRichText(whole);
    default:
        return false;
    }
}

bool Label::isSingleTextLine() const
{
    const QString whole = text();
    return !wordWrap() && isPlainText() && !whole.contains(QLatin1Char('\n')) && !whole.contains(QChar::LineSeparator);
}

QString Label::wrappedLinesThatFit() const
{
    const QString whole = text();
    const QRect rect = textRect();
    const QFontMetricsF metrics(font());
    const auto unbroken = [](QString line) {
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
        return line.trimmed();
    };
    // Laid out as QLabel wraps it; the line separator is how a layout takes a line break.
    QString laidOut = whole;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    qreal height = 0;
    bool cut = false;
    bool tooWide = false;
    qsizetype lastStart = 0;
    layout.beginLayout();
    // The first line is always kept even if it is taller than the frame, so at least one line is
    // returned.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // Leading is added only between lines, not above the first.
        const qreal bottom = height + (lines.isEmpty() ? 0 : metrics.leading()) + line.height();
        // Screens size their labels to measured heights cut to whole points: a line that loses
        // less than a point of its descent still counts as shown.
        if (!lines.isEmpty() && bottom > rect.height() + 1) {
            cut = true;
            break;
        }
        height = bottom;
        // A word wider than the frame also forces the shortened form, since its line is elided.
        tooWide = tooWide || line.naturalTextWidth() > rect.width();
        lastStart = line.textStart();
        lines.append(
            metrics.elidedText(unbroken(whole.mid(line.textStart(), line.textLength())), Qt::ElideRight, rect.width()));
    }
    layout.endLayout();
    if (!cut && !tooWide)
        return whole;
    if (cut) {
        // The last line that fits runs on into the rest of the text and ends in "…".
        const QString rest = metrics.elidedText(unbroken(whole.mid(lastStart)), Qt::ElideRight, rect.width());
        // When the rest fits the width without eliding (its line breaks became spaces), "…" is
        // appended to the line's own text and elided again so the mark still fits.
        lines.last() = rest.endsWith(QChar(0x2026))
                           ? rest
                           : metrics.elidedText(lines.last() + QChar(0x2026), Qt::ElideRight, rect.width());
    }
    // Example: a text laid out in three lines of which two fit gives the first line and, below it,
    // the second running on into the third and ending in "…".
    return lines.join(QLatin1Char('\n'));
}

QRect Label::textRect() const
{
    const int m = margin();
    // Follows QLabel's placement of the text: the margin on every side, then the indent on the
    // aligned side.
    QRect rect = contentsRect().adjusted(m, m, -m, -m);
    int ind = indent();
    if (ind < 0 && frameWidth() > 0)
        ind = QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (ind > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + ind);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - ind);
    }
    return rect;
}

QString Label::displayedText() const
{
    const QString whole = text();
    const QRect rect = textRect();
    // m_shown is mutable so this const getter can fill the cache. The rectangle captures the size,
    // margins and indent in one value.
    if (m_shown && m_shown->text == whole && m_shown->format == textFormat() && m_shown->font == font()
        && m_shown->rect == rect && m_shown->wordWrap == wordWrap() && m_shown->mode == m_lineBreakMode)
        return m_shown->displayed;
    m_shown = Shown{whole, textFormat(), font(), rect, wordWrap(), m_lineBreakMode, shortenedText()};
    return m_shown->displayed;
}

QString Label::shortenedText() const
{
    const QString whole = text();
    if (m_lineBreakMode == LineBreakMode::Clipping)
        return whole;
    if (wordWrap() && isPlainText())
        return wrappedLinesThatFit();
    if (!isSingleTextLine())
        return whole;
    Qt::TextElideMode mode = Qt::ElideRight;
    if (m_lineBreakMode == LineBreakMode::TruncatingHead)
        mode = Qt::ElideLeft;
    else if (m_lineBreakMode == LineBreakMode::TruncatingMiddle)
        mode = Qt::ElideMiddle;
    return QFontMetricsF(font()).elidedText(whole, mode, textRect().width());
}

void Label::paintEvent(QPaintEvent *event)
{
    const QString shown = displayedText();
    // Unchanged text is painted by QLabel itself, so rich text and pictures keep its rendering.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and any style-sheet background as QLabel draws them, then the shortened line.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int flags =
        int(QStyle::visualAlignment(layoutDirection(), alignment())) | (wordWrap() ? 0 : int(Qt::TextSingleLine));
    style()->drawItemText(&painter, textRect(), flags, option.palette, isEnabled(), shown, foregroundRole());
}

Label *addPlainLabel(QWidget *parent, const QRect &frame, const QString &text, const QFont &font, const QColor &color,
                     const QString &objectName)
{
    auto *label = new Label(parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (color.isValid()) {
        // A child of a button would otherwise draw in the button's text role, not in this colour.
        label->setForegroundRole(QPalette::WindowText);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    label->setGeometry(frame);
    label->setText(text);
    label->show();
    return label;
}

QRect rightAlignedLineFrame(int right, int textWidth, int leftLimit, int y, int height)
{
    // Example: right 300, textWidth 250 and leftLimit 100 give left 100 and width 200. A leftLimit
    // past right gives width 0.
    const int left = std::max(right - textWidth, leftLimit);
    return QRect(left, y, std::max(right - left, 0), height);
}
