/*
 * Sets the same background for the normal and the Disabled state before changing the enabled flag,
 * so the colour matches whichever state the flag selects.
 */
#include "tasks/accentbutton.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/statebutton.h"

void setAccentButtonEnabled(StateButton *button, bool enabled)
{
    if (!button)
        return;
    const QColor background = enabled ? AccountStyle::Accent : AccountStyle::DisabledButton;
    button->setBackgroundColor(background);
    button->setBackgroundColor(background, StateButton::State::Disabled);
    button->setEnabled(enabled);
}
