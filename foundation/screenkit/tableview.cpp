/*
 * Shows sections of rows in a scrolling surface, fed by a data source for counts, cells and
 * titles, and by a delegate for views, heights and events. reloadData builds one Section record
 * per section, holding a null cell slot plus y and height for each row, along with header and
 * footer views and their heights. relayout then runs computeGeometry to assign positions,
 * placeViews to size the widgets, and ensureCells to ask for cells only near the visible area.
 * Each scroll fills in more cells and, in plain style, pins section headers to the top. Row
 * inserts and deletes are checked against the data source's counts and fall back to a full reload
 * on mismatch. The selection is held as one index path, which is shifted as rows move.
 */
#include "foundation/screenkit/tableview.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/logging.h"
#include "foundation/util/fonts.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

constexpr qreal kGroupedTitledHeight = 38;
constexpr int kTitleMargin = 15;
const QColor kPlainHeaderBackground(247, 247, 247);
const QColor kGroupedTitleGrey(109, 109, 114);

} // namespace

int TableViewDataSource::numberOfSectionsInTableView(TableView *)
{
    // By default the table has one section. Empty titles mean no title view is built.
    return 1;
}

QString TableViewDataSource::titleForHeaderInSection(TableView *, int)
{
    return {};
}

QString TableViewDataSource::titleForFooterInSection(TableView *, int)
{
    return {};
}

std::optional<qreal> TableViewDelegate::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // An empty optional tells the table to use its own height, so a delegate overrides only what
    // it returns.
    return std::nullopt;
}

std::optional<qreal> TableViewDelegate::heightForHeaderInSection(TableView *, int)
{
    return std::nullopt;
}

std::optional<qreal> TableViewDelegate::heightForFooterInSection(TableView *, int)
{
    return std::nullopt;
}

QWidget *TableViewDelegate::viewForHeaderInSection(TableView *, int)
{
    return nullptr;
}

QWidget *TableViewDelegate::viewForFooterInSection(TableView *, int)
{
    return nullptr;
}

void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}

void TableViewDelegate::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}

TableView::TableView(TableViewStyle style, QWidget *parent)
    : ScrollSurface(parent), m_style(style), m_sectionHeaderHeight(style == TableViewStyle::Plain ? 22 : 18),
      m_sectionFooterHeight(style == TableViewStyle::Plain ? 22 : 18)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Plain ? QColor(Qt::white) : groupedBackgroundColor());
    // Each scroll may bring unbuilt rows into range and move the pinned headers.
    connect(this, &ScrollSurface::scrollViewDidScroll, this, [this] {
        ensureCells();
        floatHeaders();
    });
}

TableView::~TableView() = default;

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    placeViews();
    viewport()->update();
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    placeViews();
    viewport()->update();
}

void TableView::setSeparatorInset(qreal left)
{
    m_separatorInset = left;
    placeViews();
    viewport()->update();
}

void TableView::setAllowsSelection(bool allows)
{
    m_allowsSelection = allows;
    // Turning selection off also clears the current selection and its cell highlight.
    if (!allows && m_selected)
        deselectRowAtIndexPath(*m_selected, false);
}

void TableView::setTableHeaderView(QWidget *view)
{
    replaceEdgeView(m_tableHeaderView, view);
}

void TableView::setTableFooterView(QWidget *view)
{
    replaceEdgeView(m_tableFooterView, view);
}

void TableView::replaceEdgeView(QPointer<QWidget> &slot, QWidget *view)
{
    if (slot == view)
        return;
    discard(slot);
    slot = view;
    if (view) {
        // The edge view scrolls with the rows. Its height shifts every section, which is why a
        // full relayout follows.
        view->setParent(contentView());
        view->show();
    }
    relayout();
    // The rules painted below the last row move with the header and stop at a footer.
    viewport()->update();
}

QList<int> TableView::rowCounts() const
{
    QList<int> counts;
    for (const Section &section : m_sections)
        counts.append(int(section.cells.size()));
    return counts;
}

