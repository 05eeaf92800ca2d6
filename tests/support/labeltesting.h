#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QString>

class QLabel;

// What a label draws, as plain text: the shortened line or lines of a Label or a RichTextLabel,
// else its whole text.
QString drawnText(const QLabel *label);

// Whether the label shows its text shortened inside the room it has (in its parent's
// coordinates): what it draws ends in "…", its frame lies inside the room, and each line a plain
// label draws is no wider than the label.
::testing::AssertionResult shortenedInside(const QLabel *label, const QRect &room);
