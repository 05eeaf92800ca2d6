/*
 * Draws and drives a wheel picker. Each column keeps its rows, a selected index and a fractional
 * position, and paintEvent turns these into y offsets around a centred band one row tall. Drags
 * move the position directly, clamped half a row past either end. Releases, taps and wheel steps
 * all go through settle, which clamps the row, animates the position toward it and emits
 * didSelectRow only for user input that changed the selection. selectRow uses the same path
 * without notifying, and column geometry is recomputed from the widget width on every paint and
 * hit test.
 */
#include "foundation/screenkit/pickerview.h"

#include "foundation/util/fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
// A press must move this many points vertically before it counts as a drag; anything less is read
// as a tap on release.
constexpr qreal kDragThreshold = 4;
constexpr int kSettleMs = 200;
} // namespace

PickerView::PickerView(QWidget *parent) : QWidget(parent), m_font(systemFontOfSize(20))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

PickerView::~PickerView()
{
    // The list owns its columns as raw pointers; deleting a column also destroys its animation
    // through the unique_ptr.
    qDeleteAll(m_columns);
}

void PickerView::setNumberOfComponents(int count)
{
    // Negative counts become zero. New columns start empty, flexible in width, at row 0.
    count = qMax(0, count);
    while (m_columns.size() > count)
        delete m_columns.takeLast();
    while (m_columns.size() < count)
        m_columns.append(new Column);
    update();
}

void PickerView::setRows(int component, const QStringList &rows)
{
    if (component < 0 || component >= m_columns.size())
        return;
    Column *column = m_columns[component];
    // Stops a turn under way so its value updates cannot move the position after it has been reset
    // below.
    if (column->animation)
        column->animation->stop();
    column->rows = rows;
    // Keeps the old selection within the new rows: selected 7 with 3 new rows becomes 2, and with
    // no rows the bound is 0.
    column->selected = qBound(0, column->selected, qMax(0, int(rows.size()) - 1));
    column->position = column->selected;
    update();
}

QStringList PickerView::rows(int component) const
{
    return component >= 0 && component < m_columns.size() ? m_columns[component]->rows : QStringList();
}

void PickerView::setComponentWidth(int component, qreal width)
{
    if (component >= 0 && component < m_columns.size())
        m_columns[component]->width = width;
    update();
}

void PickerView::setRowHeight(qreal height)
{
    // The floor of 1 keeps the drag and tap arithmetic, which divides by the row height, away from
    // zero.
    m_rowHeight = qMax<qreal>(1, height);
    update();
}

void PickerView::setRowFont(const QFont &font)
{
    m_font = font;
    update();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsIndicator = shows;
    update();
}

int PickerView::selectedRowInComponent(int component) const
{
    return component >= 0 && component < m_columns.size() ? m_columns[component]->selected : -1;
}

void PickerView::selectRow(int row, int component, bool animated)
{
    settle(component, row, animated, false);
}

void PickerView::settle(int component, int row, bool animated, bool notify)
{
    if (component < 0 || component >= m_columns.size())
        return;
    Column *column = m_columns[component];
    // An empty column has no row to settle on, so nothing is selected or emitted.
    if (column->rows.isEmpty())
        return;
    row = qBound(0, row, int(column->rows.size()) - 1);
    // Compared with the selection before this call, so a drag that ends back on the same row
    // reports nothing.
    const bool changed = row != column->selected;
    column->selected = row;
    // finish repaints and reports the row only for user input. It runs at once, or when the
    // animation ends.
    auto finish = [this, component, row, changed, notify] {
        update();
        if (notify && changed)
            Q_EMIT didSelectRow(row, component);
    };
    // Both sides are shifted by one because qFuzzyCompare fails near zero. A column already
    // resting on the row skips the animation.
    if (!animated || qFuzzyCompare(column->position + 1, row + 1.0)) {
        if (column->animation)
            column->animation->stop();
        column->position = row;
        finish();
        return;
    }
    // Created lazily, one per column, and reused for every later turn.
    if (!column->animation) {
        column->animation = std::make_unique<QVariantAnimation>();
        column->animation->setDuration(kSettleMs);
        column->animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    QVariantAnimation *animation = column->animation.get();
    animation->stop();
    // A new turn replaces the one under way, and its ending.
    animation->disconnect(this, nullptr);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, column](const QVariant &v) {
        column->position = v.toReal();
        update();
    });
    // Single-shot, so this turn's finish runs once even though the animation object is reused.
    connect(animation, &QVariantAnimation::finished, this, finish, Qt::SingleShotConnection);
    // Starting from the current fractional position lets a turn begin mid-drag or mid-turn without
    // a jump.
    animation->setStartValue(column->position);
    animation->setEndValue(qreal(row));
    animation->start();
}