QHash<TableViewCell *, int> TableView::cellTops() const
{
    QHash<TableViewCell *, int> tops;
    for (const Section &section : m_sections) {
        for (const auto &cell : section.cells) {
            // Only cells already built are recorded, keyed by widget with their current y, as the
            // "before" state for slideMoved.
            if (cell)
                tops.insert(cell, cell->y());
        }
    }
    return tops;
}

void TableView::relayout()
{
    computeGeometry();
    placeViews();
    ensureCells();
}

void TableView::discard(QWidget *widget)
{
    if (!widget)
        return;
    // A tapped row may reload the table from inside its own mouse handler.
    widget->hide();
    // Destruction waits for the event loop, so the handler returns into a live widget, while
    // hiding takes it off screen at once.
    widget->deleteLater();
}

void TableView::discardSectionViews(Section &section)
{
    for (const auto &cell : std::as_const(section.cells))
        discard(cell);
    discard(section.header);
    discard(section.footer);
}

int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < m_sections.size() ? int(m_sections[section].cells.size()) : 0;
}

bool TableView::isValid(const IndexPath &indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < m_sections.size() && indexPath.row >= 0
           && indexPath.row < m_sections[indexPath.section].cells.size();
}

void TableView::reloadData()
{
    // This is set first so that layoutContent and showEvent do not trigger a second load.
    m_loaded = true;
    for (Section &section : m_sections)
        discardSectionViews(section);
    m_sections.clear();
    m_selected.reset();
    if (m_dataSource) {
        // Negative counts from the data source are treated as 0.
        const int sections = std::max(0, m_dataSource->numberOfSectionsInTableView(this));
        for (int s = 0; s < sections; ++s) {
            Section section;
            const int rows = std::max(0, m_dataSource->numberOfRowsInSection(this, s));
            // Cell slots start null and are filled later by ensureCells.
            section.cells.resize(rows);
            section.rowY.resize(rows);
            section.rowHeight.resize(rows);
            m_sections.append(section);
            buildSectionViews(s);
        }
    }
    relayout();
    viewport()->update();
}

void TableView::buildSectionViews(int index)
{
    Section &section = m_sections[index];
    const bool grouped = m_style == TableViewStyle::Grouped;
    // Headers and footers go through the same steps. A delegate view wins over a data-source
    // title.
    for (const bool header : {true, false}) {
        QWidget *view = nullptr;
        if (m_delegate)
            view = header ? m_delegate->viewForHeaderInSection(this, index)
                          : m_delegate->viewForFooterInSection(this, index);
        const bool fromDelegate = view != nullptr;
        QString title;
        if (!view && m_dataSource) {
            title = header ? m_dataSource->titleForHeaderInSection(this, index)
                           : m_dataSource->titleForFooterInSection(this, index);
            if (!title.isEmpty())
                view = makeTitleView(title, header, index);
        }
        std::optional<qreal> height;
        if (m_delegate)
            height = header ? m_delegate->heightForHeaderInSection(this, index)
                            : m_delegate->heightForFooterInSection(this, index);
        const qreal standard = header ? m_sectionHeaderHeight : m_sectionFooterHeight;
        // Fallback heights: a delegate view takes the standard height, and a title takes 38 in
        // grouped style or the standard height in plain. With nothing, grouped still keeps the
        // standard gap while plain collapses to 0.
        if (!height) {
            if (fromDelegate)
                height = standard;
            else if (!title.isEmpty())
                height = grouped ? kGroupedTitledHeight : standard;
            else
                height = grouped ? standard : 0;
        }
        if (view) {
            view->setParent(contentView());
            // A view with zero or negative height is kept but hidden.
            view->setVisible(*height > 0);
        }
        if (header) {
            section.header = view;
            section.headerHeight = std::max<qreal>(0, *height);
        } else {
            section.footer = view;
            section.footerHeight = std::max<qreal>(0, *height);
        }
    }
}

