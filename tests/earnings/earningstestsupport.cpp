/*
 * Builds the shared earnings-screen fixture: an account shell that forwards status-overlay calls
 * and records tab and logout requests, a builder for card records, and helpers that push screens,
 * wait on the navigation stack, and drive tables and text fields with real clicks, key clicks and
 * input-method commits. SetUp and TearDown both clear the member's card record, so no test sees
 * one left by another. The shell is made after the base fixture is up and is destroyed before the
 * base fixture is torn down.
 */
#include "earningstestsupport.h"

#include "account/userinfo.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/modaloverlay.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/tableviewcell.h"
#include "support/modaltesting.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>

void EarningsShell::showErrorWithStatus(const QString &text)
{
    // Uses the overlay's own default delay rather than one chosen by a test.
    StatusOverlay::showErrorWithStatus(text, StatusOverlay::kDefaultDelay);
}

void EarningsShell::dismissStatusOverlay()
{
    StatusOverlay::dismiss();
}

void EarningsShell::selectTab(int index)
{
    // The call is recorded before the tab bar is touched, so a test without a tab bar still sees
    // it; selectTab(2) appends "selectTab 2".
    calls.append(QStringLiteral("selectTab %1").arg(index));
    // tabs is a QPointer, so a tab bar that has since been destroyed reads as null and is skipped.
    if (tabs)
        tabs->setSelectedIndex(index);
}

bankCardModel cardRecord(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    bankCardModel record;
    // Names are read as Latin-1 and values as UTF-8, so Chinese values arrive intact.
    for (const auto &[name, value] : fields)
        record.setValue(QString::fromLatin1(name), QString::fromUtf8(value));
    return record;
}

void EarningsScreenTest::SetUp()
{
    ScreenFixtureTest::SetUp();
    // After a fatal failure in the base setup, no shell is made and the card state is left as it
    // is.
    if (HasFatalFailure())
        return;
    shell = std::make_unique<EarningsShell>();
    // Every test starts with no card record; a test that wants one sets it after SetUp.
    UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
}

void EarningsScreenTest::TearDown()
{
    // Screens are closed while the shell still exists, because the shell's destructor clears the
    // current account shell.
    closeScreens();
    UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
    shell.reset();
    ScreenFixtureTest::TearDown();
}

void EarningsScreenTest::push(CustomViewController *screen)
{
    ScreenFixture::push(screen);
    // An ASSERT here only returns from push, so a caller that goes on afterwards must check
    // HasFatalFailure itself.
    ASSERT_TRUE(waitForRest());
    ASSERT_EQ(top(), screen);
}

ViewController *EarningsScreenTest::waitForRoot(int timeoutMs)
{
    // Both the end of the transition and root on top are required, so the stack has settled; on
    // timeout the helper answers whatever is on top instead of failing.
    waitUntil([&] { return !navigation->isTransitioning() && top() == root; }, timeoutMs);
    return top();
}

void EarningsScreenTest::tap(QWidget *widget)
{
    // The 20 ms is the delay QTest waits before the click.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center(), 20);
}

bool EarningsScreenTest::tapRow(TableView *table, int row)
{
    // Rows are 0-based, so tapping row 3 needs at least 4 rows; the helper gives false if the
    // table never reaches that many within the default wait.
    if (!waitUntil([&] { return table->numberOfRowsInSection(0) > row; }))
        return false;
    // Scrolling the row to the middle without animation makes the table create its cell; a row off
    // screen may have no cell.
    table->scrollToRowAtIndexPath({0, row}, TableViewScrollPosition::Middle, false);
    TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
    if (!cell || !cell->isVisible())
        return false;
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center(), 20);
    return true;
}

QStringList EarningsScreenTest::rowTexts(TableView *table)
{
    QStringList texts;
    // A table with no sections counts as zero rows, so section 0 is never asked for.
    const int rows = table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : 0;
    for (int row = 0; row < rows; ++row) {
        table->scrollToRowAtIndexPath({0, row}, TableViewScrollPosition::None, false);
        TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
        // A missing cell appears as "<no cell>", so the list still has one entry per row.
        texts.append(cell ? cell->textLabel()->text() : QStringLiteral("<no cell>"));
    }
    // Scrolling back to the top gives later taps and screenshots the same starting point.
    table->setContentOffset(table->minimumContentOffset());
    return texts;
}

void EarningsScreenTest::commitText(FormTextField *field, const QString &text)
{
    if (!field->hasFocus())
        tap(field);
    // A commit string with no preedit inserts the whole text in one step, the way an input method
    // finishes a word.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

void EarningsScreenTest::typeKeys(FormTextField *field, const QString &text)
{
    if (!field->hasFocus())
        tap(field);
    // Latin letters, digits and blanks key by key; anything else as the input method commits it.
    qsizetype start = 0;
    while (start < text.size()) {
        // Text is split into runs on the 0x80 boundary; for "杭州 ab", "杭州" is committed in one step
        // and " ab" is typed key by key.
        const bool ascii = text.at(start).unicode() < 0x80;
        qsizetype end = start;
        while (end < text.size() && (text.at(end).unicode() < 0x80) == ascii)
            ++end;
        const QString run = text.mid(start, end - start);
        if (ascii) {
            QTest::keyClicks(field, run);
        } else {
            QInputMethodEvent event;
            event.setCommitString(run);
            QApplication::sendEvent(field, &event);
        }
        start = end;
    }
}
