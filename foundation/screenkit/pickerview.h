#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

// The picker wheel: columns of rows that turn under a fixed selection band. A column turns by
// dragging it, by the mouse wheel or by tapping a row; when it comes to rest on another row the
// owner learns (row, column). Selecting in code moves the wheel without telling the owner.
class PickerView final : public QWidget
{
    Q_OBJECT

public:
    explicit PickerView(QWidget *parent = nullptr);
    ~PickerView() override;

    int numberOfComponents() const { return int(m_columns.size()); }
    void setNumberOfComponents(int count);
    // Replaces the column's rows; the selection stays where it was, within the new rows.
    void setRows(int component, const QStringList &rows);
    QStringList rows(int component) const;
    int numberOfRowsInComponent(int component) const { return int(rows(component).size()); }
    // Column widths in points; columns without a width share what is left. The columns are
    // centred as a whole.
    void setComponentWidth(int component, qreal width);
    void setRowHeight(qreal height);
    qreal rowHeight() const { return m_rowHeight; }
    void setRowFont(const QFont &font);
    void setShowsSelectionIndicator(bool shows);

    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated);

    // Where column's centre lies across the widget and where row sits now (for taps in tests).
    QRectF componentRect(int component) const;
    QRectF rowRect(int row, int component) const;

Q_SIGNALS:
    void didSelectRow(int row, int component);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Column
    {
        QStringList rows;
        qreal width = -1;
        qreal position = 0; // the row under the band, fractional while turning
        int selected = 0;
        std::unique_ptr<QVariantAnimation> animation;
    };

    int componentAt(qreal x) const;
    void settle(int component, int row, bool animated, bool notify);
    qreal bandTop() const;

    QList<Column *> m_columns;
    qreal m_rowHeight = 32;
    QFont m_font;
    bool m_showsIndicator = true;
    int m_dragComponent = -1;
    qreal m_dragStartY = 0;
    qreal m_dragStartPosition = 0;
    bool m_dragged = false;
};
