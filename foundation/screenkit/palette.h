#pragma once

#include <QColor>

// The colours the screens share. A colour one screen alone uses stays with that screen; one
// more screens use belongs here under the name of its role, never as a local copy.
namespace Palette {

// The brand colour: main buttons, highlighted amounts and steps, the home page's blocks.
inline const QColor Accent(234, 39, 96);
// A main button that cannot be pressed yet.
inline const QColor DisabledButton = QColor::fromRgbF(0.8, 0.8, 0.8);
// The grey behind the white blocks of a page.
inline const QColor PageBackground = QColor::fromRgbF(0.949, 0.949, 0.949);
// Field borders and the hairlines under bars and between blocks.
inline const QColor Hairline = QColor::fromRgbF(0.886, 0.886, 0.886);
// Titles and the text of rows.
inline const QColor DarkText = QColor::fromRgbF(0.2, 0.2, 0.2);
// Values beside a row's title, hints and notices.
inline const QColor SecondaryText = QColor::fromRgbF(0.5686, 0.5686, 0.5686);
// Descriptions and small print under a block.
inline const QColor NoteText(153, 153, 153);
// The captions of counters and states in rich text (the brown of "审核状态: ").
inline const QColor Caption(81, 71, 62);
// Warnings, refusals and states that need the member's attention.
inline const QColor Warning(255, 0, 0);

} // namespace Palette
