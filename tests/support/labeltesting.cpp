/*
 * Reads back the text a label really draws and checks that it is shortened within a given
 * rectangle. On failure, the assertion message says which condition broke.
 */
#include "support/labeltesting.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/richtextlabel.h"

#include <QFontMetricsF>
#include <QTextDocument>

QString drawnText(const QLabel *label)
{
    // The application's own labels report the text they display after shortening. Other labels
    // fall back to their text, and rich text is stripped of its markup through QTextDocument.
    if (const auto *rich = qobject_cast<const RichTextLabel *>(label))
        return rich->displayedText();
    if (const auto *plain = qobject_cast<const Label *>(label))
        return plain->displayedText();
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

::testing::AssertionResult shortenedInside(const QLabel *label, const QRect &room)
{
    if (!label)
        return ::testing::AssertionFailure() << "no label";
    const QString drawn = drawnText(label);
    // U+2026 is the ellipsis character; drawn text without it at the end counts as not shortened.
    if (!drawn.endsWith(QChar(0x2026)))
        return ::testing::AssertionFailure() << "draws \"" << drawn.toStdString() << "\", not shortened";
    const QRect frame = label->geometry();
    // The frame and the room are both in the parent's coordinates, and the whole frame must lie
    // inside the room.
    if (!room.contains(frame)) {
        return ::testing::AssertionFailure() << "its frame (" << frame.x() << ", " << frame.y() << ", " << frame.width()
                                             << " x " << frame.height() << ") leaves its room (" << room.x() << ", "
                                             << room.y() << ", " << room.width() << " x " << room.height() << ")";
    }
    // Only labels that are not RichTextLabel get the width check. It measures each drawn line in
    // the label's font against the contents rectangle, which excludes the margins.
    if (!qobject_cast<const RichTextLabel *>(label)) {
        const QFontMetricsF metrics(label->font());
        for (const QString &line : drawn.split(QLatin1Char('\n'))) {
            if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                return ::testing::AssertionFailure()
                       << "the line \"" << line.toStdString() << "\" is wider than the label";
        }
    }
    return ::testing::AssertionSuccess();
}