QWidget *TableView::makeTitleView(const QString &title, bool header, int section) const
{
    auto *label = new Label;
    label->setObjectName(header ? QStringLiteral("sectionHeader%1").arg(section)
                                : QStringLiteral("sectionFooter%1").arg(section));
    label->setTextFormat(Qt::PlainText);
    // Only footers wrap, because headers stay on one line.
    label->setWordWrap(!header);
    QPalette p = label->palette();
    if (m_style == TableViewStyle::Plain) {
        label->setText(title);
        label->setFont(boldSystemFontOfSize(14));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(kTitleMargin, 0, kTitleMargin, 0);
        p.setColor(QPalette::Window, kPlainHeaderBackground);
        p.setColor(QPalette::WindowText, Qt::black);
        label->setAutoFillBackground(true);
    } else {
        // Grouped headers are upper-cased and bottom-aligned 7 pixels above the rows. Footers are
        // top-aligned 7 pixels below them.
        label->setText(header ? title.toUpper() : title);
        label->setFont(systemFontOfSize(header ? 14 : 13));
        label->setAlignment(Qt::AlignLeft | (header ? Qt::AlignBottom : Qt::AlignTop));
        label->setContentsMargins(kTitleMargin, header ? 0 : 7, kTitleMargin, header ? 7 : 0);
        p.setColor(QPalette::WindowText, kGroupedTitleGrey);
    }
    label->setPalette(p);
    // Title labels let taps through to whatever lies beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void TableView::computeGeometry()
{
    // Positions accumulate downward. Example: a 40-high table header, a 22-high section header,
    // two 44-high rows and no footer give headerY 40, rows at 62 and 106, and footerY 150.
    qreal y = m_tableHeaderView ? m_tableHeaderView->height() : 0;
    for (int s = 0; s < m_sections.size(); ++s) {
        Section &section = m_sections[s];
        section.headerY = y;
        y += section.headerHeight;
        for (int r = 0; r < section.cells.size(); ++r) {
            qreal height = m_rowHeight;
            if (m_delegate) {
                // The delegate is asked for every row's height on each relayout. Negative answers
                // clamp to 0.
                if (const auto asked = m_delegate->heightForRowAtIndexPath(this, {s, r}))
                    height = std::max<qreal>(0, *asked);
            }
            section.rowY[r] = y;
            section.rowHeight[r] = height;
            y += height;
        }
        section.footerY = y;
        y += section.footerHeight;
    }
    if (m_tableFooterView)
        y += m_tableFooterView->height();
    setContentSize(QSizeF(boundsSize().width(), y));
}

void TableView::placeViews()
{
    const int width = viewport()->width();
    if (m_tableHeaderView)
        m_tableHeaderView->setGeometry(0, 0, width, m_tableHeaderView->height());
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        if (section.header)
            section.header->setGeometry(QRectF(0, section.headerY, width, section.headerHeight).toRect());
        if (section.footer)
            section.footer->setGeometry(QRectF(0, section.footerY, width, section.footerHeight).toRect());
        for (int r = 0; r < section.cells.size(); ++r) {
            if (section.cells[r])
                placeCell(s, r);
        }
    }
    if (m_tableFooterView) {
        // The table footer is pinned to the bottom of the content size.
        const qreal y = contentSize().height() - m_tableFooterView->height();
        m_tableFooterView->setGeometry(0, qRound(y), width, m_tableFooterView->height());
    }
    // Headers were just put back at their natural y, so they are pinned again for the current
    // offset.
    floatHeaders();
}

void TableView::placeCell(int s, int r)
{
    const Section &section = m_sections[s];
    TableViewCell *cell = section.cells[r];
    cell->setGeometry(QRectF(0, section.rowY[r], viewport()->width(), section.rowHeight[r]).toRect());
    if (m_separatorStyle == TableViewCellSeparatorStyle::None) {
        // No separators are drawn; -1 is passed as the inset.
        cell->setSeparators(-1, false, m_separatorColor);
    } else if (m_style == TableViewStyle::Grouped) {
        const bool last = r == section.cells.size() - 1;
        // In grouped style, the last row's separator spans the full width, and only the first row
        // gets the top line.
        cell->setSeparators(last ? 0 : m_separatorInset, r == 0, m_separatorColor);
    } else {
        cell->setSeparators(m_separatorInset, false, m_separatorColor);
    }
}

