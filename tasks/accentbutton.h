#pragma once

class StateButton;

// The main buttons of the Taobao account screens: enabled on the accent colour, disabled on
// grey. The phone set one background for whatever state the button was in, so both states carry
// the colour it has now. A null button is left alone.
void setAccentButtonEnabled(StateButton *button, bool enabled);