QRectF PickerView::componentRect(int component) const
{
    if (component < 0 || component >= m_columns.size())
        return {};
    // Columns with a positive width are fixed; the rest share what is left equally, never below
    // zero. For example, width 300 with columns 100, unset, unset gives a share of 100 each, a
    // total of 300, and x starts at 0.
    qreal fixed = 0;
    int flexible = 0;
    for (const Column *c : m_columns) {
        if (c->width > 0)
            fixed += c->width;
        else
            ++flexible;
    }
    const qreal share = flexible > 0 ? qMax<qreal>(0, width() - fixed) / flexible : 0;
    qreal total = fixed + share * flexible;
    // When the fixed widths exceed the widget, total is larger than the width and the block starts
    // at a negative x, still centred.
    qreal x = (width() - total) / 2.0;
    for (int i = 0; i < component; ++i)
        x += m_columns[i]->width > 0 ? m_columns[i]->width : share;
    const qreal w = m_columns[component]->width > 0 ? m_columns[component]->width : share;
    return QRectF(x, 0, w, height());
}

qreal PickerView::bandTop() const
{
    // Position r puts row r exactly inside the band.
    return (height() - m_rowHeight) / 2.0;
}

QRectF PickerView::rowRect(int row, int component) const
{
    const QRectF column = componentRect(component);
    if (column.isEmpty())
        return {};
    // Example: height 200 and row height 32 put the band top at 84; with position 1.5, row 2 sits
    // at y 100.
    const qreal y = bandTop() + (row - m_columns[component]->position) * m_rowHeight;
    return QRectF(column.left(), y, column.width(), m_rowHeight);
}

int PickerView::componentAt(qreal x) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRectF r = componentRect(i);
        if (x >= r.left() && x < r.right())
            return i;
    }
    // Points in the centring margins, or past the last column, belong to no column.
    return -1;
}

void PickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    const qreal band = bandTop();
    const QFontMetricsF metrics(m_font);
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column *column = m_columns[c];
        const QRectF area = componentRect(c);
        p.save();
        p.setClipRect(area);
        for (int r = 0; r < column->rows.size(); ++r) {
            const QRectF rowArea(area.left(), band + (r - column->position) * m_rowHeight, area.width(), m_rowHeight);
            if (rowArea.bottom() < 0 || rowArea.top() > height())
                continue;
            // Rows fade as they turn away from the band.
            const qreal distance = qAbs(rowArea.center().y() - height() / 2.0) / qMax<qreal>(1, height() / 2.0);
            // The row whose centre lies within half a row of the band's centre is drawn black; all
            // others are drawn grey.
            QColor color = qAbs(rowArea.center().y() - (band + m_rowHeight / 2)) < m_rowHeight / 2
                               ? QColor(0, 0, 0)
                               : QColor(140, 140, 140);
            color.setAlphaF(qBound(0.15, 1.0 - distance * 0.8, 1.0));
            p.setPen(color);
            // Elided to leave 2 points on each side within the column.
            const QString text = metrics.elidedText(column->rows.at(r), Qt::ElideRight, rowArea.width() - 4);
            p.drawText(rowArea, Qt::AlignCenter, text);
        }
        p.restore();
    }
    if (m_showsIndicator) {
        p.setPen(QPen(QColor(200, 200, 204), 1));
        p.drawLine(QPointF(0, band), QPointF(width(), band));
        p.drawLine(QPointF(0, band + m_rowHeight), QPointF(width(), band + m_rowHeight));
    }
}

void PickerView::mousePressEvent(QMouseEvent *event)
{
    // A press outside every column leaves the drag component at -1, so move and release ignore the
    // gesture.
    m_dragComponent = componentAt(event->position().x());
    m_dragged = false;
    if (m_dragComponent < 0)
        return;
    Column *column = m_columns[m_dragComponent];
    // Grabbing a turning column stops it where it is, and the drag starts from that fractional
    // position.
    if (column->animation)
        column->animation->stop();
    m_dragStartY = event->position().y();
    m_dragStartPosition = column->position;
}

void PickerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragComponent < 0)
        return;
    const qreal dy = event->position().y() - m_dragStartY;
    if (!m_dragged && qAbs(dy) < kDragThreshold)
        return;
    m_dragged = true;
    Column *column = m_columns[m_dragComponent];
    const qreal last = qMax(0, int(column->rows.size()) - 1);
    // Dragging down lowers the position. It may overshoot by half a row at either end; with 5 rows
    // it stays between -0.5 and 4.5.
    column->position = qBound(-0.5, m_dragStartPosition - dy / m_rowHeight, last + 0.5);
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent *event)
{
    const int component = m_dragComponent;
    m_dragComponent = -1;
    if (component < 0)
        return;
    Column *column = m_columns[component];
    if (m_dragged) {
        // Rounds to the nearest row, so a release at 2.6 settles on row 3.
        settle(component, int(std::lround(column->position)), true, true);
        return;
    }
    // A tap on a row turns the wheel to it.
    const qreal offset = (event->position().y() - bandTop()) / m_rowHeight;
    settle(component, int(std::floor(column->position + offset)), true, true);
}

void PickerView::wheelEvent(QWheelEvent *event)
{
    const int component = componentAt(event->position().x());
    if (component < 0 || event->angleDelta().y() == 0)
        return;
    // Moves one row per event whatever the delta's size: up goes back a row, down goes forward.
    // Clamping at the ends is left to settle.
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    settle(component, m_columns[component]->selected + step, true, true);
    event->accept();
}
