#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A red count badge with a white rim. An empty text is a plain round badge. The owner places
// it (badges usually stand over a corner of another view, so they are siblings of that view).
class BadgeView final : public QWidget
{
    Q_OBJECT

public:
    explicit BadgeView(QWidget *parent = nullptr);

    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString &text);
    void setBadgeBackgroundColor(const QColor &color);
    void setBadgeTextColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_badgeText;
    QColor m_background{255, 0, 0};
    QColor m_textColor{Qt::white};
    QFont m_font;
};