void TableView::ensureCells()
{
    if (!m_dataSource || m_sections.isEmpty())
        return;
    // The rows in view and a screen's height on either side.
    const qreal height = boundsSize().height();
    // The band covers one screen above the view down to two screens below its top. Example: height
    // 600 at offset 1000 covers content y 400 to 2200.
    const qreal top = contentOffset().y() - height;
    const qreal bottom = contentOffset().y() + 2 * height;
    for (int s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].footerY < top || m_sections[s].headerY > bottom)
            continue;
        for (int r = 0; r < m_sections[s].cells.size(); ++r) {
            // The reference is taken again on each row because the data-source call below may
            // change m_sections.
            Section &section = m_sections[s];
            if (section.cells[r] || section.rowY[r] + section.rowHeight[r] < top || section.rowY[r] > bottom)
                continue;
            TableViewCell *cell = m_dataSource->cellForRowAtIndexPath(this, {s, r});
            if (!cell) {
                qCWarning(lcTable) << "data source gave no cell for row" << r << "of section" << s;
                // A placeholder fills the slot, so the row is not asked for again on every scroll.
                cell = new TableViewCell;
            }
            // The data source may have changed the table meanwhile.
            if (!isValid({s, r}) || m_sections[s].cells[r]) {
                discard(cell);
                continue;
            }
            m_sections[s].cells[r] = cell;
            cell->setParent(contentView());
            // Selection set before the cell existed is applied here.
            cell->setSelected(m_selected == IndexPath{s, r});
            placeCell(s, r);
            if (m_delegate)
                m_delegate->willDisplayCell(this, cell, {s, r});
            cell->show();
            // Cells stay below header views, which floatHeaders raises.
            cell->lower();
        }
    }
}

void TableView::floatHeaders()
{
    if (m_style != TableViewStyle::Plain)
        return;
    const qreal top = contentOffset().y() + contentInset().top();
    for (const Section &section : std::as_const(m_sections)) {
        if (!section.header)
            continue;
        // A pinned header stays at the view's top, but no lower than where its section's footer
        // ends, and no higher than its own place. Example: headerY 100, height 22 and section end
        // 400 give y 250 for a top of 250, 378 for a top of 390, and 100 for a top of 50.
        qreal y = std::max(section.headerY, top);
        y = std::min(y, section.footerY + section.footerHeight - section.headerHeight);
        y = std::max(y, section.headerY);
        section.header->move(0, qRound(y));
        section.header->raise();
    }
}

void TableView::layoutContent()
{
    if (!m_loaded && m_dataSource) {
        // The first layout with a data source loads the data lazily.
        reloadData();
        return;
    }
    relayout();
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    return isValid(indexPath) ? m_sections[indexPath.section].cells[indexPath.row].data() : nullptr;
}

