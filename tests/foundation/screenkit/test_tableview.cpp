/*
 * Tests the screen kit's table view against a fake list screen. Model answers the table's
 * questions from lists of texts and optional height, title and header callbacks, and it records
 * each index path the table asked a cell for and each row it reported as selected. Each test fills
 * a Model and attaches it as both data source and delegate, through makeTable or the same steps by
 * hand. It then checks the geometry, cells, header views, scrolling and selection the table
 * exposes. The expected numbers assume default rows of 44 points, plain section titles of 22 and
 * grouped gaps of 18.
 */
#include "foundation/screenkit/tableview.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A list screen's side of the table: rows of texts per section, optional titles and heights,
// and a record of what the table asked and reported.
struct Model : TableViewDataSource, TableViewDelegate
{
    QList<QStringList> rows;
    QStringList headers;
    QStringList footers;
    TableViewCellStyle cellStyle = TableViewCellStyle::Default;
    std::function<std::optional<qreal>(IndexPath)> rowHeight;
    std::function<std::optional<qreal>(int)> headerHeight;
    std::function<QWidget *(int)> headerView;
    std::function<void(TableViewCell *, IndexPath)> decorate;
    // Every path passed to cellForRowAtIndexPath, duplicates kept, so tests can count how often
    // and how far ahead the table asked.
    QList<IndexPath> asked;
    // Paths in the order the table reported them as selected; a row tapped twice would appear
    // twice.
    QList<IndexPath> selected;

    int numberOfSectionsInTableView(TableView *) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(rows[section].size()); }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        asked << path;
        // cellStyle is read on each call, so a subclass can change it per row before calling this,
        // as Styled in Gallery does.
        auto *cell = new TableViewCell(cellStyle);
        cell->textLabel()->setText(rows[path.section][path.row]);
        // Only some styles have a detail label, so this stays a no-op for cells that return none.
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText(QStringLiteral("详情 %1").arg(path.row));
        if (decorate)
            decorate(cell, path);
        return cell;
    }
    // QStringList::value gives an empty string past the end, so a short or empty headers list
    // means no title for the later sections.
    QString titleForHeaderInSection(TableView *, int section) override { return headers.value(section); }
    QString titleForFooterInSection(TableView *, int section) override { return footers.value(section); }
    std::optional<qreal> heightForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // An empty optional leaves the height to the table; the "height left to the table" case
        // expects 44 for such a row.
        return rowHeight ? rowHeight(path) : std::nullopt;
    }
    std::optional<qreal> heightForHeaderInSection(TableView *, int section) override
    {
        return headerHeight ? headerHeight(section) : std::nullopt;
    }
    QWidget *viewForHeaderInSection(TableView *, int section) override
    {
        return headerView ? headerView(section) : nullptr;
    }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override { selected << path; }
};

