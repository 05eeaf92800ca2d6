/*
 * Tests FormTextField's delegate protocol. Every edit asks shouldChangeCharactersInRange with a
 * UTF-16 range and a replacement before it is applied, and a refused edit leaves the text as it
 * was. Gaining and losing focus map to shouldBegin, didBegin and didEnd, and the clear button asks
 * shouldClear. RecordingDelegate logs each change question in asked and every other callback in
 * events, answering from its flags or from an onChange function. The fixture places two fields on
 * one screen in an active window, so clicks move focus between them, and focusField discards the
 * events the focusing click itself produced.
 */
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// One change question exactly as the field put it.
struct Asked
{
    TextRange range;
    QString replacement;
};

// Records what the field asks and answers as the test says.
class RecordingDelegate : public FormTextFieldDelegate
{
public:
    // Fixed answers, used for shouldChange only when onChange is empty.
    bool allowChange = true;
    bool allowClear = true;
    bool allowBegin = true;
    // When set, decides each change in place of allowChange and may write the field's text itself.
    std::function<bool(FormTextField *, TextRange, const QString &)> onChange;
    // Change questions only; the other callbacks go to events, by name, in the order they came.
    QList<Asked> asked;
    QStringList events;

    bool shouldBeginEditing(FormTextField *) override
    {
        events << QStringLiteral("shouldBegin");
        return allowBegin;
    }
    void didBeginEditing(FormTextField *) override { events << QStringLiteral("didBegin"); }
    void didEndEditing(FormTextField *) override { events << QStringLiteral("didEnd"); }
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override
    {
        // Recorded before answering, so a refused change still counts as asked.
        asked.append({range, replacement});
        if (onChange)
            return onChange(field, range, replacement);
        return allowChange;
    }
    bool shouldClear(FormTextField *) override
    {
        events << QStringLiteral("shouldClear");
        return allowClear;
    }
};

class FormTextFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = new QWidget;
        window.setRootViewController(screen);
        field = new FormTextField(screen);
        field->setGeometry(25, 20, 325, 40);
        // Has no delegate; clicking it takes focus away from the field under test.
        other = new FormTextField(screen);
        other->setGeometry(25, 80, 325, 40);
        field->setDelegate(&delegate);
        window.show();
        window.activateWindow();
        // The window must be active before tests click, or focus would not move.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void focusField()
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        // Drops the begin events from the focusing click, so tests see only what follows.
        delegate.events.clear();
    }

    PhoneWindow window;
    QWidget *screen = nullptr;
    FormTextField *field = nullptr;
    FormTextField *other = nullptr;
    RecordingDelegate delegate;
};

// One edit: the starting text and selection, the action, the question the delegate should receive
// and the resulting text.
struct EditCase
{
    const char *name;
    QString initial;
    int selectionStart; // cursor when selectionLength is 0
    int selectionLength;
    std::function<void(FormTextField *)> act;
    // Location and length in UTF-16 units, as the field reports them.
    TextRange range;
    QString replacement;
    QString result;
};