QList<TableViewCell *> TableView::visibleCells() const
{
    // Only cells intersecting the exact viewport count, not the wider band ensureCells builds.
    const QRectF visible(contentOffset(), boundsSize());
    QList<TableViewCell *> cells;
    for (int s = 0; s < m_sections.size(); ++s) {
        for (int r = 0; r < m_sections[s].cells.size(); ++r) {
            TableViewCell *cell = m_sections[s].cells[r];
            if (cell && rectForRowAtIndexPath({s, r}).intersects(visible))
                cells.append(cell);
        }
    }
    return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (int s = 0; s < m_sections.size(); ++s) {
        const qsizetype r = m_sections[s].cells.indexOf(cell);
        if (r >= 0)
            return IndexPath{s, int(r)};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        for (int r = 0; r < section.cells.size(); ++r) {
            // The point is in content coordinates. Points on headers, footers or below the last
            // row give no path.
            if (point.y() >= section.rowY[r] && point.y() < section.rowY[r] + section.rowHeight[r])
                return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    if (!isValid(indexPath))
        return {};
    const Section &section = m_sections[indexPath.section];
    return QRectF(0, section.rowY[indexPath.row], boundsSize().width(), section.rowHeight[indexPath.row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    return QRectF(0, m_sections[section].headerY, boundsSize().width(), m_sections[section].headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    return QRectF(0, m_sections[section].footerY, boundsSize().width(), m_sections[section].footerHeight);
}

QWidget *TableView::headerViewForSection(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections[section].header.data() : nullptr;
}

QWidget *TableView::footerViewForSection(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections[section].footer.data() : nullptr;
}

void TableView::cellWasTapped(TableViewCell *cell)
{
    const std::optional<IndexPath> path = indexPathForCell(cell);
    // A discarded cell, or a table that disallows selection, ignores the tap, so the delegate is
    // not told.
    if (!path || !m_allowsSelection)
        return;
    selectRowAtIndexPath(*path, false, TableViewScrollPosition::None);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, *path);
}

void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated, TableViewScrollPosition position)
{
    if (!isValid(indexPath) || !m_allowsSelection)
        return;
    if (m_selected && *m_selected != indexPath) {
        // The previously selected row may have no cell yet, in which case only the stored path
        // changes.
        if (TableViewCell *previous = cellForRowAtIndexPath(*m_selected))
            previous->setSelected(false);
    }
    m_selected = indexPath;
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    Q_UNUSED(animated)
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false);
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, TableViewScrollPosition position, bool animated)
{
    const QRectF row = rectForRowAtIndexPath(indexPath);
    if (row.isNull())
        return;
    const qreal height = boundsSize().height();
    QPointF target = contentOffset();
    switch (position) {
    case TableViewScrollPosition::None:
        scrollRectToVisible(row, animated);
        return;
    case TableViewScrollPosition::Top:
        target.setY(row.top() - contentInset().top());
        break;
    case TableViewScrollPosition::Middle:
        // Example: a row spanning 500 to 544 in a 600-high view centres at offset 522 - 300 = 222,
        // before clamping.
        target.setY(row.center().y() - height / 2);
        break;
    case TableViewScrollPosition::Bottom:
        target.setY(row.bottom() - height + contentInset().bottom());
        break;
    }
    // Clamping keeps a row near either end from scrolling the content past its limits.
    target.setY(std::clamp(target.y(), minimumContentOffset().y(), maximumContentOffset().y()));
    setContentOffset(target, animated);
}

bool TableView::countsMatch(const QList<int> &expected)
{
    // The expected counts are what the table would hold after the edit. Any difference from the
    // data source means the edit does not fit.
    if (!m_dataSource || m_dataSource->numberOfSectionsInTableView(this) != expected.size())
        return false;
    for (int s = 0; s < expected.size(); ++s) {
        if (m_dataSource->numberOfRowsInSection(this, s) != expected[s])
            return false;
    }
    return true;
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    Q_UNUSED(animation)
    for (const IndexPath &path : indexPaths) {
        if (!isValid(path))
            continue;
        discard(m_sections[path.section].cells[path.row]);
        // An emptied slot is refilled by ensureCells during relayout if the row is near the view;
        // otherwise it is filled when scrolled to.
        m_sections[path.section].cells[path.row] = nullptr;
    }
    relayout();
}

namespace {

// Slides the rows that moved from where they were to where they are now.
void slideMoved(const QHash<TableViewCell *, int> &before, bool animated)
{
    if (!animated)
        return;
    for (auto it = before.begin(); it != before.end(); ++it) {
        TableViewCell *cell = it.key();
        // Rows that did not move are left alone.
        if (cell->y() == it.value())
            continue;
        auto *slide = new QPropertyAnimation(cell, "pos", cell);
        slide->setStartValue(QPoint(cell->x(), it.value()));
        slide->setEndValue(cell->pos());
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::InOutQuad);
        // The cell is put back at its old y before the animation starts, so it never shows at its
        // new place for a frame.
        cell->move(cell->x(), it.value());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    QList<IndexPath> paths = indexPaths;
    std::sort(paths.begin(), paths.end());
    // Each path is checked against the running count, so a row may equal the count to append.
    // Example: inserting rows 1 and 4 into a 3-row section gives counts 4 and then 5.
    QList<int> expected = rowCounts();
    bool valid = m_loaded;
    for (const IndexPath &path : std::as_const(paths)) {
        if (path.section < 0 || path.section >= expected.size() || path.row < 0 || path.row > expected[path.section]) {
            valid = false;
            break;
        }
        ++expected[path.section];
    }
    // An unloaded table, a bad path or a count mismatch all fall back to a full reload.
    if (!valid || !countsMatch(expected)) {
        qCWarning(lcTable) << "row insertion does not match the data source; reloading";
        reloadData();
        return;
    }
    const QHash<TableViewCell *, int> before = cellTops();
    // Ascending positions counted after the change.
    for (const IndexPath &path : std::as_const(paths)) {
        Section &section = m_sections[path.section];
        // Inserting in ascending order puts each new slot exactly at its final row. Later paths
        // already count the earlier inserts.
        section.cells.insert(path.row, nullptr);
        section.rowY.insert(path.row, 0);
        section.rowHeight.insert(path.row, 0);
        // A selected row at or after the insert point moves down one.
        if (m_selected && m_selected->section == path.section && m_selected->row >= path.row)
            ++m_selected->row;
    }
    relayout();
    slideMoved(before, animation != TableViewRowAnimation::None);
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    QList<IndexPath> paths = indexPaths;
    std::sort(paths.begin(), paths.end());
    // Duplicates are removed so a row is not counted or removed twice.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    QList<int> expected = rowCounts();
    bool valid = m_loaded;
    for (const IndexPath &path : std::as_const(paths)) {
        if (!isValid(path)) {
            valid = false;
            break;
        }
        --expected[path.section];
    }
    if (!valid || !countsMatch(expected)) {
        qCWarning(lcTable) << "row deletion does not match the data source; reloading";
        reloadData();
        return;
    }
    // Descending positions counted before the change.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        Section &section = m_sections[it->section];
        discard(section.cells[it->row]);
        section.cells.removeAt(it->row);
        section.rowY.removeAt(it->row);
        section.rowHeight.removeAt(it->row);
        if (m_selected && m_selected->section == it->section) {
            if (m_selected->row == it->row)
                m_selected.reset();
            else if (m_selected->row > it->row)
                --m_selected->row;
        }
    }
    // The snapshot is taken after removal but before relayout. Kept widgets still sit at their old
    // y, and discarded ones are no longer listed, so they are not animated.
    const QHash<TableViewCell *, int> before = cellTops();
    relayout();
    slideMoved(before, animation != TableViewRowAnimation::None);
}

void TableView::showEvent(QShowEvent *event)
{
    ScrollSurface::showEvent(event);
    // The data loads on first show if no layout has loaded it yet.
    if (!m_loaded && m_dataSource)
        reloadData();
}

void TableView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // A plain list without a footer view ruling the empty space below its rows.
    if (m_style != TableViewStyle::Plain || m_separatorStyle == TableViewCellSeparatorStyle::None || m_tableFooterView
        || m_rowHeight <= 0)
        return;
    QPainter painter(viewport());
    // This is where the content ends, in viewport coordinates.
    const qreal end = contentSize().height() - contentOffset().y();
    // One rule is drawn per row height down to the viewport bottom, on the last pixel of each
    // imaginary row. Example: content 300 at offset 0, row height 44 and viewport 480 give rules
    // at 343, 387, 431 and 475. The earlier check for a positive row height keeps this loop
    // finite.
    for (qreal y = end + m_rowHeight; y <= viewport()->height(); y += m_rowHeight)
        painter.fillRect(QRectF(m_separatorInset, y - 1, viewport()->width() - m_separatorInset, 1), m_separatorColor);
}
