/*
 * Tests Label, which shortens text that does not fit by inserting an ellipsis according to its
 * line break mode while text() keeps the whole string. displayedText() returns the string the
 * label draws. The tests check it against the original text by prefix, suffix and width, compare
 * it with a plain QLabel showing the same string, and check that it follows every setting it
 * depends on. The last test covers addPlainLabel, the helper that builds a plain-text label from a
 * frame, font, colour and name. Several tests save pictures of Label and QLabel side by side.
 */
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include <functional>

namespace {

// A single character, so chopped(1) and mid(1) below strip it whole.
const QChar kEllipsis(0x2026);

TEST(LabelTest, ALineThatDoesNotFitIsShortenedByItsMode)
{
    using Mode = Label::LineBreakMode;
    struct Case
    {
        const char *name;
        QString text;
        int width;
        Mode mode;
        bool wordWrap;
        Qt::TextFormat format;
        // How the drawn text relates to the whole: whole, or shortened at the tail, head or middle.
        enum class Shown { Whole, Tail, Head, Middle } shown;
        // The default height of 20 fits one line at the 13-point font.
        int height = 20;
    };
    const QString longTitle = QStringLiteral("商品详情页截图");
    // At 83 points wide the long title does not fit on one line. Explicit newlines and rich text
    // are drawn whole, and a wrapping label only one line high is still shortened.
    const Case cases[] = {
        {"fits: whole", QStringLiteral("收藏"), 83, Mode::TruncatingTail, false, Qt::PlainText, Case::Shown::Whole},
        {"too wide: the tail by default", longTitle, 83, Mode::TruncatingTail, false, Qt::PlainText, Case::Shown::Tail},
        {"automatic format, plain text", longTitle, 83, Mode::TruncatingTail, false, Qt::AutoText, Case::Shown::Tail},
        {"the head", longTitle, 83, Mode::TruncatingHead, false, Qt::PlainText, Case::Shown::Head},
        {"the middle", longTitle, 83, Mode::TruncatingMiddle, false, Qt::PlainText, Case::Shown::Middle},
        {"clipping keeps the whole", longTitle, 83, Mode::Clipping, false, Qt::PlainText, Case::Shown::Whole},
        {"a wrapping label wraps", longTitle, 83, Mode::TruncatingTail, true, Qt::PlainText, Case::Shown::Whole, 40},
        {"a wrapping label one line high", longTitle, 83, Mode::TruncatingTail, true, Qt::PlainText, Case::Shown::Tail},
        {"lines of its own", QStringLiteral("商品详情页截图\n收藏"), 83, Mode::TruncatingTail, false, Qt::PlainText,
         Case::Shown::Whole},
        {"rich text", QStringLiteral("<b>商品详情页截图</b>"), 83, Mode::TruncatingTail, false, Qt::RichText,
         Case::Shown::Whole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label label;
        label.setFont(systemFontOfSize(13));
        label.setAlignment(Qt::AlignCenter);
        label.setTextFormat(c.format);
        label.setWordWrap(c.wordWrap);
        label.setLineBreakMode(c.mode);
        label.setText(c.text);
        label.resize(c.width, c.height);
        // Shortening changes what is drawn, never the stored text.
        EXPECT_EQ(label.text(), c.text) << "the text itself is kept whole";
        const QString shown = label.displayedText();
        switch (c.shown) {
        case Case::Shown::Whole:
            EXPECT_EQ(shown, c.text);
            // A whole text needs no length or width checks, so the loop moves on.
            continue;
        case Case::Shown::Tail:
            EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
            // With the ellipsis removed, what is left must be the start of the text.
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            break;
        case Case::Shown::Head:
            EXPECT_TRUE(shown.startsWith(kEllipsis)) << shown.toStdString();
            EXPECT_TRUE(c.text.endsWith(shown.mid(1))) << shown.toStdString();
            break;
        case Case::Shown::Middle: {
            const qsizetype at = shown.indexOf(kEllipsis);
            // The ellipsis sits strictly inside the string, with text from both ends around it.
            ASSERT_GT(at, 0) << shown.toStdString();
            ASSERT_LT(at, shown.size() - 1) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.left(at)));
            EXPECT_TRUE(c.text.endsWith(shown.mid(at + 1)));
            break;
        }
        }
        EXPECT_LT(shown.size(), c.text.size());
        // The shortened string is strictly shorter and fits the label's width.
        EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(shown), c.width);
    }
}

