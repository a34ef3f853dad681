// What the window system says of the pointer's buttons now, beyond the events received so far.
#pragma once

#include <Qt>

class QWindow;

// Whether Button is held down at this moment, as the display server knows it: a program busy
// for a while may still be handling events from before the button went up. Where the platform
// cannot be asked (anything but X11), the events' word is taken: true.
bool PointerButtonHeld(const QWindow& Window, Qt::MouseButton Button);
