#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/util/fonts.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString kFace = QStringLiteral("HelveticaNeue-Light");

// What a user sees of the markup: the plain text and the format of each run.
struct TextRun
{
    QString text;
    int pixelSize;
    QColor color;
};

QList<TextRun> runsOf(const QString &markup)
{
    QTextDocument doc;
    doc.setHtml(RichTextLabel::translateFontMarkup(markup));
    QList<TextRun> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            runs.append({fragment.text(), format.font().pixelSize(),
                         format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor()});
        }
    }
    return runs;
}

QString plainOf(const QString &markup)
{
    QTextDocument doc;
    doc.setHtml(RichTextLabel::translateFontMarkup(markup));
    return doc.toPlainText();
}

TEST(RichTextLabelTest, FontRunsBecomePixelSizedColouredSpans)
{
    // The task progress figures: three runs, the size printed with "%f".
    const QString markup =
        QStringLiteral("<font face='HelveticaNeue-Light' size=15.000000 color='#ff0000'>3</font>"
                       "<font face='HelveticaNeue-Light' size=15.000000 color='#333333'>单</font>"
                       "<font face=\"HelveticaNeue-Light\" size=\"16\" color=#919191>(0.00金币)</font>");
    const QList<TextRun> runs = runsOf(markup);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].text, QStringLiteral("3"));
    EXPECT_EQ(runs[0].pixelSize, 15);
    EXPECT_EQ(runs[0].color, QColor(255, 0, 0));
    EXPECT_EQ(runs[1].text, QStringLiteral("单"));
    EXPECT_EQ(runs[1].color, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(runs[2].pixelSize, 16);
    EXPECT_EQ(runs[2].color, QColor(0x91, 0x91, 0x91));
    const QString translated = RichTextLabel::translateFontMarkup(markup);
    EXPECT_FALSE(translated.contains(QLatin1String("<font"))) << "no HTML size steps left";
    EXPECT_TRUE(translated.contains(QLatin1String("font-size:15px")));
}

TEST(RichTextLabelTest, ColoursPrintedWithoutLeadingZeros)
{
    struct Case
    {
        QString color;
        QColor expected;
    };
    const QList<Case> cases = {
        {"#ff", QColor(0, 0, 0xff)},
        {"#51473e", QColor(0x51, 0x47, 0x3e)},
        {"#5B5B5B", QColor(0x5b, 0x5b, 0x5b)},
        {"red", QColor(255, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color.toStdString());
        const QList<TextRun> runs = runsOf(QStringLiteral("<font size=14 color='%1'>x</font>").arg(c.color));
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].color, c.expected);
    }
}

