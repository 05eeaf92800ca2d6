#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class TableView;

enum class TableViewCellStyle {
    Default,  // an image and one text line
    Value1,   // text on the left, detail in grey on the right
    Subtitle, // text with a smaller detail line under it
};

enum class TableViewCellAccessoryType { None, DisclosureIndicator };

// None: a tap still selects the row but draws no highlight.
enum class TableViewCellSelectionStyle { None, Default };

// One row of a TableView. The standard styles place textLabel, detailTextLabel and imageView
// in contentView(); custom rows add their own widgets to contentView() and may override
// layoutSubviews(). Every text is shown as plain text.
class TableViewCell : public QWidget
{
    Q_OBJECT

public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, QWidget *parent = nullptr);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    QWidget *contentView() const { return m_contentView; }
    QLabel *textLabel() const { return m_textLabel; }
    // Null in the default style.
    QLabel *detailTextLabel() const { return m_detailTextLabel; }
    // A label showing a pixmap; hidden while it has none.
    QLabel *imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A widget of the owner's at the right edge, in place of the disclosure mark.
    QWidget *accessoryView() const { return m_accessoryView.data(); }
    void setAccessoryView(QWidget *view);

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Hairlines the table asks for: under the row from the left inset (negative: none) and,
    // for the first row of a grouped section, over it.
    void setSeparators(qreal bottomInset, bool top, const QColor &color);

    static QColor highlightColor() { return QColor(217, 217, 217); }

protected:
    virtual void layoutSubviews();

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TableView;
    TableView *tableView() const;

    TableViewCellStyle m_style;
    QWidget *m_contentView = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_detailTextLabel = nullptr;
    QLabel *m_imageView = nullptr;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    QPointer<QWidget> m_accessoryView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    QColor m_backgroundColor = Qt::white;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_pressed = false;
    qreal m_separatorInset = -1;
    bool m_topSeparator = false;
    QColor m_separatorColor;
};
