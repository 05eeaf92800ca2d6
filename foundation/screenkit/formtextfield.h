#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QList>
#include <QPointer>

class QAction;
class FormTextField;

// A span of text in 16-bit units, as the phone counts.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    bool operator==(const TextRange &) const = default;
};

// What a form asks of its fields. Every operation is optional; the defaults allow everything.
// The delegate is not owned; when it goes, its fields forget it (a screen's fields outlive the
// screen's own destructor by a moment, and must not call into it then).
class FormTextFieldDelegate
{
public:
    FormTextFieldDelegate() = default;
    FormTextFieldDelegate(const FormTextFieldDelegate &) = delete;
    FormTextFieldDelegate &operator=(const FormTextFieldDelegate &) = delete;
    virtual ~FormTextFieldDelegate();

    virtual bool shouldBeginEditing(FormTextField *field)
    {
        Q_UNUSED(field)
        return true;
    }
    virtual void didBeginEditing(FormTextField *field) { Q_UNUSED(field) }
    virtual void didEndEditing(FormTextField *field) { Q_UNUSED(field) }
    // Asked before every edit; the delegate may change the field's text itself and refuse.
    virtual bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement)
    {
        Q_UNUSED(field)
        Q_UNUSED(range)
        Q_UNUSED(replacement)
        return true;
    }
    // Asked when the clear button is tapped.
    virtual bool shouldClear(FormTextField *field)
    {
        Q_UNUSED(field)
        return true;
    }
    // Asked when Return is pressed.
    virtual bool shouldReturn(FormTextField *field)
    {
        Q_UNUSED(field)
        return true;
    }

private:
    friend class FormTextField;
    QList<QPointer<FormTextField>> m_fields;
};

// The form's text field. QLineEdit cannot refuse an edit before it happens; this field turns
// every key press, input-method commit, paste and cut into (range, replacement), asks the
// delegate, and only then applies it. Drops, middle-click pastes and undo are not accepted, as
// they would bypass the question. Focus in and out are the begin and end of editing.
class FormTextField : public QLineEdit
{
    Q_OBJECT

public:
    enum class ClearButtonMode { Never, WhileEditing, UnlessEditing, Always };

    explicit FormTextField(QWidget *parent = nullptr);

    ~FormTextField() override;

    FormTextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(FormTextFieldDelegate *delegate);

    void setClearButtonMode(ClearButtonMode mode);
    ClearButtonMode clearButtonMode() const { return m_clearMode; }
    // The number-pad fields: only digits can be typed; a paste keeps its digits.
    void setDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }
    bool digitsOnly() const { return m_digitsOnly; }
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }
    // White box, border and corner radius, as the forms draw their fields.
    void setBorder(qreal width, const QColor &color, qreal cornerRadius, const QColor &background = Qt::white);

    bool isEditing() const { return m_editing; }
    // Takes the focus unless shouldBeginEditing refuses; true when the field is editing.
    bool becomeFirstResponder();
    void resignFirstResponder();

    // The edits a user can make, also for tests and menus.
    void pasteFromClipboard(QClipboard::Mode mode = QClipboard::Clipboard);
    void cutSelection();
    void tapClearButton();
    QAction *clearButtonAction() const { return m_clearAction; }

    // Asks the delegate and applies the edit when allowed; true when applied.
    bool requestEdit(TextRange range, const QString &replacement);

Q_SIGNALS:
    void editingDidBegin();
    void editingDidEnd();
    // After an edit the field made itself (typing, deleting, pasting, clearing).
    void editingChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TextRange selectionOrCursor() const;
    TextRange deletionRange(bool backward, bool wholeWord) const;
    void updateClearButton();

    friend class FormTextFieldDelegate;
    FormTextFieldDelegate *m_delegate = nullptr;
    QAction *m_clearAction = nullptr;
    ClearButtonMode m_clearMode = ClearButtonMode::Never;
    bool m_digitsOnly = false;
    bool m_editing = false;
};
