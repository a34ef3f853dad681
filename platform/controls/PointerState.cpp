/*
 * Asks the X server for the pointer's state through Qt's own connection and tests the one bit that
 * stands for the button.
 */
#include "platform/controls/PointerState.h"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QWindow>

#ifdef VINTARO_HAVE_XCB
#include <xcb/xcb.h>
#endif

bool PointerButtonHeld(const QWindow& Window, Qt::MouseButton Button) {
#ifdef VINTARO_HAVE_XCB
  // Null when Qt runs on another platform plugin, such as Wayland, even in a build with XCB.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  // One round trip to the display server; xcb's replies are malloc'ed.
  const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(
          connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(Window.winId())),
          nullptr),
      &std::free);
  if (!reply) return true;
  // Any other button gets an empty mask, so the answer for it is false once the server has
  // replied.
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
