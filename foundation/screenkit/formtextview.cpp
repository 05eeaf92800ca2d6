/*
 * Implements the forms' multi-line text view on QPlainTextEdit. Focus events set m_editing and
 * send editingDidBegin or editingDidEnd. textChanged is passed on as textDidChange through a
 * re-entry guard. Focus that comes back with window activation or a closed popup does not start
 * editing, and focus lost the same way does not end it.
 */
#include "foundation/screenkit/formtextview.h"

#include <QFocusEvent>
#include <QTextCursor>

FormTextView::FormTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(this, &QPlainTextEdit::textChanged, this, &FormTextView::onContentsChanged);
}

FormTextView::~FormTextView() = default;

void FormTextView::setText(const QString &text)
{
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void FormTextView::becomeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
}

void FormTextView::resignFirstResponder()
{
    if (hasFocus())
        clearFocus();
}

QString FormTextView::truncated(const QString &text, qsizetype limit)
{
    if (limit < 0 || text.size() <= limit)
        return text;
    qsizetype end = limit;
    // text.at(end) is in range because the text is longer than limit. Example: limit 3 on "ab"
    // followed by an emoji pair puts units 2 and 3 in the pair, so end drops to 2 and the result
    // is "ab".
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

void FormTextView::focusInEvent(QFocusEvent *event)
{
    const bool returning = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // If no edit is already under way, focus that returns with the window is given straight back.
    // becomeFirstResponder uses Qt::OtherFocusReason, so it still starts editing.
    if (returning && !m_editing) {
        clearFocus();
        return;
    }
    QPlainTextEdit::focusInEvent(event);
    if (m_editing)
        return;
    m_editing = true;
    Q_EMIT editingDidBegin();
}

void FormTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!m_editing || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_editing = false;
    Q_EMIT editingDidEnd();
}

void FormTextView::onContentsChanged()
{
    // A handler that changes the text (a cut to a limit) must not hear of its own change again.
    if (m_changing)
        return;
    m_changing = true;
    Q_EMIT textDidChange();
    m_changing = false;
}
