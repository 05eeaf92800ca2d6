#pragma once

#include <QColor>
#include <QLabel>

#include <memory>

class QTextDocument;

// The rich-text label. Screens write the phone's markup, runs of
// "<font face='...' size=N color='#rrggbb'>text</font>"; Qt reads <font size> as an HTML size
// step, so the label translates each run into a span with the face, a pixel size and the colour.
// Only font runs and line breaks are markup: any other tag, and any stray '<', '>' or '&', shows
// as text. Values from replies go in through fontRun (or toHtmlEscaped) so that they can never
// open or close a run.
//
// A single line (no line break, no word wrap) too wide for the label ends in "…" inside it, the
// "…" in the run where the line is cut, as the phone's labels truncate at the tail; QLabel would
// draw it past the label's edges, clipped wherever the alignment puts it.
class RichTextLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit RichTextLabel(QWidget *parent = nullptr);
    ~RichTextLabel() override;

    void setMarkup(const QString &markup);
    QString markup() const { return m_markup; }

    // One run with its text escaped; size as the phone printed it, colour as 0xRRGGBB.
    static QString fontRun(const QString &text, const QString &face, qreal size, QRgb color);
    // The phone's markup as Qt rich text; unpaired surrogates become U+FFFD.
    static QString translateFontMarkup(const QString &markup);

    // The text as the label draws it, without markup.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Shortened;
    // The shortened line when the label's single line does not fit, else null.
    const QTextDocument *shortenedLine() const;

    QString m_markup;
    mutable std::unique_ptr<Shortened> m_shortened;
};
