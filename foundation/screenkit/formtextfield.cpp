/*
 * Implements a line edit in which each text change it makes goes through requestEdit, which asks
 * an optional delegate and then inserts. Typed keys, input-method commits, paste, cut and the
 * clear button each become a range and a replacement for requestEdit. Drops, undo and redo, and
 * middle-click paste are blocked because they would change the text without the delegate. Focus
 * events set m_editing and call the delegate's begin and end hooks, and focus that comes from a
 * window activating does not begin editing. The delegate keeps a list of its fields, so whichever
 * side is destroyed first unlinks the other.
 */
#include "foundation/screenkit/formtextfield.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// An empty string is not digits, and only ASCII 0-9 count.
bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

// An empty text, or any text holding a control character, does not count as printable. Keys such
// as Tab or Escape therefore do not reach requestEdit.
bool isPrintable(const QString &text)
{
    return !text.isEmpty()
           && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QIcon clearIcon()
{
    // 32 pixels at ratio 2 make a 16-point grey circle with a white cross.
    QPixmap pixmap(QSize(32, 32));
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(178, 178, 178));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return QIcon(pixmap);
}

} // namespace

FormTextFieldDelegate::~FormTextFieldDelegate()
{
    for (const QPointer<FormTextField> &field : std::as_const(m_fields)) {
        // Each field that still points here is unlinked, so it never calls a destroyed delegate.
        if (field && field->m_delegate == this)
            field->m_delegate = nullptr;
    }
}

FormTextField::FormTextField(QWidget *parent) : QLineEdit(parent)
{
    // Drops and the undo stack would change the text without asking the delegate.
    setAcceptDrops(false);
    setDragEnabled(false);
    m_clearAction = addAction(clearIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("clearButton"));
    connect(m_clearAction, &QAction::triggered, this, &FormTextField::tapClearButton);
    // Clear-button visibility follows the text, as well as editing state and mode changes.
    connect(this, &QLineEdit::textChanged, this, &FormTextField::updateClearButton);
    updateClearButton();
}

FormTextField::~FormTextField()
{
    if (m_delegate)
        m_delegate->m_fields.removeAll(QPointer<FormTextField>(this));
}

void FormTextField::setDelegate(FormTextFieldDelegate *delegate)
{
    if (m_delegate == delegate)
        return;
    if (m_delegate)
        m_delegate->m_fields.removeAll(QPointer<FormTextField>(this));
    m_delegate = delegate;
    if (m_delegate) {
        // Destroyed fields are pruned before the new one is added, so the list does not grow with
        // stale entries.
        m_delegate->m_fields.removeIf([](const QPointer<FormTextField> &f) { return f.isNull(); });
        m_delegate->m_fields.append(this);
    }
}

void FormTextField::setClearButtonMode(ClearButtonMode mode)
{
    m_clearMode = mode;
    updateClearButton();
}

void FormTextField::setSecureTextEntry(bool secure)
{
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void FormTextField::setBorder(qreal width, const QColor &color, qreal cornerRadius, const QColor &background)
{
    // Colours go in as #AARRGGBB so that alpha is kept.
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: %4px; }")
                      .arg(background.name(QColor::HexArgb))
                      .arg(width)
                      .arg(color.name(QColor::HexArgb))
                      .arg(cornerRadius));
}

bool FormTextField::becomeFirstResponder()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // This returns m_editing, which stays false when the delegate refused or when no focus-in
    // arrived.
    return m_editing;
}

void FormTextField::resignFirstResponder()
{
    if (hasFocus())
        clearFocus();
}

TextRange FormTextField::selectionOrCursor() const
{
    if (hasSelectedText())
        return {selectionStart(), selectionLength()};
    return {cursorPosition(), 0};
}

// The range to delete for backspace and delete-type keys. A selection always wins. For example, in
// "ab cd" with the cursor at 5, a backward word delete gives {3, 2}, which removes "cd".
TextRange FormTextField::deletionRange(bool backward, bool wholeWord) const
{
    if (hasSelectedText())
        return {selectionStart(), selectionLength()};
    const QString current = text();
    const qsizetype cursor = cursorPosition();
    // Whole characters go: a surrogate pair or a base letter with its marks is one unit here.
    QTextBoundaryFinder finder(wholeWord ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, current);
    finder.setPosition(cursor);
    if (backward) {
        // At the start of the text the range is empty, and requestEdit refuses an empty range.
        if (cursor == 0)
            return {0, 0};
        qsizetype start = finder.toPreviousBoundary();
        if (wholeWord) {
            // Skip the blanks before the word as well.
            while (start > 0 && current.at(start).isSpace() && start < cursor)
                start = finder.toPreviousBoundary();
        }
        start = qMax<qsizetype>(0, start);
        return {start, cursor - start};
    }
    if (cursor >= current.size())
        return {cursor, 0};
    qsizetype end = finder.toNextBoundary();
    // With no next boundary, the range runs to the end of the text.
    if (end < 0)
        end = current.size();
    return {cursor, end - cursor};
}