TEST(RichTextLabelTest, HostileValuesStayText)
{
    // A review reason from a reply, dropped into the phone's markup.
    struct Case
    {
        const char *name;
        QString value;
    };
    const QList<Case> cases = {
        {"closes the run and opens a link", "</font><a href='http://evil'>点我</a><font>"},
        {"an image", "<img src='file:///etc/passwd'>"},
        {"a table and a style", "<table><tr><td style='font-size:99px'>x</td></tr></table>"},
        {"entities and ampersands", "&lt;b&gt; & &amp; &#x41;"},
        {"quotes in attributes", "' color='#00ff00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString markup =
            RichTextLabel::fontRun(QStringLiteral("审核未通过的原因,") + c.value, kFace, 16, 0xff0000);
        const QList<TextRun> runs = runsOf(markup);
        ASSERT_EQ(runs.size(), 1) << RichTextLabel::translateFontMarkup(markup).toStdString();
        EXPECT_EQ(runs[0].text, QStringLiteral("审核未通过的原因,") + c.value);
        EXPECT_EQ(runs[0].color, QColor(255, 0, 0));
        EXPECT_EQ(runs[0].pixelSize, 16);
    }

    // Markup written by hand with a raw value: tags other than font runs show as text.
    EXPECT_EQ(plainOf(QStringLiteral("<font size=14>a<b>b</b></font><script>x</script>")),
              QStringLiteral("a<b>b</b><script>x</script>"));
    // A close without its open, and a stray '>' are text; an unclosed run closes at the end.
    EXPECT_EQ(plainOf(QStringLiteral("</font>1 > 0<font size=12>open")), QStringLiteral("</font>1 > 0open"));
    // Attribute values that are not what they claim are dropped.
    const QString translated = RichTextLabel::translateFontMarkup(
        QStringLiteral("<font face='x;color:red' size='1e9' color='url(evil)'>t</font>"));
    EXPECT_EQ(translated, QStringLiteral("<span style=\"\">t</span>"));
}

// Qt's regular expressions match nothing in a text that is not valid UTF-16: one unpaired
// surrogate from a reply used to turn the whole markup into visible text.
TEST(RichTextLabelTest, AnUnpairedSurrogateAnywhereLeavesTheRunsReadable)
{
    const QString replacement{QChar(QChar::ReplacementCharacter)};
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDC4D));
    const QString open = QStringLiteral("<font face='Nowhere' size=15 color='#ff0000'>");
    const QString close = QStringLiteral("</font>");
    const QString span = QStringLiteral("<span style=\"font-family:'%1'; font-size:15px; color:#ff0000\">")
                             .arg(systemFontOfSize(12).family());
    struct Case
    {
        const char *name;
        QString markup;
        QString expected;
    };
    const Case cases[] = {
        {"high before", high + open + "3" + close, replacement + span + "3</span>"},
        {"low before", low + open + "3" + close, replacement + span + "3</span>"},
        {"high inside the run", open + "3" + high + "单" + close, span + "3" + replacement + "单</span>"},
        {"low inside the run", open + "3" + low + "单" + close, span + "3" + replacement + "单</span>"},
        {"high after", open + "3" + close + "x" + high, span + "3</span>x" + replacement},
        {"low after", open + "3" + close + "x" + low, span + "3</span>x" + replacement},
        {"pair in the wrong order between runs", open + "3" + close + low + high + open + "4" + close,
         span + "3</span>" + replacement + replacement + span + "4</span>"},
        {"a real pair stays", open + "3" + high + low + close, span + "3" + high + low + "</span>"},
        // In an attribute the value is no longer a face name, so only the face goes.
        {"high inside a face",
         QStringLiteral("<font face='Nowhere") + high + QStringLiteral("' size=15 color='#ff0000'>3</font>"),
         QStringLiteral("<span style=\"font-size:15px; color:#ff0000\">3</span>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RichTextLabel::translateFontMarkup(c.markup), c.expected);
        RichTextLabel label;
        label.setMarkup(c.markup);
        EXPECT_FALSE(label.text().contains(QLatin1String("&lt;font"))) << "the markup shows as text";
    }
}

// A quote in a face once ended the face's value, and the rest of the face added attributes of
// its own (found by fuzzing): a face is a name or nothing, never a size or a colour.
TEST(RichTextLabelTest, AFaceCannotAddAttributes)
{
    const struct
    {
        const char *name;
        QString face;
    } cases[] = {
        {"a colour after a quote", "x' color='#00ff00"},
        {"a size after a quote", "x' size='99"},
        {"an unquoted colour", "'color=red"},
        {"double quotes", "x\" color=\"#00ff00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TextRun> runs = runsOf(RichTextLabel::fontRun(QStringLiteral("审核"), c.face, 16, 0xff0000));
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].text, QStringLiteral("审核"));
        EXPECT_EQ(runs[0].color, QColor(255, 0, 0));
        EXPECT_EQ(runs[0].pixelSize, 16);
        EXPECT_EQ(RichTextLabel::translateFontMarkup(RichTextLabel::fontRun(QStringLiteral("t"), c.face, 16, 0xff0000)),
                  QStringLiteral("<span style=\"font-size:16px; color:#ff0000\">t</span>"))
            << "the face is dropped as a whole";
    }
}