TEST_F(FormTextFieldTest, EditsAskWithRangeAndReplacementInUtf16Units)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two 16-bit units
    // For example, "a" plus the emoji is three units long. Backspace with the cursor at 3 asks for
    // {1, 2}, removing both halves of the pair at once.
    const QList<EditCase> cases = {
        {"typing at the end", "138", 3, 0, [](FormTextField *f) { QTest::keyClicks(f, "0"); }, {3, 0}, "0", "1380"},
        {"typing in the middle",
         "1380",
         1,
         0,
         [](FormTextField *f) { QTest::keyClick(f, Qt::Key_9); },
         {1, 0},
         "9",
         "19380"},
        {"typing over a selection",
         "abcd",
         1,
         2,
         [](FormTextField *f) { QTest::keyClicks(f, "x"); },
         {1, 2},
         "x",
         "axd"},
        {"typing Chinese",
         "王",
         1,
         0,
         [](FormTextField *f) {
             // A key press whose text is a CJK character, as a keyboard layout delivers it.
             QTest::sendKeyEvent(QTest::Press, f, Qt::Key_unknown, QStringLiteral("五"), Qt::NoModifier);
             QTest::sendKeyEvent(QTest::Release, f, Qt::Key_unknown, QStringLiteral("五"), Qt::NoModifier);
         },
         {1, 0},
         "五",
         "王五"},
        {"backspace", "1234", 4, 0, [](FormTextField *f) { QTest::keyClick(f, Qt::Key_Backspace); }, {3, 1}, "", "123"},
        {"backspace over a surrogate pair",
         "a" + emoji,
         3,
         0,
         [](FormTextField *f) { QTest::keyClick(f, Qt::Key_Backspace); },
         {1, 2},
         "",
         "a"},
        {"backspace with a selection",
         "1234",
         1,
         2,
         [](FormTextField *f) { QTest::keyClick(f, Qt::Key_Backspace); },
         {1, 2},
         "",
         "14"},
        {"forward delete",
         "1234",
         0,
         0,
         [](FormTextField *f) { QTest::keyClick(f, Qt::Key_Delete); },
         {0, 1},
         "",
         "234"},
        {"paste",
         "ab",
         1,
         0,
         [](FormTextField *f) {
             // The trailing newline is dropped from the pasted text, so the replacement is just
             // the two letters.
             QGuiApplication::clipboard()->setText(QStringLiteral("XY\n"));
             QTest::keySequence(f, QKeySequence::Paste);
         },
         {1, 0},
         "XY",
         "aXYb"},
        {"paste a second line as a blank",
         "",
         0,
         0,
         [](FormTextField *f) {
             // A CR LF line break between lines becomes a single space in the replacement.
             QGuiApplication::clipboard()->setText(QStringLiteral("6222\r\n0200"));
             f->pasteFromClipboard();
         },
         {0, 0},
         "6222 0200",
         "6222 0200"},
        {"cut", "abcd", 0, 2, [](FormTextField *f) { QTest::keySequence(f, QKeySequence::Cut); }, {0, 2}, "", "cd"},
        {"input method commit",
         "你",
         1,
         0,
         [](FormTextField *f) {
             // No preedit text; the commit string is inserted at the cursor.
             QInputMethodEvent commit(QString(), {});
             commit.setCommitString(QStringLiteral("好们"));
             QApplication::sendEvent(f, &commit);
         },
         {1, 0},
         "好们",
         "你好们"},
        {"input method replacing the word before the cursor",
         "ni hao",
         6,
         0,
         [](FormTextField *f) {
             QInputMethodEvent commit(QString(), {});
             // Replace from 3 units before the cursor for 3 units: with the cursor at 6 this is
             // {3, 3}, the last word.
             commit.setCommitString(QStringLiteral("好"), -3, 3);
             QApplication::sendEvent(f, &commit);
         },
         {3, 3},
         "好",
         "ni 好"},
    };
    // Focus once, so every case runs while the field is editing.
    focusField();
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        // setText moves the cursor to the end and clears any selection, so the selection has to be
        // set after it.
        field->setText(c.initial);
        if (c.selectionLength > 0)
            field->setSelection(c.selectionStart, c.selectionLength);
        else
            field->setCursorPosition(c.selectionStart);
        delegate.asked.clear();
        int changes = 0;
        // Counts editingChanged emissions; the connection is removed at the end of each case
        // because it captures this iteration's counter.
        auto connection = QObject::connect(field, &FormTextField::editingChanged, [&] { ++changes; });

        c.act(field);
        // Each action asks exactly one question.
        ASSERT_EQ(delegate.asked.size(), 1);
        EXPECT_EQ(delegate.asked[0].range, c.range);
        EXPECT_EQ(delegate.asked[0].replacement, c.replacement);
        EXPECT_EQ(field->text(), c.result);
        EXPECT_EQ(changes, 1);

        // Refused, the same edit leaves the text as it was.
        field->setText(c.initial);
        if (c.selectionLength > 0)
            field->setSelection(c.selectionStart, c.selectionLength);
        else
            field->setCursorPosition(c.selectionStart);
        delegate.allowChange = false;
        c.act(field);
        // Switched back at once, so the next case starts allowing edits again.
        delegate.allowChange = true;
        EXPECT_EQ(field->text(), c.initial);
        EXPECT_EQ(changes, 1);
        QObject::disconnect(connection);
    }
}

TEST_F(FormTextFieldTest, NothingToDeleteAsksNothing)
{
    focusField();
    field->setText(QStringLiteral("12"));
    field->setCursorPosition(0);
    // Backspace at position 0 and Delete at the end have nothing to remove.
    QTest::keyClick(field, Qt::Key_Backspace);
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_Delete);
    // Undo would restore text the delegate never saw.
    QTest::keySequence(field, QKeySequence::Undo);
    // None of the three keys asked the delegate, and the text is unchanged.
    EXPECT_TRUE(delegate.asked.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("12"));
}

TEST_F(FormTextFieldTest, DelegateMayRewriteTheTextAndRefuse)
{
    // A bank card field: digits grouped by four, the delegate writing the text itself.
    delegate.onChange = [](FormTextField *f, TextRange range, const QString &replacement) {
        QString digits = f->text();
        digits.replace(int(range.location), int(range.length), replacement);
        digits.remove(QLatin1Char(' '));
        QString grouped;
        for (int i = 0; i < digits.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                grouped += QLatin1Char(' ');
            grouped += digits.at(i);
        }
        f->setText(grouped);
        return false;
    };
    focusField();
    QTest::keyClicks(field, QStringLiteral("622202"));
    EXPECT_EQ(field->text(), QStringLiteral("6222 02"));
    // Typing the last "2" after "6222 0" asks for {6, 0}: setText put the cursor at the end of the
    // grouped text, so the range counts the inserted space.
    EXPECT_EQ(delegate.asked.last().range, TextRange({6, 0}));
}

