#pragma once

#include <QPlainTextEdit>

// The forms' multi-line text view. Focus in and out are the begin and end of editing, as the
// phone's text view reports them; textDidChange follows every change of the text, also one the
// owner makes from inside its handler (the view then sends no second signal for that change).
// A window that becomes active does not start editing: on the phone nothing edits until the
// user taps the text or the screen hands it the keyboard.
class FormTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit FormTextView(QWidget *parent = nullptr);
    ~FormTextView() override;

    QString text() const { return toPlainText(); }
    // Replaces the text and puts the cursor at its end.
    void setText(const QString &text);

    bool isEditing() const { return m_editing; }
    void becomeFirstResponder();
    void resignFirstResponder();

    // The first limit 16-bit units of the text, one fewer where the cut would split a surrogate
    // pair (an emoji is never left half).
    static QString truncated(const QString &text, qsizetype limit);

Q_SIGNALS:
    void editingDidBegin();
    void editingDidEnd();
    void textDidChange();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onContentsChanged();

    bool m_editing = false;
    bool m_changing = false;
};
