#include "platform/controls/WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QWindow>

#ifdef VINTARO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

#ifdef VINTARO_HAVE_XCB
namespace {

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// xcb's replies are malloc'ed.
template <typename T>
std::unique_ptr<T, decltype(&std::free)> Owned(T* Reply) {
  return {Reply, &std::free};
}

}  // namespace
#endif

bool PointerButtonHeld(const QWindow& Window, Qt::MouseButton Button) {
#ifdef VINTARO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (!connection) return true;
  const auto reply = Owned(xcb_query_pointer_reply(
      connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(Window.winId())),
      nullptr));
  if (!reply) return true;
  const uint16_t mask = Button == Qt::LeftButton     ? XCB_BUTTON_MASK_1
                        : Button == Qt::MiddleButton ? XCB_BUTTON_MASK_2
                        : Button == Qt::RightButton  ? XCB_BUTTON_MASK_3
                                                     : 0;
  return (reply->mask & mask) != 0;
#else
  (void)Window;
  (void)Button;
  return true;
#endif
}

bool WindowsComposited() {
  if (OnWayland()) return true;
#ifdef VINTARO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (!connection) return false;
  // XWayland announces itself as an extension of its own.
  const char xwayland[] = "XWAYLAND";
  const auto extension = Owned(xcb_query_extension_reply(
      connection, xcb_query_extension(connection, sizeof xwayland - 1, xwayland), nullptr));
  if (extension && extension->present) return true;
  // A compositing manager owns the selection _NET_WM_CM_Sn of the screen n it composes: the
  // display's default screen, named after the dot in ":0.1" (0 without one).
  const QString display = qEnvironmentVariable("DISPLAY");
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
  const std::string name =
      "_NET_WM_CM_S" + (dot < 0 ? std::string("0") : display.mid(dot + 1).toStdString());
  const auto atom = Owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
      nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const auto owner = Owned(xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
#else
  return false;
#endif
}

bool OnX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool AddX11WindowIcon(const QWindow& Window, int Width, int Height,
                      const std::function<void(int Y, uint32_t* Row)>& FillRow, bool First) {
#ifdef VINTARO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (!connection || Width <= 0 || Height <= 0) return false;
  static const char name[] = "_NET_WM_ICON";
  const auto atom = Owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
  if (!atom) return false;
  const auto window = static_cast<xcb_window_t>(Window.winId());
  const auto append = [&](uint8_t Mode, const std::vector<uint32_t>& Words) {
    xcb_change_property(connection, Mode, window, atom->atom, XCB_ATOM_CARDINAL, 32,
                        static_cast<uint32_t>(Words.size()), Words.data());
  };
  // The width and the height, then the rows, sent a few at a time: a whole picture is never
  // held here, nor in the connection's buffer.
  std::vector<uint32_t> words = {static_cast<uint32_t>(Width), static_cast<uint32_t>(Height)};
  append(First ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND, words);
  const int rowsAtOnce = std::max(1, 4096 / Width);
  for (int y = 0; y < Height; y += rowsAtOnce) {
    const int rows = std::min(rowsAtOnce, Height - y);
    words.resize(static_cast<size_t>(rows) * Width);
    for (int i = 0; i < rows; ++i) FillRow(y + i, words.data() + static_cast<size_t>(i) * Width);
    append(XCB_PROP_MODE_APPEND, words);
  }
  xcb_flush(connection);
  return true;
#else
  (void)Window;
  (void)Width;
  (void)Height;
  (void)FillRow;
  (void)First;
  return false;
#endif
}

bool ProgramsPlaceWindows() {
  return !OnWayland();
}

bool CompositorPacesFrames() {
  return OnWayland();
}
