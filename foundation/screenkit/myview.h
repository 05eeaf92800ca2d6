#pragma once

#include <QWidget>

// A small ornament: a white oval at the centre on a thin white spindle across the full width.
class myView : public QWidget
{
    Q_OBJECT

public:
    explicit myView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
