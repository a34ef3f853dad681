#include "platform/controls/WindowSystem.h"

#include <cstdlib>
#include <memory>
#include <string>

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

bool ProgramsPlaceWindows() {
  return !OnWayland();
}

bool CompositorPacesFrames() {
  return OnWayland();
}