// Builds prefix0 … prefix(count-1); numbered("row", 3) gives row0, row1, row2, so a cell's text
// names its own row.
QStringList numbered(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

// The model must outlive the returned table, which keeps only pointers to it as data source and
// delegate.
std::unique_ptr<TableView> makeTable(Model &model, TableViewStyle style = TableViewStyle::Plain,
                                     QSize size = {375, 667})
{
    auto table = std::make_unique<TableView>(style);
    table->resize(size);
    table->setDataSource(&model);
    table->setDelegate(&model);
    table->show();
    // Reloads after show, so the cells exist and are laid out before the caller queries them.
    table->reloadData();
    return table;
}

// Each case lays out a few sections and probes one row's rectangle and the total content height.
// Grouped, no titles: each section is 18 + 2 × 44 + 18 = 124, so section 1 row 0 starts at 124 +
// 18 = 142. Computed heights give rows of 30, 40 and 50, so row 2 sits at 70 and the total is 120.
// A 100-point table header pushes row 0 down to 100.
TEST(TableViewTest, SectionGeometry)
{
    struct Case
    {
        const char *name;
        TableViewStyle style;
        QList<int> rows;
        QStringList headers;
        QStringList footers;
        std::function<std::optional<qreal>(IndexPath)> rowHeight;
        qreal tableHeader;
        IndexPath probe;
        QRectF probeRect;
        qreal contentHeight;
    };
    // clang-format off
    const Case cases[] = {
        {"plain, no titles", TableViewStyle::Plain, {3}, {}, {}, {}, 0,
         {0, 2}, {0, 88, 375, 44}, 132},
        {"plain header title", TableViewStyle::Plain, {2, 2}, {"A", "B"}, {}, {}, 0,
         {1, 0}, {0, 22 + 88 + 22, 375, 44}, 22 * 2 + 44 * 4},
        {"grouped, no titles", TableViewStyle::Grouped, {2, 2}, {}, {}, {}, 0,
         {1, 0}, {0, 18 + 88 + 18 + 18, 375, 44}, 2 * (18 + 88 + 18)},
        {"grouped titles", TableViewStyle::Grouped, {1}, {"设置"}, {"说明"}, {}, 0,
         {0, 0}, {0, 38, 375, 44}, 38 + 44 + 38},
        {"computed heights", TableViewStyle::Plain, {3}, {}, {},
         [](IndexPath p) { return std::optional<qreal>(30 + 10 * p.row); }, 0,
         {0, 2}, {0, 70, 375, 50}, 120},
        {"height left to the table", TableViewStyle::Plain, {2}, {}, {},
         [](IndexPath p) { return p.row ? std::optional<qreal>() : std::optional<qreal>(60); }, 0,
         {0, 1}, {0, 60, 375, 44}, 104},
        {"table header view", TableViewStyle::Plain, {1}, {}, {}, {}, 100,
         {0, 0}, {0, 100, 375, 44}, 144},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        for (int i = 0; i < c.rows.size(); ++i)
            model.rows << numbered(QStringLiteral("行"), c.rows[i]);
        model.headers = c.headers;
        model.footers = c.footers;
        model.rowHeight = c.rowHeight;
        auto table = std::make_unique<TableView>(c.style);
        table->resize(375, 667);
        table->setDataSource(&model);
        table->setDelegate(&model);
        // The header's own height sets how far the rows move down; its width of 10 does not matter
        // for the probe.
        if (c.tableHeader > 0) {
            auto *header = new QWidget;
            header->resize(10, int(c.tableHeader));
            table->setTableHeaderView(header);
        }
        table->show(); // the first show loads the rows
        EXPECT_EQ(table->numberOfSections(), c.rows.size());
        // The rectangle is computed by the table, while the check at 139 reads the geometry the
        // table actually gave the cell; both must agree.
        EXPECT_EQ(table->rectForRowAtIndexPath(c.probe), c.probeRect);
        EXPECT_EQ(table->contentSize().height(), c.contentHeight);
        TableViewCell *cell = table->cellForRowAtIndexPath(c.probe);
        ASSERT_TRUE(cell);
        EXPECT_EQ(QRectF(cell->geometry()), c.probeRect);
        // Cells are expected inside the scrolling content view, not directly inside the table.
        EXPECT_EQ(cell->parentWidget(), table->contentView());
    }
}

// Section 0 gets a title only and section 1 gets a custom 50-point view. The title is markup text
// but must be shown literally, and the custom view sits below section 0's 22-point title and its
// two 44-point rows, at 22 + 88.
TEST(TableViewTest, HeaderViewsAndTitles)
{
    Model model;
    model.rows = {numbered(QStringLiteral("a"), 2), numbered(QStringLiteral("b"), 2)};
    model.headers = {QStringLiteral("标题 <b>0</b>"), QString()};
    // A QPointer turns null once the widget is destroyed, which is how the end of the test sees
    // the old view go.
    QPointer<QWidget> custom;
    model.headerView = [&](int section) -> QWidget * {
        if (section != 1)
            return nullptr;
        custom = new QWidget;
        return custom.data();
    };
    model.headerHeight = [](int section) { return section == 1 ? std::optional<qreal>(50) : std::nullopt; };
    auto table = makeTable(model);
    auto *title = qobject_cast<QLabel *>(table->headerViewForSection(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("标题 <b>0</b>"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(table->rectForHeaderInSection(0), QRectF(0, 0, 375, 22));
    EXPECT_EQ(table->headerViewForSection(1), custom.data());
    EXPECT_EQ(custom->geometry(), QRect(0, 22 + 88, 375, 50));
    QPointer<QWidget> before = custom;
    table->reloadData();
    // The callback runs again on reload and replaces custom, so a different pointer proves a new
    // view was asked for.
    EXPECT_NE(custom.data(), before.data());
    // The old view is only required to be destroyed eventually, so the test polls instead of
    // checking right away.
    EXPECT_TRUE(waitUntil([&] { return before.isNull(); })) << "a reload replaces the views";
}

// One cell per case, 375 wide, checks where the text and detail labels land. The text starts 15
// in, or at 60 when a 30-point icon sits in front of it. The value-1 detail ends 15 from the right
// edge at 360, or at 375 − 33 − 15 = 327 with a disclosure arrow.
TEST(TableViewTest, CellStylesPlaceTheirTexts)
{
    QPixmap icon(30, 30);
    icon.fill(Qt::red);
    struct Case
    {
        const char *name;
        TableViewCellStyle style;
        bool image;
        TableViewCellAccessoryType accessory;
        int textX;
        int detailRight;  // right edge of the detail line (value-1) or -1
        bool detailBelow; // subtitle
    };
    // clang-format off
    const Case cases[] = {
        {"default", TableViewCellStyle::Default, false, TableViewCellAccessoryType::None,
         15, -1, false},
        {"default with image", TableViewCellStyle::Default, true, TableViewCellAccessoryType::None,
         60, -1, false},
        {"value-1", TableViewCellStyle::Value1, false, TableViewCellAccessoryType::None,
         15, 360, false},
        {"value-1 with disclosure", TableViewCellStyle::Value1, false,
         TableViewCellAccessoryType::DisclosureIndicator, 15, 375 - 33 - 15, false},
        {"subtitle", TableViewCellStyle::Subtitle, false, TableViewCellAccessoryType::None,
         15, -1, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableViewCell cell(c.style);
        cell.resize(375, 60);
        // The markup in the text checks that cell labels show it as plain text.
        cell.textLabel()->setText(QStringLiteral("<i>提现</i>"));
        if (cell.detailTextLabel())
            cell.detailTextLabel()->setText(QStringLiteral("100.00"));
        if (c.image)
            cell.imageView()->setPixmap(icon);
        cell.setAccessoryType(c.accessory);
        cell.show();
        // Lets the cell apply its layout before the geometry is read.
        QCoreApplication::processEvents();
        const QRect text = cell.textLabel()->geometry();
        EXPECT_EQ(text.x(), c.textX);
        EXPECT_EQ(cell.imageView()->isVisible(), c.image);
        EXPECT_EQ(cell.textLabel()->textFormat(), Qt::PlainText);
        if (c.detailRight >= 0) {
            // QRect::right() is x + width − 1, hence the + 1 to compare against an exclusive right
            // edge.
            EXPECT_EQ(cell.detailTextLabel()->geometry().right() + 1, c.detailRight);
            EXPECT_EQ(cell.detailTextLabel()->alignment() & Qt::AlignRight, Qt::AlignRight);
            // The main text must end before the right-aligned detail begins, so the two never
            // overlap.
            EXPECT_LE(text.right(), cell.detailTextLabel()->geometry().left());
        }
        if (c.detailBelow) {
            EXPECT_GE(cell.detailTextLabel()->y(), text.bottom());
            EXPECT_EQ(cell.detailTextLabel()->x(), text.x());
        }
    }
}

TEST(TableViewTest, TappingARowSelectsItOnce)
{
    Model model;
    model.rows = {numbered(QStringLiteral("row"), 5)};
    auto table = makeTable(model);
    TableViewCell *first = table->cellForRowAtIndexPath({0, 1});
    TableViewCell *second = table->cellForRowAtIndexPath({0, 3});
    QTest::mouseClick(first, Qt::LeftButton, {}, {100, 20});
    EXPECT_EQ(model.selected, QList<IndexPath>({{0, 1}}));
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath({0, 1}));
    // The 300 ms delay before the press keeps this click apart in time from the previous one.
    QTest::mouseClick(second, Qt::LeftButton, {}, {100, 20}, 300);
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    table->deselectRowAtIndexPath({0, 3}, true);
    EXPECT_FALSE(second->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow());

    table->setAllowsSelection(false);
    QTest::mouseClick(first, Qt::LeftButton, {}, {100, 20}, 300);
    EXPECT_EQ(model.selected.size(), 2);
}

// Row 0's cell is set to no highlight by decorate. Each row is pressed and the colour under the
// finger is grabbed before release. Row 0 must stay white and row 1 must show the highlight, yet
// both rows still reach the delegate.
TEST(TableViewTest, NoHighlightRowsStillSelectButStayTheirColour)
{
    Model model;
    model.rows = {numbered(QStringLiteral("row"), 3)};
    model.decorate = [](TableViewCell *cell, IndexPath path) {
        if (path.row == 0)
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    };
    auto table = makeTable(model);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
        // The pixel is read while the button is still down, the only time a highlight is shown.
        QTest::mousePress(cell, Qt::LeftButton, {}, {300, 20}, 300);
        const QColor pressed = cell->grab().toImage().pixelColor(300, 20);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, {300, 20});
        EXPECT_EQ(pressed, row == 0 ? QColor(Qt::white) : TableViewCell::highlightColor());
    }
    EXPECT_EQ(model.selected, QList<IndexPath>({{0, 0}, {0, 1}}));
}

// Pressing on row 5 highlights it. Moving the finger 100 points up in 10-point steps, 16 ms apart,
// must drop the highlight, scroll the list and select nothing. The test expects the 100 points of
// travel to end with an offset of 90.
TEST(TableViewTest, DraggingOverARowSelectsNothing)
{
    Model model;
    model.rows = {numbered(QStringLiteral("row"), 40)};
    auto table = makeTable(model);
    TableViewCell *cell = table->cellForRowAtIndexPath({0, 5});
    // The finger's start is kept in global coordinates because the cell itself moves as the
    // content scrolls.
    const QPoint global = cell->mapToGlobal(QPoint(100, 20));
    QTest::mousePress(cell, Qt::LeftButton, {}, {100, 20});
    EXPECT_TRUE(cell->isHighlighted());
    for (int dy = 10; dy <= 100; dy += 10)
        QTest::mouseMove(cell, cell->mapFromGlobal(global - QPoint(0, dy)), 16);
    EXPECT_FALSE(cell->isHighlighted());
    QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->mapFromGlobal(global - QPoint(0, 100)), 200);
    EXPECT_TRUE(model.selected.isEmpty());
    EXPECT_EQ(table->contentOffset(), QPointF(0, 90));
}

// With 200 rows the table must not build them all at once. Row 199 is only asked for after
// scrolling to the bottom, where the offset is 200 × 44 − 667 = 8133, and it is asked for exactly
// once.
TEST(TableViewTest, CellsAreAskedForAsTheyComeNear)
{
    Model model;
    model.rows = {numbered(QStringLiteral("row"), 200)};
    auto table = makeTable(model);
    // 667 points of list and a screen on either side: rows up to 2 * 667 / 44.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0}));
    // Querying the table must not create a cell, so the far row is still absent here.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 199}));
    for (const IndexPath &path : std::as_const(model.asked))
        EXPECT_LE(path.row, 2 * 667 / 44);
    table->scrollToRowAtIndexPath({0, 199}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y(), 200 * 44 - 667);
    TableViewCell *last = table->cellForRowAtIndexPath({0, 199});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->textLabel()->text(), QStringLiteral("row199"));
    EXPECT_TRUE(table->visibleCells().contains(last));
    // Row 0 may still have a cell after the scroll, but it must no longer count as visible.
    EXPECT_FALSE(table->visibleCells().contains(table->cellForRowAtIndexPath({0, 0})));
    EXPECT_EQ(model.asked.count(IndexPath{0, 199}), 1);
}

