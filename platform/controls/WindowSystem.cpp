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
#include <xcb/xcbext.h>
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

#ifdef VINTARO_HAVE_XCB
namespace {

// XWayland announces itself as an extension of its own; xcb keeps its answer for the
// connection once it has come.
xcb_extension_t XWaylandExtension = {"XWAYLAND", 0};

// A compositing manager owns the selection _NET_WM_CM_Sn of the screen n it composes: the
// display's default screen, named after the dot in ":0.1" (0 without one).
std::string CompositingSelection() {
  const QString display = qEnvironmentVariable("DISPLAY");
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
  return "_NET_WM_CM_S" + (dot < 0 ? std::string("0") : display.mid(dot + 1).toStdString());
}

// The selection's atom asked for ahead, on that connection; at most one is pending.
struct TAtomAsked {
  xcb_connection_t* Connection = nullptr;
  xcb_intern_atom_cookie_t Cookie{};
};
TAtomAsked& AtomAsked() {
  static TAtomAsked asked;
  return asked;
}

xcb_intern_atom_cookie_t AskCompositingAtom(xcb_connection_t* Connection) {
  const std::string name = CompositingSelection();
  return xcb_intern_atom(Connection, 1, static_cast<uint16_t>(name.size()), name.c_str());
}

}  // namespace
#endif

void AskAheadWhetherWindowsComposited() {
#ifdef VINTARO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (!connection || OnWayland()) return;
  xcb_prefetch_extension_data(connection, &XWaylandExtension);
  TAtomAsked& asked = AtomAsked();
  if (asked.Connection == connection) {
    xcb_discard_reply(connection, asked.Cookie.sequence);
  } else {
    // Qt's connection goes with the application, and the question with it: a connection made
    // later may come at the same address.
    QObject::connect(qGuiApp, &QObject::destroyed, [] { AtomAsked() = TAtomAsked(); });
  }
  asked.Connection = connection;
  asked.Cookie = AskCompositingAtom(connection);
#endif
}

bool WindowsComposited() {
  if (OnWayland()) return true;
#ifdef VINTARO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (!connection) return false;
  TAtomAsked& asked = AtomAsked();
  const xcb_intern_atom_cookie_t cookie =
      asked.Connection == connection ? asked.Cookie : AskCompositingAtom(connection);
  asked.Connection = nullptr;
  const xcb_query_extension_reply_t* xwayland =
      xcb_get_extension_data(connection, &XWaylandExtension);
  if (xwayland && xwayland->present) {
    xcb_discard_reply(connection, cookie.sequence);
    return true;
  }
  const auto atom = Owned(xcb_intern_atom_reply(connection, cookie, nullptr));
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
