#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class FormTextField;
class QWidget;
class StateButton;

// Edits a user makes on a form's fields, for the forms' tables of edits.
enum class FieldAction { Type, Paste, Backspace, Clear };

// One row: an edit on the field with that object name, and what the form shows afterwards. The
// rows of a table run in order on one form, each on the state the rows before it left.
struct FormEdit
{
    const char *name;
    const char *field;
    FieldAction action;
    QString input; // typed or pasted
    QString textAfter;
    // The form's flags that are set afterwards, by name ("account verify pwd ...").
    QString flagsAfter;
    bool mainEnabled;
    // The code button's state, when the row checks it.
    std::optional<bool> verifyEnabled = std::nullopt;
};

inline const QColor kAccentColour(234, 39, 96);
inline const QColor kDisabledGrey = QColor::fromRgbF(0.8, 0.8, 0.8);

// Runs the rows with gtest expectations; flags answers the names of the flags set now. A button
// that is enabled is the accent colour, a disabled one grey.
void runFormEdits(QWidget *form, const std::vector<FormEdit> &edits, const std::function<QString()> &flags,
                  StateButton *mainButton, StateButton *verifyButton = nullptr);

// The edits themselves, as a user makes them.
void typeInto(FormTextField *field, const QString &text);
void pasteInto(FormTextField *field, const QString &text);
// Focuses the field and taps its clear button; false when no clear button shows.
bool tapClearButton(FormTextField *field);

// How a form shows the service's answer.
enum class Shown { Nothing, Alert, OverlayError };
// Waits for what the form shows and checks its text with gtest expectations: an alert with the
// text (the overlay gone, then closed by "确定"), the overlay's error text (an error, not the
// success tick, and no alert), or for a while nothing at all.
void expectShown(Shown shown, const QString &text);
