#include "foundation/screenkit/label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

Label::Label(QWidget *parent) : QLabel(parent) {}

Label::Label(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void Label::setLineBreakMode(LineBreakMode mode)
{
    if (m_lineBreakMode == mode)
        return;
    m_lineBreakMode = mode;
    update();
}

bool Label::isSingleTextLine() const
{
    if (wordWrap() || !pixmap().isNull() || movie() || !picture().isNull())
        return false;
    const QString whole = text();
    if (whole.isEmpty() || whole.contains(QLatin1Char('\n')) || whole.contains(QChar::LineSeparator))
        return false;
    switch (textFormat()) {
    case Qt::PlainText:
        return true;
    case Qt::AutoText:
        return !Qt::mightBeRichText(whole);
    default:
        return false;
    }
}

QRect Label::textRect() const
{
    const int m = margin();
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
    if (m_lineBreakMode == LineBreakMode::Clipping || !isSingleTextLine())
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
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and any style-sheet background as QLabel draws them, then the shortened line.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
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