// A wrapping text taller than its label shows the lines that fit whole, the last ending in "…",
// where QLabel would show the middle lines cut at the top and bottom; one that fits wraps as
// QLabel wraps it.
TEST(LabelTest, AWrappedTextTallerThanItsFrameShowsTheLinesThatFit)
{
    const QString text = QStringLiteral("中国工商银行杭州西湖支行").repeated(20);
    struct Case
    {
        const char *name;
        int height;
        int lines; // 0: the whole text, as QLabel draws it
    };
    // At the 15-point font, 44 points high holds two lines and 22 holds one; 1000 holds the whole
    // text.
    const Case cases[] = {{"two lines high", 44, 2}, {"one line high", 22, 1}, {"high enough", 1000, 0}};
    QWidget window;
    window.resize(375, 100);
    window.setStyleSheet(QStringLiteral("background: white;"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = new Label(text, &window);
        label->setFont(systemFontOfSize(15));
        label->setWordWrap(true);
        label->setGeometry(90, 5, 255, c.height);
        const QString shown = label->displayedText();
        if (c.lines == 0) {
            EXPECT_EQ(shown, text);
            delete label;
            continue;
        }
        // The drawn lines are joined with newlines in displayedText.
        const QStringList lines = shown.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), c.lines) << shown.toStdString();
        EXPECT_TRUE(lines.last().endsWith(kEllipsis));
        // With the final ellipsis dropped, the joined lines form a prefix of the text, so no line
        // was skipped or reordered.
        EXPECT_TRUE(text.startsWith(lines.join(QString()).chopped(1))) << "the text's start, in order";
        for (const QString &line : lines)
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(line), label->width()) << line.toStdString();
        if (c.lines == 2) {
            // Only the two-line case saves a picture, with a QLabel of the same size below for
            // comparison.
            auto *old = new QLabel(text, &window);
            old->setFont(label->font());
            old->setWordWrap(true);
            old->setGeometry(90, 52, 255, c.height);
            window.show();
            saveGallery(&window, QStringLiteral("label_wrapped_truncation"));
            delete old;
        }
        delete label;
    }
}

// What the label draws is the shortened line, centred as a line that fits would be: the same
// picture as a plain QLabel showing that line, where QLabel itself would show the middle of the
// text cut at both ends.
TEST(LabelTest, DrawsTheShortenedLineInPlaceOfTheCutOne)
{
    const QString text = QStringLiteral("商品详情页截图");
    // Gives each label the same font, alignment, style and 83x20 size, so only the string shown
    // differs.
    const auto render = [](QLabel &label, const QString &shown) {
        label.setFont(systemFontOfSize(13));
        label.setAlignment(Qt::AlignCenter);
        label.setStyleSheet(QStringLiteral("background: white; color: black;"));
        label.setText(shown);
        label.resize(83, 20);
        return label.grab().toImage();
    };
    Label label;
    const QImage drawn = render(label, text);
    QLabel reference;
    const QImage expected = render(reference, label.displayedText());
    QLabel cut;
    const QImage clipped = render(cut, text);
    // Label paints exactly what QLabel paints for the shortened string, and not what QLabel paints
    // for the whole text.
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(drawn, clipped);

    QWidget window;
    window.resize(200, 60);
    window.setStyleSheet(QStringLiteral("background: white;"));
    // The two rows at y 5 and y 35 put Label and QLabel on one picture.
    auto *shown = new Label(text, &window);
    shown->setFont(systemFontOfSize(13));
    shown->setAlignment(Qt::AlignCenter);
    shown->setGeometry(10, 5, 83, 20);
    auto *old = new QLabel(text, &window);
    old->setFont(systemFontOfSize(13));
    old->setAlignment(Qt::AlignCenter);
    old->setGeometry(10, 35, 83, 20);
    window.show();
    saveGallery(&window, QStringLiteral("label_tail_truncation"));
}

