// The floor of the window figures: Vintaro's window's pixels pushed with plain Xlib, no toolkit.
// A 444 x 383 window without decorations (WM_CLASS "XlibFloor"); once it is mapped, every 10 ms a
// 74 x 15 read-out at 72,306 (the elapsed milliseconds as bars) and every 100 ms, before it, a
// 254 x 254 dial at 0,129 (one of two pictures made at start-up), each with XPutImage and XFlush.
// The ticks keep to deadlines on the monotonic clock; a late one is skipped, not made up. The
// colours take a 24-bit TrueColor screen, as Xvfb's. It runs until it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>

namespace {

constexpr int kReadOutX = 72, kReadOutY = 306, kReadOutW = 74, kReadOutH = 15;
constexpr int kDialX = 0, kDialY = 129, kDialSize = 254;
constexpr long long kTickNs = 10'000'000;  // the read-out's; the dial's is ten of them
constexpr unsigned long kBackground = 0xDD3086;

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// An image of 32 bits a pixel in the screen's own visual, its pixels 0xRRGGBB.
XImage* NewImage(Display* Connection, int Width, int Height) {
  const int screen = DefaultScreen(Connection);
  return XCreateImage(Connection, DefaultVisual(Connection, screen),
                      DefaultDepth(Connection, screen), ZPixmap, 0,
                      static_cast<char*>(std::calloc(Width * Height, 4)), Width, Height, 32, 0);
}

// A white face with a black rim, its red hand at Angle radians clockwise from twelve o'clock.
XImage* Dial(Display* Connection, double Angle) {
  XImage* image = NewImage(Connection, kDialSize, kDialSize);
  const double c = (kDialSize - 1) / 2.0, ux = std::sin(Angle), uy = -std::cos(Angle);
  for (int y = 0; y < kDialSize; ++y) {
    for (int x = 0; x < kDialSize; ++x) {
      const double dx = x - c, dy = y - c, r = std::hypot(dx, dy), along = dx * ux + dy * uy;
      const bool hand = along > 0 && along < c - 20 && std::abs(dx * uy - dy * ux) < 2;
      XPutPixel(image, x, y, r >= c ? kBackground : r >= c - 4 ? 0 : hand ? 0xFF0000 : 0xFFFFFF);
    }
  }
  return image;
}

// Ms as eight columns of bars, the most significant digit on the left: digit d lights d + 1 rows.
void DrawReadOut(XImage* Image, long long Ms) {
  for (int x = 0; x < kReadOutW; ++x) {
    long long digit = Ms;
    for (int i = x / 9; i < 7; ++i) digit /= 10;
    for (int y = 0; y < kReadOutH; ++y) {
      const bool lit = x < 72 && x % 9 < 7 && kReadOutH - 1 - y <= digit % 10;
      XPutPixel(Image, x, y, lit ? 0xFFFFFF : 0xFF8C00);
    }
  }
}

}  // namespace

int main() {
  const long long started = NowNs();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "XlibFloor: cannot open the display\n");
    return 2;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = kBackground;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 444, 383, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  char name[] = "XlibFloor";
  XClassHint classHint{name, name};
  XSetClassHint(display, window, &classHint);
  XStoreName(display, window, name);
  const long noDecorations[5] = {2, 0, 0, 0, 0};  // _MOTIF_WM_HINTS: decorations, none
  const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(noDecorations), 5);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XImage* const dials[2] = {Dial(display, 0), Dial(display, M_PI / 30)};
  XImage* const readOut = NewImage(display, kReadOutW, kReadOutH);
  XMapWindow(display, window);

  auto push = [&](XImage* Image, int X, int Y) {
    XPutImage(display, window, gc, Image, 0, 0, X, Y, Image->width, Image->height);
    XFlush(display);
  };
  long long first = 0, tick = 0;  // first: when the window was mapped, the deadline of tick 0
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    bool exposed = false;  // a whole frame wanted: the server has filled the background
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose && event.xexpose.count == 0) exposed = true;
      if ((event.type == MapNotify || event.type == Expose) && first == 0) first = NowNs();
    }
    int timeout = -1;  // until the window is mapped
    if (first != 0) {
      const long long due = (NowNs() - first) / kTickNs;
      if (exposed || due / 10 != tick / 10) push(dials[due / 10 % 2], kDialX, kDialY);
      if (exposed || due != tick) {
        DrawReadOut(readOut, (NowNs() - started) / 1'000'000);
        push(readOut, kReadOutX, kReadOutY);
      }
      tick = due;
      const long long wait = first + (tick + 1) * kTickNs - NowNs();
      timeout = wait > 0 ? static_cast<int>((wait + 999'999) / 1'000'000) : 0;
    }
    poll(&connection, 1, timeout);
  }
}