bool FormTextField::requestEdit(TextRange range, const QString &replacement)
{
    // An edit is refused when the field is read-only or disabled, when the range leaves the text,
    // or when it would change nothing (an empty range with empty replacement).
    const qsizetype size = text().size();
    if (isReadOnly() || !isEnabled())
        return false;
    if (range.location < 0 || range.length < 0 || range.location + range.length > size)
        return false;
    if (range.length == 0 && replacement.isEmpty())
        return false;
    if (m_delegate) {
        // The delegate may delete the field. The QPointer shows that, and then nothing more is
        // touched.
        const QPointer<FormTextField> self(this);
        const bool allowed = m_delegate->shouldChangeCharactersInRange(this, range, replacement);
        if (!self || !allowed)
            return false;
        // The delegate may have changed the text and still allowed the edit: keep within it.
        if (range.location + range.length > text().size())
            return false;
    }
    // Selecting the range and then calling insert replaces it. An empty range only moves the
    // cursor to where the text goes.
    setSelection(int(range.location), int(range.length));
    if (range.length == 0)
        setCursorPosition(int(range.location));
    insert(replacement);
    Q_EMIT editingChanged();
    return true;
}

void FormTextField::pasteFromClipboard(QClipboard::Mode mode)
{
    QString clip = QGuiApplication::clipboard()->text(mode);
    // A single-line field: trailing line breaks go, inner ones become blanks.
    while (clip.endsWith(QLatin1Char('\n')) || clip.endsWith(QLatin1Char('\r')))
        clip.chop(1);
    clip.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clip.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clip.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (m_digitsOnly)
        clip = digitsOf(clip);
    if (clip.isEmpty())
        return;
    requestEdit(selectionOrCursor(), clip);
}

void FormTextField::cutSelection()
{
    // Cutting is refused unless the echo mode is Normal, so hidden text never reaches the
    // clipboard.
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    const QString selected = selectedText();
    // The clipboard is filled only when the delegate allowed the deletion.
    if (requestEdit(selectionOrCursor(), QString()))
        QGuiApplication::clipboard()->setText(selected);
}

void FormTextField::tapClearButton()
{
    // An empty field clears without asking the delegate and emits nothing.
    if (text().isEmpty())
        return;
    if (m_delegate) {
        const QPointer<FormTextField> self(this);
        const bool allowed = m_delegate->shouldClear(this);
        if (!self || !allowed)
            return;
    }
    clear();
    Q_EMIT editingChanged();
}

void FormTextField::keyPressEvent(QKeyEvent *event)
{
    // The order matters: standard sequences are tested before the printable-text branch, so
    // shortcuts are not typed in as text.
    if (event == QKeySequence::Paste) {
        pasteFromClipboard();
    } else if (event == QKeySequence::Cut) {
        cutSelection();
    } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        // No undo: it would restore text the delegate never saw.
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        requestEdit(deletionRange(true, false), QString());
    } else if (event == QKeySequence::Delete) {
        requestEdit(deletionRange(false, false), QString());
    } else if (event == QKeySequence::DeleteStartOfWord) {
        requestEdit(deletionRange(true, true), QString());
    } else if (event == QKeySequence::DeleteEndOfWord) {
        requestEdit(deletionRange(false, true), QString());
    } else if (event == QKeySequence::DeleteEndOfLine) {
        // Without a selection, the range runs from the cursor to the end of the text.
        const TextRange r =
            hasSelectedText() ? selectionOrCursor() : TextRange{cursorPosition(), text().size() - cursorPosition()};
        requestEdit(r, QString());
    } else if (event == QKeySequence::DeleteCompleteLine) {
        requestEdit({0, text().size()}, QString());
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The delegate's answer is not used here. The line edit still handles the key, for example
        // to emit returnPressed.
        if (m_delegate)
            m_delegate->shouldReturn(this);
        QLineEdit::keyPressEvent(event);
        return;
    } else if (isPrintable(event->text())
               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // In digits-only mode a non-digit key is dropped, yet it is still accepted.
        if (!m_digitsOnly || isDigits(event->text()))
            requestEdit(selectionOrCursor(), event->text());
    } else {
        // Moving, selecting, copying: nothing that changes the text.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void FormTextField::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() && event->replacementLength() == 0) {
        // Composition in progress (marked text): it becomes an edit only when committed.
        QLineEdit::inputMethodEvent(event);
        return;
    }
    TextRange range = selectionOrCursor();
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        // The replacement is relative to the cursor. For example, a cursor at 5 with
        // replacementStart -2 and length 2 gives the range {3, 2}.
        range.location = cursorPosition() + event->replacementStart();
        range.length = event->replacementLength();
    }
    QString replacement = commit;
    // Digits-only mode rejects a commit with any non-digit. The composition state below is still
    // passed on.
    bool allowed = !m_digitsOnly || replacement.isEmpty() || isDigits(replacement);
    if (allowed)
        requestEdit(range, replacement);
    // The composition state (the marked text left, if any) goes to the line edit without text.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&rest);
    event->accept();
}