// A single line too wide for the label ends in "…" inside it, drawn in the run where it is cut;
// a line that fits, a wrapping label and lines of its own are drawn as QLabel draws them.
TEST(RichTextLabelTest, ALineTooWideEndsInAnEllipsisInside)
{
    const QString caption = QStringLiteral("本月分成：");
    const QString digits(60, QLatin1Char('9'));
    const QString longLine = RichTextLabel::fontRun(caption, kFace, 14, 0x51473e)
                             + RichTextLabel::fontRun(digits, kFace, 14, 0xff0000)
                             + RichTextLabel::fontRun(QStringLiteral("金币"), kFace, 14, 0x51473e);
    const QString whole = caption + digits + QStringLiteral("金币");
    struct Case
    {
        const char *name;
        QString markup;
        int width;
        bool wordWrap;
        bool shortened;
    };
    const Case cases[] = {
        {"fits", longLine, 800, false, false},
        {"too wide", longLine, 160, false, true},
        {"a wrapping label wraps", longLine, 160, true, false},
        {"lines of its own", longLine + QStringLiteral("<br>") + longLine, 160, false, false},
    };
    PhoneWindow window;
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = new RichTextLabel(&window);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(c.wordWrap);
        label->setMarkup(c.markup);
        label->setGeometry(5, 20, c.width, 20);
        label->show();
        const QString shown = label->displayedText();
        if (!c.shortened) {
            EXPECT_EQ(shown, plainOf(c.markup));
            delete label;
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(label->markup(), c.markup) << "the label keeps the whole markup";
        // Right-aligned, the line ends inside the label: its last column stays blank where a cut
        // line would run on through it.
        const QImage pixels = label->grab().toImage();
        const QColor background = pixels.pixelColor(0, 0);
        for (int y = 0; y < pixels.height(); ++y)
            EXPECT_EQ(pixels.pixelColor(pixels.width() - 1, y), background) << y;
        delete label;
    }
    auto *shortened = new RichTextLabel(&window);
    shortened->setMarkup(longLine);
    shortened->setGeometry(10, 60, 200, 20);
    shortened->show();
    auto *cut = new QLabel(RichTextLabel::translateFontMarkup(longLine), &window);
    cut->setGeometry(10, 90, 200, 20);
    cut->show();
    saveGallery(&window, QStringLiteral("rich_text_label_tail_truncation"));
}

TEST(RichTextLabelTest, LabelShowsTheBalanceLine)
{
    PhoneWindow window;
    window.show();
    auto *label = new RichTextLabel(&window);
    label->setGeometry(10, 84, 365, 34);
    label->setMarkup(RichTextLabel::fontRun(QStringLiteral("可提现金额："), kFace, 15, 0x5b5b5b)
                     + RichTextLabel::fontRun(QStringLiteral("12.50"), kFace, 15, 0xff0000)
                     + RichTextLabel::fontRun(QStringLiteral("金币"), kFace, 15, 0x5b5b5b));
    label->show();
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    const QImage pixels = label->grab().toImage();
    bool red = false;
    for (int x = 0; x < pixels.width() && !red; ++x) {
        for (int y = 0; y < pixels.height() && !red; ++y) {
            const QColor c = pixels.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_TRUE(red) << "the balance is drawn in red";
    auto *hostile = new RichTextLabel(&window);
    hostile->setGeometry(5, 140, 365, 100);
    hostile->setWordWrap(true);
    hostile->setMarkup(
        RichTextLabel::fontRun(QStringLiteral("审核状态: "), kFace, 16, 0x51473e)
        + RichTextLabel::fontRun(QStringLiteral("审核未通过的原因,</font><b>截图不清楚</b>"), kFace, 16, 0xff0000));
    hostile->show();
    saveGallery(&window, QStringLiteral("rich_text_label"));
}

} // namespace
