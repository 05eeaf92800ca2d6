#pragma once

#include "foundation/screenkit/customviewcontroller.h"

class QVNavigationBar;

// Stands for a screen that is not built yet: the top bar with its title (and a back button when
// it was pushed) over an empty page.
class TitledPlaceholderViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit TitledPlaceholderViewController(const QString &title, bool hasBackButton = true,
                                             QWidget *parent = nullptr);

    void viewDidLoad() override;
    QVNavigationBar *navigationBar() const { return m_navigationBar; }

private:
    bool m_hasBackButton;
    QVNavigationBar *m_navigationBar = nullptr;
};