void FormTextField::focusInEvent(QFocusEvent *event)
{
    // A window activating or a popup closing gives focus back without a user tap.
    const bool returning = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (returning && !m_editing) {
        // Qt focuses the first field of a window that becomes active; on the phone nothing
        // edits until the user taps a field.
        clearFocus();
        return;
    }
    // Focus coming back during an edit was never ended, so begin is not repeated.
    if (m_editing) {
        QLineEdit::focusInEvent(event);
        return;
    }
    if (m_delegate) {
        const QPointer<FormTextField> self(this);
        const bool allowed = m_delegate->shouldBeginEditing(this);
        // The delegate deleted the field, so nothing more may be touched.
        if (!self)
            return;
        if (!allowed) {
            clearFocus();
            return;
        }
    }
    QLineEdit::focusInEvent(event);
    // m_editing is set only after the delegate allowed the edit and the base class took focus.
    m_editing = true;
    updateClearButton();
    if (m_delegate)
        m_delegate->didBeginEditing(this);
    Q_EMIT editingDidBegin();
}

void FormTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Losing focus to another window or a popup keeps the edit open, which matches the returning
    // case in focusInEvent.
    if (!m_editing || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_editing = false;
    updateClearButton();
    if (m_delegate)
        m_delegate->didEndEditing(this);
    Q_EMIT editingDidEnd();
}

void FormTextField::mousePressEvent(QMouseEvent *event)
{
    // A refused begin leaves the field unfocused: the press must not move its cursor either.
    if (!hasFocus() || event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void FormTextField::mouseReleaseEvent(QMouseEvent *event)
{
    // X11's middle-click paste would bypass the delegate.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FormTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // The field builds its own menu so that cut and paste go through the delegate. Copy and select
    // all use QLineEdit directly.
    QMenu menu(this);
    const bool plain = echoMode() == QLineEdit::Normal;
    QAction *cut = menu.addAction(QStringLiteral("剪切"), this, &FormTextField::cutSelection);
    cut->setEnabled(plain && hasSelectedText() && !isReadOnly());
    QAction *copyAction = menu.addAction(QStringLiteral("拷贝"), this, &QLineEdit::copy);
    copyAction->setEnabled(plain && hasSelectedText());
    QAction *paste = menu.addAction(QStringLiteral("粘贴"), this, [this] { pasteFromClipboard(); });
    // Paste is enabled from the default clipboard's text, while the paste itself also uses the
    // default mode.
    paste->setEnabled(!isReadOnly() && !QGuiApplication::clipboard()->text().isEmpty());
    QAction *all = menu.addAction(QStringLiteral("全选"), this, &QLineEdit::selectAll);
    all->setEnabled(!text().isEmpty());
    menu.exec(event->globalPos());
}

void FormTextField::updateClearButton()
{
    bool visible = false;
    switch (m_clearMode) {
    case ClearButtonMode::Never:
        break;
    case ClearButtonMode::WhileEditing:
        visible = m_editing;
        break;
    case ClearButtonMode::UnlessEditing:
        visible = !m_editing;
        break;
    case ClearButtonMode::Always:
        visible = true;
        break;
    }
    // Whatever the mode, the button shows only for non-empty text in an enabled, writable field.
    m_clearAction->setVisible(visible && !text().isEmpty() && isEnabled() && !isReadOnly());
}