// What the label draws is worked out once and kept between paints: each change it depends on
// must show at once, as in a label made afresh with the changed settings.
TEST(LabelTest, WhatItDrawsFollowsEachChangeItDependsOn)
{
    using Mode = Label::LineBreakMode;
    // Four repeats are long enough to be shortened in 200x44.
    const QString text = QStringLiteral("中国工商银行杭州西湖支行").repeated(4);
    const auto setUp = [&](Label &label) {
        label.setFont(systemFontOfSize(15));
        label.setWordWrap(true);
        label.setText(text);
        label.setStyleSheet(QStringLiteral("background: white; color: black;"));
        label.resize(200, 44);
    };
    struct Case
    {
        const char *name;
        std::function<void(Label &)> change;
    };
    const Case cases[] = {
        {"another text", [](Label &l) { l.setText(QStringLiteral("收藏任务和购物车任务请至少保持7天").repeated(3)); }},
        {"a shorter text", [](Label &l) { l.setText(QStringLiteral("收藏")); }},
        {"a larger font", [](Label &l) { l.setFont(systemFontOfSize(19)); }},
        {"narrower", [](Label &l) { l.resize(120, 44); }},
        {"taller", [](Label &l) { l.resize(200, 400); }},
        {"no wrapping", [](Label &l) { l.setWordWrap(false); }},
        {"clipping", [](Label &l) { l.setLineBreakMode(Mode::Clipping); }},
        {"a margin", [](Label &l) { l.setMargin(12); }},
        {"an indent",
         [](Label &l) {
             l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
             l.setIndent(30);
         }},
        {"rich text", [](Label &l) { l.setTextFormat(Qt::RichText); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Label label;
        setUp(label);
        const QString before = label.displayedText();
        EXPECT_NE(before, text) << "the text starts shortened";
        // Painting once fills the kept result before the change is made.
        label.grab(); // painted once with the first settings
        c.change(label);
        // A label built directly with the changed settings; both the string and the pixels must
        // match it.
        Label fresh;
        setUp(fresh);
        c.change(fresh);
        EXPECT_EQ(label.displayedText(), fresh.displayedText());
        EXPECT_EQ(label.grab().toImage(), fresh.grab().toImage());
    }
}

// Every screen builds its plain labels with the one helper, so a text from a reply that looks
// like markup, a colour or a font lost there would show on every screen at once.
TEST(LabelTest, APlainLabelShowsItsTextAsItCame)
{
    struct Case
    {
        const char *name;
        QString text;
        QFont font;
        QColor color;
    };
    // The markup must show as literal characters. An invalid colour means the label keeps the
    // colour it inherits.
    const QList<Case> cases = {
        {"markup from a reply", QStringLiteral("<b>买家</b><img src='file:///etc/passwd'>"), systemFontOfSize(15),
         Palette::Warning},
        {"bold caption", QStringLiteral("可提现金额(金币)"), boldSystemFontOfSize(13), Palette::Accent},
        {"parent's colour", QStringLiteral("暂无买号"), systemFontOfSize(14), QColor()},
    };
    // A plain parent, and a button (whose children take its text role unless told otherwise).
    QWidget window;
    window.resize(200, 200);
    // A blue window text colour makes an inherited colour detectable.
    QPalette blue = window.palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    window.setPalette(blue);
    auto *button = new StateButton(&window);
    button->setGeometry(0, 100, 200, 100);
    window.show();
    for (const Case &c : cases) {
        for (QWidget *parent : {&window, static_cast<QWidget *>(button)}) {
            SCOPED_TRACE(std::string(c.name) + (parent == button ? " on a button" : ""));
            const QRect frame(10, 20, 150, 30);
            // Frame, text, font, colour and object name are all set by the helper.
            Label *label = addPlainLabel(parent, frame, c.text, c.font, c.color, QStringLiteral("plain"));
            EXPECT_EQ(label->parentWidget(), parent);
            EXPECT_EQ(label->objectName(), QStringLiteral("plain"));
            // Plain text format, so markup is shown rather than interpreted.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), c.text);
            EXPECT_EQ(label->geometry(), frame);
            // Only pixel size and boldness are compared, since the family can differ by platform.
            EXPECT_EQ(label->font().pixelSize(), c.font.pixelSize());
            EXPECT_EQ(label->font().bold(), c.font.bold());
            if (c.color.isValid()) {
                EXPECT_EQ(label->palette().color(label->foregroundRole()), c.color);
                const QImage drawn = label->grab().toImage();
                bool inkOfColour = false;
                // Scans until the first pixel of exactly that colour is found, which proves the
                // text was drawn in it.
                for (int y = 0; y < drawn.height() && !inkOfColour; ++y) {
                    for (int x = 0; x < drawn.width() && !inkOfColour; ++x)
                        inkOfColour = drawn.pixelColor(x, y).rgb() == c.color.rgb();
                }
                EXPECT_TRUE(inkOfColour) << "the text is drawn in the colour";
            } else if (parent == &window) {
                EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(Qt::blue));
            }
            // Added to an already shown parent, the label is visible without a show() call.
            EXPECT_TRUE(label->isVisible()) << "added to a shown parent, it shows at once";
            // Deleted so the next label starts on a parent with no earlier children.
            delete label;
        }
    }
}

} // namespace