// A, B, C with B selected. Inserting X and Y gives A X B Y C: the paths are given out of order and
// name rows of the new list, B keeps its cell and moves to row 2 at y 88, and section 1 starts at
// 5 × 44. Deleting rows 0 and 2 of that list, A and B, leaves X Y C and clears the selection.
TEST(TableViewTest, InsertAndDeleteRowsOfASection)
{
    Model model;
    model.rows = {{"A", "B", "C"}, {"Z"}};
    auto table = makeTable(model);
    table->selectRowAtIndexPath({0, 1}, false, TableViewScrollPosition::None);
    QPointer<TableViewCell> b = table->cellForRowAtIndexPath({0, 1});

    model.rows[0].insert(1, QStringLiteral("X"));
    model.rows[0].insert(3, QStringLiteral("Y"));
    // The model is changed first, so the table reads the new row count from the data source.
    table->insertRowsAtIndexPaths({{0, 3}, {0, 1}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), QStringLiteral("X"));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), b.data()) << "existing rows keep their cells";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), QStringLiteral("Y"));
    EXPECT_EQ(b->y(), 88);
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath({0, 2})) << "the selection moves with its row";
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 5 * 44);

    model.rows[0].removeAt(0);
    model.rows[0].removeAt(1); // "B", now at 1
    // Delete paths name rows as they were before this delete; the model removes A, then B, which
    // has moved to index 1.
    table->deleteRowsAtIndexPaths({{0, 0}, {0, 2}}, TableViewRowAnimation::Fade);
    QStringList texts;
    for (int r = 0; r < table->numberOfRowsInSection(0); ++r)
        texts << table->cellForRowAtIndexPath({0, r})->textLabel()->text();
    EXPECT_EQ(texts, QStringList({"X", "Y", "C"}));
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "the selected row went";
    // With the Fade animation the deleted cell is expected to go only some time later, so the test
    // polls for it.
    EXPECT_TRUE(waitUntil([&] { return b.isNull(); }));
    ASSERT_TRUE(waitUntil([&] {
        // C slides from 176 to 88 over time, so the test waits for the end position.
        return table->cellForRowAtIndexPath({0, 2})->y() == 88;
    })) << "the rows below slide up";
}

