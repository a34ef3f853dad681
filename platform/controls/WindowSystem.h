// What the window system says beyond what Qt tells: asked of the X11 display server directly,
// or known from the platform Qt runs on. The Qt back end's alone: on Windows the system's move
// is always there, windows are always composed, and the program places its own windows.
#pragma once

#include <cstdint>
#include <functional>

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
// Sends the X11 display server the first questions WindowsComposited asks, without waiting
// for the answers: a window's first showing, which asks, then finds them come and waits for
// one answer rather than three. Nothing to do on other platforms.
void AskAheadWhetherWindowsComposited();

// Whether a program may place its own windows on the screen (not on Wayland).
bool ProgramsPlaceWindows();

// Whether the compositor tells each window when to draw its next frame (Wayland's frame
// callbacks): paints beyond one per frame are never seen there.
bool CompositorPacesFrames();

// Whether the windows are X11's (Qt's xcb platform).
bool OnX11();

// On X11, adds a picture of Width x Height to Window's icon property (_NET_WM_ICON), or with
// First makes it the only one: FillRow writes row Y's pixels as 32-bit ARGB words, not
// premultiplied. False where there is no X11 display.
bool AddX11WindowIcon(const QWindow& Window, int Width, int Height,
                      const std::function<void(int Y, uint32_t* Row)>& FillRow, bool First);
