#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QPixmap>

// The phone's button: a title, title colour, foreground image and background (colour or image)
// per state, drawn by itself. It never takes focus, so tapping it does not end editing in a
// text field before its click runs. A state without its own value uses the normal one.
class StateButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class State { Normal, Highlighted, Disabled, Selected };

    explicit StateButton(QWidget *parent = nullptr);
    StateButton(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title, State state = State::Normal);
    QString title(State state = State::Normal) const;
    void setTitleColor(const QColor &color, State state = State::Normal);
    QColor titleColor(State state = State::Normal) const;
    void setImage(const QPixmap &image, State state = State::Normal);
    QPixmap image(State state = State::Normal) const;
    void setBackgroundImage(const QPixmap &image, State state = State::Normal);
    QPixmap backgroundImage(State state = State::Normal) const;
    void setBackgroundColor(const QColor &color, State state = State::Normal);
    QColor backgroundColor(State state = State::Normal) const;

    void setTitleFont(const QFont &font);
    QFont titleFont() const { return m_titleFont; }
    void setTitleEdgeInsets(const QMarginsF &insets);
    QMarginsF titleEdgeInsets() const { return m_titleInsets; }
    // Where the title (and image) sit horizontally: centre by default.
    void setContentAlignment(Qt::Alignment alignment);
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setBorder(qreal width, const QColor &color);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The state the button draws now, and what it shows in it.
    State currentState() const;
    QString currentTitle() const { return title(currentState()); }
    QColor currentTitleColor() const { return titleColor(currentState()); }
    QColor currentBackgroundColor() const { return backgroundColor(currentState()); }
    QPixmap currentBackgroundImage() const { return backgroundImage(currentState()); }

    // A number the owner chooses, as the phone's view tags.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    template<typename T>
    T lookup(const QHash<State, T> &map, State state) const
    {
        const auto it = map.constFind(state);
        if (it != map.constEnd())
            return *it;
        return map.value(State::Normal);
    }

    QHash<State, QString> m_titles;
    QHash<State, QColor> m_titleColors;
    QHash<State, QPixmap> m_images;
    QHash<State, QPixmap> m_backgroundImages;
    QHash<State, QColor> m_backgroundColors;
    QFont m_titleFont;
    QMarginsF m_titleInsets;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    bool m_selected = false;
    int m_tag = 0;
};
