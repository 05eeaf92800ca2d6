#pragma once

#include "foundation/screenkit/customviewcontroller.h"

#include <QString>

class QLabel;
class StateButton;

// The profile's sex choice: a small white panel over a dimmed screen with the rows "男" and "女";
// the chosen row carries a check mark. Every choice is handed to the completion callback
// (handleAUsuaBlock); the presenter reads sex() and removes the panel.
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
    QLabel *manImage() const { return m_manImage; }
    QLabel *womenImg() const { return m_womenImg; }
    StateButton *row(int tag) const;

    // Tag 0 chooses "男", any other "女".
    void sexSelected(int tag);

private:
    QString m_sex;
    QLabel *m_manImage = nullptr;
    QLabel *m_womenImg = nullptr;
    StateButton *m_manRow = nullptr;
    StateButton *m_womenRow = nullptr;
};
