/*
 * Drives form fields as a user would, through focus, keystrokes, clipboard paste and the clear
 * button. After each table row it checks the field's text, the form's flags and the enabled state
 * and colour of both buttons. expectShown checks how a reply was presented: as an alert, as the
 * overlay's error, or not at all.
 */
#include "formedits.h"

#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

void typeInto(FormTextField *field, const QString &text)
{
    field->becomeFirstResponder();
    // end(false) puts the cursor at the end without selecting, so the typed text is appended to
    // what is already there.
    field->end(false);
    QTest::keyClicks(field, text);
}

void pasteInto(FormTextField *field, const QString &text)
{
    field->becomeFirstResponder();
    field->end(false);
    // The text goes through the system clipboard, so the field's own paste handling is exercised.
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
}

bool tapClearButton(FormTextField *field)
{
    field->becomeFirstResponder();
    for (QToolButton *button : field->findChildren<QToolButton *>()) {
        // Only a visible button tied to the field's clear action counts; when none is visible,
        // false is returned.
        if (button->defaultAction() == field->clearButtonAction() && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

void runFormEdits(QWidget *form, const std::vector<FormEdit> &edits, const std::function<QString()> &flags,
                  StateButton *mainButton, StateButton *verifyButton)
{
    for (const FormEdit &edit : edits) {
        SCOPED_TRACE(edit.name);
        auto *field = form->findChild<FormTextField *>(QLatin1String(edit.field));
        ASSERT_TRUE(field) << edit.field;
        switch (edit.action) {
        case FieldAction::Type:
            typeInto(field, edit.input);
            break;
        case FieldAction::Paste:
            pasteInto(field, edit.input);
            break;
        case FieldAction::Backspace:
            field->becomeFirstResponder();
            field->end(false);
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case FieldAction::Clear:
            EXPECT_TRUE(tapClearButton(field)) << "the field shows its clear button";
            break;
        }
        EXPECT_EQ(field->text(), edit.textAfter);
        EXPECT_EQ(flags(), edit.flagsAfter);
        EXPECT_EQ(mainButton->isEnabled(), edit.mainEnabled);
        EXPECT_EQ(mainButton->currentBackgroundColor(), edit.mainEnabled ? kAccentColour : kDisabledGrey);
        // The code button is checked only when a button was passed and the row states an
        // expectation for it.
        if (verifyButton && edit.verifyEnabled) {
            EXPECT_EQ(verifyButton->isEnabled(), *edit.verifyEnabled);
            EXPECT_EQ(verifyButton->currentBackgroundColor(), *edit.verifyEnabled ? kAccentColour : kDisabledGrey);
        }
    }
}

void expectShown(Shown shown, const QString &text)
{
    switch (shown) {
    case Shown::Nothing:
        // There is no event to wait for here, so it waits a fixed 300 ms and then checks that no
        // modal appeared.
        QTest::qWait(300);
        EXPECT_FALSE(showingModal());
        break;
    case Shown::Alert:
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), text) << "as plain text";
        // The alert is closed only after the status overlay has gone.
        EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
        EXPECT_TRUE(tapModalButton(QStringLiteral("确定")));
        break;
    case Shown::OverlayError:
        ASSERT_TRUE(waitUntil([] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
        EXPECT_EQ(StatusOverlay::status(), text);
        EXPECT_FALSE(showingModal());
        EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
        break;
    }
}
