#pragma once

#include <QLabel>

// The phone's label: a single line that does not fit its frame ends in "…" at its tail, where
// QLabel would cut it at both ends of a centred line (half glyphs, the middle of the text
// shown). A label that wraps (setWordWrap), shows rich text, a picture or several lines of its
// own draws as QLabel does. text() is always the whole text.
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
    bool isSingleTextLine() const;
    QRect textRect() const;

    LineBreakMode m_lineBreakMode = LineBreakMode::TruncatingTail;
};