// Each case tells the table of an insert or delete that the new data does not match, such as an
// insert past the end, an insert into a missing section, or a delete that removed nothing. The
// table is expected to fall back to the data source's rows, so its count and texts match
// model.rows afterwards.
TEST(TableViewTest, ChangeTheDataSourceDisagreesWithReloadsInstead)
{
    struct Case
    {
        const char *name;
        bool insert;
        QList<IndexPath> paths;
        QStringList rows;
    };
    const Case cases[] = {
        {"insert without the new row", true, {{0, 1}}, {"A", "B"}},
        {"insert past the end", true, {{0, 5}}, {"A", "B", "C"}},
        {"insert into a missing section", true, {{3, 0}}, {"A", "B", "C"}},
        {"delete a missing row", false, {{0, 7}}, {"A"}},
        {"delete without removing", false, {{0, 0}}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.rows = {{"A", "B"}};
        auto table = makeTable(model);
        model.rows[0] = c.rows;
        if (c.insert)
            table->insertRowsAtIndexPaths(c.paths, TableViewRowAnimation::Automatic);
        else
            table->deleteRowsAtIndexPaths(c.paths, TableViewRowAnimation::Automatic);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(table->cellForRowAtIndexPath({0, r})->textLabel()->text(), c.rows[r]);
    }
}

// Two sections of 20 rows with titles, each 22 + 20 × 44 = 902 tall. Section 0's title stays at
// the top of the visible area while its section scrolls under it, but it never goes above 0 when
// pulled down to −50. Once section 1's title reaches the top, section 0's title is held at 902 −
// 22 = 880, just above it.
TEST(TableViewTest, PlainSectionHeadersStayOnTopOfTheirSection)
{
    Model model;
    model.rows = {numbered(QStringLiteral("a"), 20), numbered(QStringLiteral("b"), 20)};
    model.headers = {QStringLiteral("一月"), QStringLiteral("二月")};
    auto table = makeTable(model);
    QWidget *first = table->headerViewForSection(0);
    QWidget *second = table->headerViewForSection(1);
    struct Step
    {
        qreal offset;
        int firstY;
        int secondY;
    };
    const qreal sectionHeight = 22 + 20 * 44;
    const Step steps[] = {
        {0, 0, int(sectionHeight)},
        {-50, 0, int(sectionHeight)},
        {300, 300, int(sectionHeight)},
        {sectionHeight - 10, int(sectionHeight - 22), int(sectionHeight)},
        {sectionHeight + 100, int(sectionHeight - 22), int(sectionHeight + 100)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.offset);
        table->setContentOffset({0, step.offset});
        EXPECT_EQ(first->y(), step.firstY);
        EXPECT_EQ(second->y(), step.secondY);
    }
}

// In a grouped table the title scrolls with its section: at an offset of 200 it stays at y 0 in
// the content.
TEST(TableViewTest, GroupedTablesDrawNoFloatingHeaders)
{
    Model model;
    model.rows = {numbered(QStringLiteral("a"), 20)};
    model.headers = {QStringLiteral("账户")};
    auto table = makeTable(model, TableViewStyle::Grouped);
    table->setContentOffset({0, 200});
    EXPECT_EQ(table->headerViewForSection(0)->y(), 0);
    EXPECT_EQ(qobject_cast<QLabel *>(table->headerViewForSection(0))->text(), QStringLiteral("账户"));
}

// A 28-point rounded square in the given colour, with transparent corners, used as a row icon in
// Gallery.
QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect(), 6, 6);
    return pixmap;
}

