#pragma once

#include "foundation/screenkit/customviewcontroller.h"

#include <QString>

class QLabel;
class StateButton;

// The profile's sex choice: a small white panel over a dimmed screen with the rows "男" and "女";
// the chosen row carries a check mark. Every choice is handed to the completion callback
// (handleAUsuaBlock); the presenter reads sex() and removes the panel. A tap on the dimmed area
// closes the panel without a choice.
//
// Object names for tests: "manRow", "womenRow", "manImage", "womenImg", "sexPanel".
class SelectSexViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit SelectSexViewController(QWidget *parent = nullptr);
    ~SelectSexViewController() override;

    void viewDidLoad() override;

    // "男" or "女"; empty until the member has chosen.
    QString sex() const { return m_sex; }
    // Ticks the row of "男" or "女", none for anything else; calls back nothing.
    void setSex(const QString &sex);
    QLabel *manImage() const { return m_manImage; }
    QLabel *womenImg() const { return m_womenImg; }
    StateButton *row(int tag) const;

    // Tag 0 chooses "男", any other "女".
    void sexSelected(int tag);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    QString m_sex;
    QLabel *m_manImage = nullptr;
    QLabel *m_womenImg = nullptr;
    StateButton *m_manRow = nullptr;
    StateButton *m_womenRow = nullptr;
};
