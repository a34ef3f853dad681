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

#include <QPoint>
#include <QRect>
#include <QRegion>

#include "platform/Classes.h"
#include "platform/controls/Graphics.h"

class QWidget;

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

  QWidget* Widget() const;

  int32_t Left = 0;
  int32_t Top = 0;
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

  // Called from a press handler: moves the window with the mouse while the pressed button is
  // held, as a drag of a caption bar would. The move begins once the pointer has gone the
  // platform's drag distance with the button still held, so a click or a tap moves nothing.
  // A left-button move is the window manager's own where it offers one; for the other buttons,
  // and where it offers none, the window follows the pointer itself. Outside a press it does
  // nothing.
  void StartSystemMove();
  // The controls tell the form about the press whose handlers run between these two calls:
  // its button and where it happened on the screen.
  void PressBegins(Qt::MouseButton Button, QPoint Global);
  void PressHandled();

  // With TransparentColor, the window shows only its pixels that are not TransparentColorValue:
  // its shape is recomputed from the composed picture when a picture changes outside the
  // current shape (a picture drawn inside it cannot change it).
  void PictureChanged(const QRect& Area);
  // The window's current shape (empty while no colour key applies).
  const QRegion& Shape() const { return FShape; }
  void UpdateShape();

 private:
  class Window;
  void UpdateTitle();
  // The system announced a change of the locale's settings.
  void LocaleChanged();

  std::unique_ptr<Window> FWindow;
  TFormBorderStyle FBorderStyle = bsSizeable;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FDoubleBuffered = false;
  bool FShown = false;
  // The press being handled, while its handlers run.
  std::optional<std::pair<Qt::MouseButton, QPoint>> FPress;
  QRegion FShape;
  bool FShapePending = false;
};
