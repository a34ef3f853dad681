// What the window system says beyond what Qt tells: asked of the X11 display server directly,
// or known from the platform Qt runs on.
#pragma once

#include <Qt>

class QWindow;

// Whether Button is held down at this moment, as the display server knows it: a program busy
// for a while may still be handling events from before the button went up. Where the platform
// cannot be asked (anything but X11), the events' word is taken: true.
bool PointerButtonHeld(const QWindow& Window, Qt::MouseButton Button);

// Whether the desktop composes windows, so that a window's pixels with alpha 0 show what lies
// beneath: always on Wayland; on X11 where a compositing manager runs or the server is
// XWayland (whose compositor draws a window's whole rectangle, shape or not).
bool WindowsComposited();

// Whether a program may place its own windows on the screen (not on Wayland).
bool ProgramsPlaceWindows();

// Whether the compositor tells each window when to draw its next frame (Wayland's frame
// callbacks): paints beyond one per frame are never seen there.
bool CompositorPacesFrames();