TEST_F(FormTextFieldTest, DigitsOnlyFieldsTakeDigits)
{
    field->setDigitsOnly(true);
    focusField();
    QTest::keyClicks(field, QStringLiteral("1a2-"));
    // Letters and the dash are filtered out before the delegate is asked, so only the two digits
    // produced questions.
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(delegate.asked.size(), 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("138 0013-8000"));
    field->pasteFromClipboard();
    // The paste is stripped to its eleven digits and inserted at the cursor after "12", in one
    // question.
    EXPECT_EQ(field->text(), QStringLiteral("1213800138000"));
    EXPECT_EQ(delegate.asked.last().replacement, QStringLiteral("13800138000"));
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    const auto before = delegate.asked.size();
    field->pasteFromClipboard();
    // A paste with no digits at all asks nothing.
    EXPECT_EQ(delegate.asked.size(), before);
}

TEST_F(FormTextFieldTest, ClearButtonAsksShouldClear)
{
    field->setClearButtonMode(FormTextField::ClearButtonMode::WhileEditing);
    field->setText(QStringLiteral("13800138000"));
    // The text was set while not editing, so the button stays hidden.
    EXPECT_FALSE(field->clearButtonAction()->isVisible()) << "only while editing";
    focusField();
    EXPECT_TRUE(field->clearButtonAction()->isVisible());
    saveGallery(screen, QStringLiteral("form_text_field_editing"));

    // Tap the real button the action shows.
    QToolButton *clearButton = nullptr;
    // Finds the tool button QLineEdit creates for the action by matching its default action.
    for (QToolButton *b : field->findChildren<QToolButton *>()) {
        if (b->defaultAction() == field->clearButtonAction())
            clearButton = b;
    }
    ASSERT_TRUE(clearButton);
    delegate.allowClear = false;
    // With shouldClear refused, a tap leaves the text intact.
    QTest::mouseClick(clearButton, Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("13800138000"));
    delegate.allowClear = true;
    QTest::mouseClick(clearButton, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    // Both taps asked shouldClear; no begin or end events appear, so focus never left the field.
    EXPECT_EQ(delegate.events, QStringList({"shouldClear", "shouldClear"}));
    EXPECT_TRUE(delegate.asked.isEmpty()) << "clearing is not a character change";
    EXPECT_FALSE(field->clearButtonAction()->isVisible());
}

TEST_F(FormTextFieldTest, FocusIsBeginAndEndOfEditingAndCanBeRefused)
{
    // A refused shouldBegin keeps focus away both on click and through becomeFirstResponder.
    delegate.allowBegin = false;
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.events, QStringList({"shouldBegin"}));
    EXPECT_FALSE(field->becomeFirstResponder());

    delegate.allowBegin = true;
    delegate.events.clear();
    EXPECT_TRUE(field->becomeFirstResponder());
    QTest::mouseClick(other, Qt::LeftButton);
    // becomeFirstResponder asks first and then begins; clicking the other field ends editing here.
    EXPECT_EQ(delegate.events, QStringList({"shouldBegin", "didBegin", "didEnd"}));

    // A button does not take the focus, so it does not end editing before its click.
    field->becomeFirstResponder();
    auto *button = new StateButton(QStringLiteral("登录"), screen);
    button->setGeometry(25, 122, 325, 40);
    button->show();
    bool editingWhenClicked = false;
    // Reads the editing state inside the click handler, when the handler runs.
    QObject::connect(button, &QAbstractButton::clicked, [&] { editingWhenClicked = field->isEditing(); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(editingWhenClicked);
    EXPECT_TRUE(field->isEditing());
}

TEST_F(FormTextFieldTest, SecureEntryAndAGoneDelegate)
{
    field->setSecureTextEntry(true);
    // Secure entry maps onto QLineEdit's Password echo mode, while text() still returns the typed
    // characters.
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    focusField();
    QTest::keyClicks(field, QStringLiteral("secret"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));

    // A delegate that goes first is forgotten by its fields.
    auto *shortLived = new RecordingDelegate;
    other->setDelegate(shortLived);
    // Deleting the delegate must clear the field's pointer to it, as the next check shows.
    delete shortLived;
    EXPECT_EQ(other->delegate(), nullptr);
    other->becomeFirstResponder();
    // With no delegate, typing is applied without any question.
    QTest::keyClicks(other, QStringLiteral("ok"));
    EXPECT_EQ(other->text(), QStringLiteral("ok"));
}

} // namespace