TEST(TableViewTest, Gallery)
{
    Model plain;
    plain.rows = {{"默认样式", "带图片", "带箭头"}, {"余额", "冻结金额"}, {"任务名称", "另一条"}};
    plain.headers = {QStringLiteral("默认"), QStringLiteral("数值"), QStringLiteral("副标题")};
    auto table = std::make_unique<TableView>(TableViewStyle::Plain);
    // Picks the cell style from the section before the base builds the cell, since Model reads
    // cellStyle when it creates one. It adds an icon to row 0,1, an arrow to every row 1 and to
    // all of section 1, and a grey background to row 2,1.
    struct Styled : Model
    {
        TableViewCell *cellForRowAtIndexPath(TableView *t, const IndexPath &path) override
        {
            cellStyle = path.section == 0   ? TableViewCellStyle::Default
                        : path.section == 1 ? TableViewCellStyle::Value1
                                            : TableViewCellStyle::Subtitle;
            TableViewCell *cell = Model::cellForRowAtIndexPath(t, path);
            if (path == IndexPath{0, 1})
                cell->imageView()->setPixmap(swatch(QColor(234, 39, 96)));
            if (path.row == 1 || path.section == 1)
                cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
            if (path == IndexPath{2, 1})
                cell->setBackgroundColor(QColor(242, 242, 242));
            return cell;
        }
    } styled;
    styled.rows = plain.rows;
    styled.headers = plain.headers;
    table->resize(375, 667);
    table->setDataSource(&styled);
    table->setDelegate(&styled);
    table->show();
    // The selection is made before the image is taken, so the picture also shows a selected row.
    table->selectRowAtIndexPath({0, 2}, false, TableViewScrollPosition::None);
    saveGallery(table.get(), QStringLiteral("tableview-plain"));

    // The footers are set only after the plain table is drawn, so only the grouped table shows the
    // footer under section 1.
    styled.footers = {QString(), QStringLiteral("每月可提现两次")};
    auto grouped = std::make_unique<TableView>(TableViewStyle::Grouped);
    grouped->resize(375, 667);
    grouped->setDataSource(&styled);
    grouped->setDelegate(&styled);
    grouped->show();
    saveGallery(grouped.get(), QStringLiteral("tableview-grouped"));
}

} // namespace
