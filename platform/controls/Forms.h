// The form: a top-level window built from its form description.
//
// A form class registers the binary form description of its class (RegisterFormResource); the
// application creates the form, reads that description into it (every component, property and
// handler) and then runs its OnCreate handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef VINTARO_WIN32
#include <QPoint>
#include <QRect>
#include <QRegion>
#endif

#include "platform/Classes.h"
#include "platform/Types.h"
#include "platform/controls/Graphics.h"

#ifndef VINTARO_WIN32
class QWidget;
#endif
class TControl;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

// Makes Data (a binary form description that outlives the program's use of it) the
// description of forms of class ClassName.
void RegisterFormResource(const std::string& ClassName, const uint8_t* Data, size_t Size);

class TForm : public TComponent {
  VCL_CLASS(TForm, TComponent)

 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Reads the registered description of this form's class into it, then runs OnCreate. Throws
  // EResNotFound when no description is registered, and the reader's errors.
  void InitFromResource();
  // Building the form from its description failed: a window that went to the window system
  // while the form was built goes again.
  void BuildFailed();

  int32_t Left = 0;
  int32_t Top = 0;
  // Point, in the window's client area, as a point of the screen.
  TPoint ClientToScreen(const TPoint& Point) const;
  int32_t ClientWidth() const;
  void SetClientWidth(int32_t Value);
  int32_t ClientHeight() const;
  void SetClientHeight(int32_t Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool TransparentColor = false;
  TColor TransparentColorValue = 0;
  TFont* Font() { return &FFont; }
  TPosition Position = poDesigned;
  int32_t PixelsPerInch = 96;
  int32_t TextHeight = 13;
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value);
  TNotifyEvent OnCreate;

  // Shows the window; the first time, a form positioned at the screen's centre goes there.
  void Show();
  void Close();
  void Minimize();
  void Loaded() override;
  // Whether the window, once shown, is now hidden from the user: minimised, or hidden, as the
  // window system last told (a window under others is not hidden). OnHiddenChange fires when
  // that changes.
  bool Hidden() const { return FHidden; }
  TNotifyEvent OnHiddenChange;

  // Called from a press handler: moves the window with the mouse while the pressed button is
  // held, as a drag of a caption bar would. Outside a press it does nothing.
  // Qt: the move begins once the pointer has gone the platform's drag distance with the button
  // still held, so a click or a tap moves nothing. A left-button move is the window manager's
  // own where it offers one; for the other buttons, and where it offers none, the window
  // follows the pointer itself.
  // Win32: the system's own move (the capture released, then WM_SYSCOMMAND with SC_MOVE |
  // HTCAPTION, 0xF012), which returns when the move ends.
  void StartSystemMove();
  // Makes Key (a key with its modifiers, in Qt's portable text: "Space", "Return", "Ctrl+S")
  // press Control wherever the focus is in the window, except Space and Enter on a control that
  // Tab reached, which press that control. A key pressing a control fires its OnMouseEnter (its
  // look under the pointer) and then its OnClick as the key goes down, and its OnMouseLeave as
  // the key comes up, unless the pointer is on the control. A held key's repeats do nothing.
  void AddKey(const std::string& Key, TControl& Control);
  // Tab moves the keyboard focus through Controls in this order, and from the last back to the
  // first; Shift+Tab the other way.
  void SetTabOrder(const std::vector<TControl*>& Controls);
  // The controls tell the form where the keyboard focus went among those Tab reaches (nullptr:
  // elsewhere), and when they go.
  void FocusMoved(TControl* Control);
  void ControlGone(TControl& Control);

#ifdef VINTARO_WIN32
  // The form's window (HWND), made hidden by the constructor.
  void* Handle() const;
  // Controls tell the form, as they get it as their parent, that they are on it; the form
  // paints and hit-tests them in that order, the later above the earlier.
  void ControlAdded(TControl& Control);
  // Has the form paint Area again (a picture changed there): the colour key is the window
  // system's, so nothing else follows from a picture's change.
  void PictureChanged(const TRect& Area);
  // Paints Area of the form into DC (an HDC whose origin is the client area's top-left): the
  // form's colour, then every windowless control over it in creation order, then the focus
  // mark. The window's WM_PAINT goes through it.
  void PaintTo(void* DC, const TRect& Area);
  // The message loop offers every keyboard message for a window of the form here first; true
  // when the form took it (a key of AddKey, Tab, or a repeat of such a key).
  bool FilterKey(uint32_t Message, uintptr_t WParam, intptr_t LParam);
  // The windowless control under Point (client coordinates), topmost first; nullptr for none.
  TControl* ControlAt(const TPoint& Point) const;
  // What assistive technology lists of the form (win32/Accessible.h): the controls Tab reaches,
  // in its order, then the rest in creation order, less those that are part of another
  // (arHidden).
  std::vector<TControl*> AccessibleControls() const;
  // The windowless control with the focus mark, or nullptr.
  TControl* FocusedControl() const;
  // Presses Control as a key that presses it does, the key let go at once.
  void PressAsKey(TControl& Control);
  // The text Control shows changed.
  void ShownTextChanged(const TControl& Control);
#else
  QWidget* Widget() const;
  // The controls tell the form about the press whose handlers run between these two calls:
  // its button and where it happened on the screen.
  void PressBegins(Qt::MouseButton Button, QPoint Global);
  void PressHandled();

  // With TransparentColor, the window shows only its pixels that are not TransparentColorValue:
  // its shape is recomputed from the composed picture when a picture changes outside the
  // current shape (a picture drawn inside it cannot change it).
  void PictureChanged(const QRect& Area);
  // The window's current shape (empty while no colour key applies).
  const QRegion& Shape() const;
  void UpdateShape();
  // The main form of a start-up that shows it right away goes to the window system here (see
  // TApplication::ShowMainFormWhileBuilt).
  void OwnPropertiesRead() override;
  // Whether the window went to the window system while the form is built, not drawn yet; the
  // controls' widgets made meanwhile are shown by Show.
  bool ShownAhead() const {
    return FShownAhead;
  }
  void ShowWhenDrawn(QWidget& Widget) {
    FShowLater.push_back(&Widget);
  }
#endif

 private:
  class Window;
  class KeyWatcher;
  void UpdateTitle();
  // The system announced a change of the locale's settings.
  void LocaleChanged();
  // The window system told of a change in what of the window is exposed.
  void ExposureChanged();

  std::unique_ptr<Window> FWindow;
  std::unique_ptr<KeyWatcher> FKeys;
  TFormBorderStyle FBorderStyle = bsSizeable;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FDoubleBuffered = false;
  bool FShown = false;
  bool FHidden = false;
#ifndef VINTARO_WIN32
  class FocusMark;
  FocusMark* FFocusMark = nullptr;  // owned by the window
  // The press being handled, while its handlers run.
  std::optional<std::pair<Qt::MouseButton, QPoint>> FPress;
  QRegion FShape;
  bool FShapePending = false;
  bool FIconGiven = false;
  // Gone to the window system while the form was built; Show draws it.
  bool FShownAhead = false;
  std::vector<QWidget*> FShowLater;
  // Sends the window to the window system; false when it was not visible before.
  bool SendToWindowSystem();
  // The form's font and place, as its description gives them, to the window.
  void TakeFontAndPlace();
#endif
};

#ifndef VINTARO_WIN32
inline const QRegion& TForm::Shape() const {
  return FShape;
}
#endif
