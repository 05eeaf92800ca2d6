#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

#include <optional>

// The phone's label: a single line that does not fit its frame ends in "…" at its tail, where
// QLabel would cut it at both ends of a centred line (half glyphs, the middle of the text
// shown). A plain text that wraps (setWordWrap) shows the lines that fit its frame whole, the
// last of them ending in "…" when more would follow, where QLabel would show the middle lines
// cut at the top and bottom. Rich text, a picture or several lines of its own draw as QLabel
// does. text() is always the whole text. What it draws is worked out once and kept until
// anything it depends on changes (the text, its format, the font, the frame, the margins, the
// wrapping, the line break mode), not on every paint.
class Label : public QLabel
{
    Q_OBJECT

public:
    enum class LineBreakMode { Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);

    // The text as the label draws it.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isPlainText() const;
    bool isSingleTextLine() const;
    QString wrappedLinesThatFit() const;
    QRect textRect() const;
    QString shortenedText() const;

    // The displayed text with what it was worked out for.
    struct Shown
    {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QFont font;
        QRect rect;
        bool wordWrap = false;
        LineBreakMode mode = LineBreakMode::TruncatingTail;
        QString displayed;
    };

    LineBreakMode m_lineBreakMode = LineBreakMode::TruncatingTail;
    mutable std::optional<Shown> m_shown;
};

// Adds a shown label over the frame with the text as plain text (nothing from a reply is ever
// read as markup), in the font and colour; an invalid colour keeps the parent's text colour.
// The object name lets tests and logs find it.
Label *addPlainLabel(QWidget *parent, const QRect &frame, const QString &text, const QFont &font,
                     const QColor &color = QColor(), const QString &objectName = QString());

// The frame of a single line that ends at `right` and is as wide as its text measures, but that
// starts no further left than `leftLimit`: a longer text ends in "…" inside it instead of running
// over what lies to its left.
QRect rightAlignedLineFrame(int right, int textWidth, int leftLimit, int y, int height);
