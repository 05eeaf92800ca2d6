#pragma once

#include "foundation/screenkit/scrollsurface.h"
#include "foundation/screenkit/tableviewcell.h"

#include <QColor>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QPointer>
#include <QString>

#include <compare>
#include <optional>

class QLabel;

struct IndexPath
{
    int section = 0;
    int row = 0;

    friend bool operator==(const IndexPath &, const IndexPath &) = default;
    friend auto operator<=>(const IndexPath &, const IndexPath &) = default;
};

inline size_t qHash(const IndexPath &path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.row);
}

class TableView;

// What a list screen supplies: the sections, their rows and a cell for each row. The table
// takes ownership of the cells it is given.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *tableView);
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
    // Empty: no title.
    virtual QString titleForHeaderInSection(TableView *tableView, int section);
    virtual QString titleForFooterInSection(TableView *tableView, int section);
};

// How a list screen shapes the rows and hears about taps. Every operation is optional: a height
// left unanswered (nullopt) is the table's own, a view left null is the title (if any).
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section);
    virtual std::optional<qreal> heightForFooterInSection(TableView *tableView, int section);
    // The table takes ownership of the views it is given.
    virtual QWidget *viewForHeaderInSection(TableView *tableView, int section);
    virtual QWidget *viewForFooterInSection(TableView *tableView, int section);
    virtual void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath);
    virtual void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { None, Fade, Automatic };

// The list of every list screen, on the ScrollSurface: sections with header and footer titles or
// views, rows of fixed or computed height, a table header and footer view, single selection.
// Plain style: section headers stay at the top while their section scrolls under them. Grouped
// style: grey background, sections apart, full-width hairlines around each section.
// Cells are asked for as their rows come near the visible area and kept until the next reload.
// The data source and the delegate are not owned; the screen that sets them outlives the table
// or clears them.
class TableView : public ScrollSurface
{
    Q_OBJECT

public:
    explicit TableView(TableViewStyle style = TableViewStyle::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    TableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    // Asks the data source and the delegate again for everything.
    void reloadData();
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);
    // The data source must already count the new rows (insert) or no longer count the removed
    // ones (delete); insert positions are those after the change, delete positions those before.
    // A data source that disagrees gets a full reload instead.
    void insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height) { m_sectionHeaderHeight = height; }
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(qreal height) { m_sectionFooterHeight = height; }

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    qreal separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(qreal left);

    // Above the first section and below the last; their height is their own.
    QWidget *tableHeaderView() const { return m_tableHeaderView.data(); }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooterView.data(); }
    void setTableFooterView(QWidget *view);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    // The cell of the row once it has been asked for, else null.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    QList<TableViewCell *> visibleCells() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &point) const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QWidget *headerViewForSection(int section) const;
    QWidget *footerViewForSection(int section) const;

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);
    void scrollToRowAtIndexPath(const IndexPath &indexPath, TableViewScrollPosition position, bool animated);

    static QColor groupedBackgroundColor() { return QColor(239, 239, 244); }

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class TableViewCell;
    void cellWasTapped(TableViewCell *cell);

    struct Section
    {
        qreal headerY = 0;
        qreal headerHeight = 0;
        qreal footerY = 0;
        qreal footerHeight = 0;
        QList<qreal> rowY;
        QList<qreal> rowHeight;
        QList<QPointer<TableViewCell>> cells;
        QPointer<QWidget> header;
        QPointer<QWidget> footer;
    };

    bool isValid(const IndexPath &indexPath) const;
    void discardSectionViews(Section &section);
    void buildSectionViews(int index);
    QWidget *makeTitleView(const QString &title, bool header, int section) const;
    void computeGeometry();
    // Sizes, places and fills the list after anything that moves rows.
    void relayout();
    void placeViews();
    void ensureCells();
    void placeCell(int section, int row);
    void floatHeaders();
    void discard(QWidget *widget);
    void replaceEdgeView(QPointer<QWidget> &slot, QWidget *view);
    bool countsMatch(const QList<int> &expected);
    QList<int> rowCounts() const;
    // Where each loaded cell stands now, so rows can slide from there after a change.
    QHash<TableViewCell *, int> cellTops() const;

    TableViewStyle m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight;
    qreal m_sectionFooterHeight;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    qreal m_separatorInset = 15;
    bool m_allowsSelection = true;
    std::optional<IndexPath> m_selected;
    QPointer<QWidget> m_tableHeaderView;
    QPointer<QWidget> m_tableFooterView;
    QList<Section> m_sections;
    bool m_loaded = false;
};
