// The Win32 back end's form, pictures, labels, timers and application object, run under Wine:
// what the form paints (colour, stacking, the colour key, alpha), the events its window turns
// into control events, the keys, the timers and the locale's separator.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>
// The common controls' header needs the Windows header before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/Timer.h"
#include "platform/controls/win32/Keys.h"
#include "platform/controls/win32/Win32.h"
#include "tests/TestSupport.h"
#include "tests/windows/AddControl.h"

namespace {

// TColor keeps red in its low byte and blue in its high one, while Painted() and Png() use
// 0xRRGGBB. 8794333 is 0x8630DD, so the same colour reads 0xDD3086 in kKeyRgb; the two must change
// together.
constexpr TColor kKey = 8794333;  // red 221, green 48, blue 134
constexpr uint32_t kKeyRgb = 0xDD3086;

// A PNG picture of one colour (0xRRGGBB) and one alpha throughout.
TPNGObject Png(int Width, int Height, uint32_t Rgb, int Alpha = -1) {
  TPNGObject png;
  // A negative Alpha makes a picture with no alpha channel at all. Alpha 0 is something else: a
  // channel that is there and wholly clear, so the test below must be against zero and not for
  // truth.
  png.CreateBlank(Alpha < 0 ? COLOR_RGB : COLOR_RGBALPHA, 8, Width, Height);
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = png.Scanline(y);
    for (int x = 0; x < Width; ++x) {
      row[3 * x] = static_cast<uint8_t>(Rgb >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(Rgb >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(Rgb);
    }
    if (Alpha >= 0)
      for (int x = 0; x < Width; ++x) png.AlphaScanline(y)[x] = static_cast<uint8_t>(Alpha);
  }
  return png;
}

// A 24-bit bitmap file, bottom-up, whose pixels are Rows (0xRRGGBB, top row first).
std::vector<uint8_t> BmpFile(const std::vector<std::vector<uint32_t>>& Rows) {
  const int width = static_cast<int>(Rows[0].size()), height = static_cast<int>(Rows.size());
  // Rows of a bitmap file are padded to a multiple of four bytes. Two pixels take 6 bytes, and (6
  // + 3) / 4 * 4 gives a stride of 8.
  const int stride = (width * 3 + 3) / 4 * 4;
  // The 54 bytes are the file header's 14 and the info header's 40. Header fields not written
  // below stay zero, which for the compression field means plain pixels; a 2 by 2 picture comes to
  // 54 + 2 * 8 = 70 bytes.
  std::vector<uint8_t> b(54 + static_cast<size_t>(stride) * height, 0);
  // Writes byte by byte, low byte first as the format wants, since the fields at 2, 10, 18 and 22
  // are not aligned to four bytes.
  auto put32 = [&](size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i) b[At + i] = static_cast<uint8_t>(V >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The file's first row is the picture's lowest, so row y goes to place height - 1 - y. In a
      // picture two rows high with stride 8, the top row starts at 54 + 8 = 62.
      uint8_t* p = b.data() + 54 + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
      const uint32_t c = Rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  return b;
}

void Fill(TMemoryStream& Stream, const std::vector<uint8_t>& Bytes) {
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end; without going back, a load would find nothing to read.
  Stream.SetPosition(0);
}

// A form with the colour key, and controls put on it as the form reader would.
class FormTest : public testing::Test {
 protected:
  // The window's properties are set first and Loaded() follows them, as it does in the test that
  // later changes Left and Top. The form is not shown here; a test that needs it on the screen
  // shows it itself.
  FormTest() {
    Form->SetBorderStyle(bsNone);
    Form->SetClientWidth(40);
    Form->SetClientHeight(30);
    Form->SetColor(kKey);
    Form->TransparentColor = true;
    Form->TransparentColorValue = kKey;
    Form->Loaded();
  }
  ~FormTest() override { delete Form; }

  template <class T>
  T* Add(int Left, int Top, int Width, int Height) {
    // The control gets Form as its owner, and no test deletes what it adds. Controls are stacked
    // in the order of these calls, the latest on top, which many tests rely on.
    return AddControl<T>(Form, Left, Top, Width, Height);
  }

  // The form as it paints itself, 0xRRGGBB at (X, Y).
  uint32_t Painted(int X, int Y) {
    // Every call paints the whole form afresh, so a change to a control shows without any
    // invalidation or message loop. The buffer has the form's client size, hence X must be below
    // 40 and Y below 30.
    Buffer.Reserve(40, 30);
    Form->PaintTo(Buffer.DC(), {0, 0, 40, 30});
    return Buffer.Pixel(X, Y);
  }

  HWND Window() const { return static_cast<HWND>(Form->Handle()); }
  void Send(UINT Message, WPARAM WParam, int X, int Y) {
    // Sent rather than posted, the message goes straight to the window procedure, so what it sets
    // off there at once has happened when the call returns. X and Y are in client coordinates.
    SendMessageA(Window(), Message, WParam, MAKELPARAM(X, Y));
  }

  TForm* Form = new TForm(nullptr);
  TBackBuffer Buffer;
};

TEST_F(FormTest, IsAHiddenLayeredPopupWithTheColourKeyAsItIs) {
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Window()));
  // Masking with the three styles and comparing with one checks two things at once: the popup
  // style is there, and no part of a caption or sizing frame is.
  EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME),
            WS_POPUP);
  EXPECT_TRUE(GetWindowLongA(Window(), GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(Window(), &key, nullptr, &flags));
  // A COLORREF is 0x00BBGGRR, the same byte order as kKey, so the key must arrive unchanged. The
  // flags are compared for equality to show that no alpha for the whole window was set beside it.
  EXPECT_EQ(key, 0x008630DDu);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
  EXPECT_EQ(Form->ClientWidth(), 40);
  EXPECT_EQ(Form->ClientHeight(), 30);
}

TEST_F(FormTest, PaintsItsColourThenEachControlOverTheOnesBefore) {
  auto* below = Add<TImage>(0, 0, 20, 20);
  below->SetPicture(Png(20, 20, 0x00FF00));
  auto* above = Add<TImage>(10, 10, 20, 20);
  above->SetPicture(Png(20, 20, 0x0000FF));
  EXPECT_EQ(Painted(35, 25), kKeyRgb) << "no control there";
  EXPECT_EQ(Painted(5, 5), 0x00FF00u);
  EXPECT_EQ(Painted(15, 15), 0x0000FFu) << "the later control lies above";
  // Looking up a control must agree with the painting: (15, 15) lies in both pictures and belongs
  // to the later one, (5, 5) lies in the first alone, and (35, 25) in neither.
  EXPECT_EQ(Form->ControlAt({15, 15}), above);
  EXPECT_EQ(Form->ControlAt({5, 5}), below);
  EXPECT_EQ(Form->ControlAt({35, 25}), nullptr);
}

TEST_F(FormTest, TransparentBitmapLeavesItsBottomLeftColourOut) {
  auto* image = Add<TImage>(0, 0, 40, 30);
  image->SetAutoSize(true);
  image->SetTransparent(true);
  TMemoryStream stream;
  // The bottom-left pixel is 0xFF00FF, found nowhere else in the picture, so exactly one pixel
  // should turn clear. The first colour comes again at the bottom right, to show that a neighbour
  // in the same row stays.
  Fill(stream, BmpFile({{0x123456, 0xABCDEF}, {0xFF00FF, 0x123456}}));
  image->LoadBitmapFromStream(stream);
  // The load must use up the stream to its last byte, leaving the position right for whatever
  // would be read next.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(image->Width(), 2) << "AutoSize";
  EXPECT_EQ(Painted(0, 0), 0x123456u);
  EXPECT_EQ(Painted(1, 0), 0xABCDEFu);
  EXPECT_EQ(Painted(0, 1), kKeyRgb) << "the bottom-left colour shows the form";
  EXPECT_EQ(Painted(1, 1), 0x123456u);
  // Turning transparency off must bring the left-out colour back without a new load, so the
  // control has to keep the picture's own pixels.
  image->SetTransparent(false);
  EXPECT_EQ(Painted(0, 1), 0xFF00FFu) << "given back exactly";
}

TEST_F(FormTest, PngAlphaBlendsOverWhatLiesBeneath) {
  auto* back = Add<TImage>(0, 0, 10, 10);
  back->SetPicture(Png(10, 10, 0xFFFFFF));
  auto* half = Add<TImage>(0, 0, 10, 10);
  // The picture is 4 by 4 in a control of 10 by 10 and is not stretched, so (5, 5) is inside the
  // control but outside the picture.
  half->SetPicture(Png(4, 4, 0x000000, 128));
  auto* clear = Add<TImage>(0, 0, 10, 10);
  clear->SetPicture(Png(10, 10, 0xFF0000, 0));
  // White under black at alpha 128 leaves 255 * (255 - 128) / 255 = 127, which is 0x7F. The red
  // picture on top has alpha 0 and must add nothing to it.
  EXPECT_EQ(Painted(1, 1), 0x7F7F7Fu) << "black at alpha 128 over white";
  EXPECT_EQ(Painted(5, 5), 0xFFFFFFu) << "outside the smaller picture";
  EXPECT_EQ(clear->DrawnArea().Width(), 0) << "a picture with no visible pixel draws nowhere";
}

// A picture written into the control, its Area alone, is painted and drawn where the same
// picture given whole is.
TEST_F(FormTest, AWrittenPictureShowsAsTheSamePictureGivenWhole) {
  // A white ground under the whole form makes every difference in alpha or colour visible in the
  // painted pixels.
  Add<TImage>(0, 0, 40, 30)->SetPicture(Png(40, 30, 0xFFFFFF));
  auto* image = Add<TImage>(2, 3, 20, 16);
  image->SetCenter(true);
  // Clear outside columns 3 to 8 of rows 4 to 7; inside, every alpha from clear to opaque.
  TPNGObject png = Png(12, 10, 0x000000, 0);
  const TRect area{3, 4, 9, 8};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      uint8_t* rgb = png.Scanline(y) + 3 * x;
      rgb[0] = static_cast<uint8_t>(40 * x), rgb[1] = static_cast<uint8_t>(50 * y), rgb[2] = 200;
      // Row 4 is given alpha 0 although it belongs to the area, so that the drawn area must start
      // one row below the given one. Elsewhere the alpha varies by pixel: at x 3, y 5 it is (111 +
      // 455) % 256 = 54.
      png.AlphaScanline(y)[x] = static_cast<uint8_t>(y == 4 ? 0 : (37 * x + 91 * y) % 256);
    }
  // Paints once and then reads all 1200 pixels, row by row. Calling Painted() for each would paint
  // the form 1200 times.
  const auto paintedAll = [&] {
    Buffer.Reserve(40, 30);
    Form->PaintTo(Buffer.DC(), {0, 0, 40, 30});
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) pixels.push_back(Buffer.Pixel(x, y));
    return pixels;
  };
  image->SetPicture(png);
  const std::vector<uint32_t> whole = paintedAll();
  const TRect drawn = image->DrawnArea();
  // Empties the control first, so that the comparison below cannot succeed on what SetPicture left
  // there.
  image->SetPicture(TPNGObject());
  // Given reaching beyond the picture's left edge, the area is filled cut to the picture.
  image->WritePicture(12, 10, {-2, 4, 9, 8},
                      [&](uint32_t* Pixels, ptrdiff_t Stride, const TRect& Cut) {
                        // Cut is in the picture's coordinates: the left edge given as -2 arrives
                        // as 0. Columns 0 to 2 are then filled too, but with clear pixels from
                        // png, so the result still equals the whole picture.
                        EXPECT_EQ(Cut.Left, 0);
                        for (int y = Cut.Top; y < Cut.Bottom; ++y)
                          for (int x = Cut.Left; x < Cut.Right; ++x) {
                            const uint8_t* rgb = png.Scanline(y) + 3 * x;
                            // Pixels points at the top-left pixel of Cut, not of the picture, and
                            // Stride counts pixels rather than bytes; so (3, 5) with Cut at (0, 4)
                            // is element Stride + 3. Each value is 0xAARRGGBB, with the colour not
                            // multiplied by the alpha.
                            Pixels[(y - Cut.Top) * Stride + x - Cut.Left] =
                                uint32_t{png.AlphaScanline(y)[x]} << 24 | uint32_t{rgb[0]} << 16 |
                                uint32_t{rgb[1]} << 8 | rgb[2];
                          }
                      });
  EXPECT_EQ(paintedAll(), whole);
  const TRect written = image->DrawnArea();
  EXPECT_EQ(written.Left, drawn.Left);
  EXPECT_EQ(written.Top, drawn.Top);
  EXPECT_EQ(written.Right, drawn.Right);
  EXPECT_EQ(written.Bottom, drawn.Bottom);
  // The control's top is 3, centring 10 rows in 16 adds 3, and the first row with a visible pixel
  // is 5, which makes 11.
  EXPECT_EQ(drawn.Top, 3 + 3 + 5) << "the clear first row of the area is not drawn";
}

TEST_F(FormTest, CentredPictureAndItsDrawnArea) {
  auto* image = Add<TImage>(10, 5, 20, 20);
  image->SetCenter(true);
  TPNGObject png = Png(6, 6, 0x000000, 0);
  for (int x = 2; x < 4; ++x) png.AlphaScanline(1)[x] = 255;  // two opaque pixels on row 1
  image->SetPicture(png);
  const TRect drawn = image->DrawnArea();
  // Centring 6 pixels in 20 leaves 7 on each side. With the control at (10, 5) and the opaque
  // pixels starting at column 2 of row 1, the drawn area starts at (19, 13).
  EXPECT_EQ(drawn.Left, 10 + 7 + 2);
  EXPECT_EQ(drawn.Top, 5 + 7 + 1);
  EXPECT_EQ(drawn.Width(), 2);
  EXPECT_EQ(drawn.Height(), 1);
  EXPECT_EQ(Painted(19, 13), 0x000000u);
  EXPECT_EQ(Painted(19, 14), kKeyRgb);
}

TEST_F(FormTest, BadBitmapIsRefusedAndTheShownPictureKept) {
  auto* image = Add<TImage>(0, 0, 10, 10);
  image->SetPicture(Png(10, 10, 0x00FF00));
  TMemoryStream stream;
  // The signature is right but the data ends after four bytes, so the refusal must come from
  // reading the header. The new picture may replace the old one only once it has been read in
  // full.
  Fill(stream, {'B', 'M', 0, 0});
  EXPECT_NE(MessageOf<EInvalidGraphic>([&] {
              image->LoadBitmapFromStream(stream);
            }).find("Bitmap image is not valid"),
            std::string::npos);
  EXPECT_EQ(Painted(3, 3), 0x00FF00u);
}

TEST_F(FormTest, EmptyPictureShowsTheFormBeneath) {
  auto* image = Add<TImage>(0, 0, 10, 10);
  image->SetPicture(Png(10, 10, 0x00FF00));
  image->SetPicture(TPNGObject());
  EXPECT_EQ(Painted(3, 3), kKeyRgb);
}

TEST_F(FormTest, OpaqueLabelFillsItsBoxAndDrawsItsText) {
  auto* label = Add<TLabel>(0, 0, 40, 20);
  label->SetAutoSize(false);
  label->SetColor(0x0080FF);  // red 255, green 128, blue 0
  label->Font()->Color = clWhite;
  label->Font()->Style = 1u << fsBold;
  // Colour and style are set on the font object itself; this call then tells the label of the
  // change. Style is a set of bits, with fsBold as the bit's number.
  label->FontChanged();
  label->SetAlignment(taCenter);
  label->SetLayout(tlCenter);
  label->SetCaption("88");
  int white = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) white += Painted(x, y) == 0xFFFFFFu;
  EXPECT_EQ(Painted(0, 0), 0xFF8000u);
  EXPECT_GT(white, 10) << "the text's pixels";
  EXPECT_EQ(Painted(0, 25), kKeyRgb) << "nothing outside its box";
}

TEST_F(FormTest, TransparentLabelKeepsWhatLiesBeneath) {
  auto* back = Add<TImage>(0, 0, 40, 30);
  back->SetPicture(Png(40, 30, 0x00FF00));
  auto* label = Add<TLabel>(0, 0, 40, 20);
  label->SetAutoSize(false);
  label->SetTransparent(true);
  label->SetCaption("x");
  EXPECT_EQ(Painted(39, 19), 0x00FF00u);
}

TEST_F(FormTest, CaptionChangeRepaintsOnlyTheLabel) {
  auto* label = Add<TLabel>(5, 6, 10, 8);
  label->SetAutoSize(false);
  // Only a window on the screen collects what is to be painted.
  ShowWindow(Window(), SW_SHOWNOACTIVATE);
  // Showing the window marks it for painting as a whole. That has to be cleared first, or the
  // update rectangle would cover the form and say nothing about the label.
  ValidateRect(Window(), nullptr);
  label->SetCaption("12");
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(Window(), &update, FALSE));
  // The rectangle is the label's box: 5 and 6, then 5 + 10 = 15 and 6 + 8 = 14, right and bottom
  // being exclusive.
  EXPECT_EQ(update.left, 5);
  EXPECT_EQ(update.top, 6);
  EXPECT_EQ(update.right, 15);
  EXPECT_EQ(update.bottom, 14);
  ValidateRect(Window(), nullptr);
  label->SetCaption("12");
  EXPECT_FALSE(GetUpdateRect(Window(), &update, FALSE)) << "the same caption repaints nothing";
}

TEST_F(FormTest, ClientPointsOnTheScreenAndTheHiddenState) {
  Form->Left = 100;
  Form->Top = 50;
  Form->Loaded();
  const TPoint point = Form->ClientToScreen({3, 4});
  EXPECT_EQ(point.X, 103);
  EXPECT_EQ(point.Y, 54);
  std::vector<bool> told;
  // The handler notes the state as it reads at the moment of the call, so Hidden() must already be
  // up to date then. The two entries expected stand for minimizing and restoring; the first Show()
  // must add none.
  Form->OnHiddenChange.Fn = [&](TObject*) { told.push_back(Form->Hidden()); };
  EXPECT_FALSE(Form->Hidden()) << "not hidden before it was ever shown";
  Form->Show();
  Form->Minimize();
  EXPECT_TRUE(Form->Hidden());
  ShowWindow(Window(), SW_RESTORE);
  EXPECT_FALSE(Form->Hidden());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST(BackBufferTest, RefusesASizeGdiCannotMake) {
  TBackBuffer buffer;
  buffer.Reserve(4, 3);
  // A square of 2^20 by 2^20 pixels is 2^40 pixels, far beyond any GDI bitmap. The old bitmap may
  // be let go only after the new one exists, or a failed call would leave no buffer to paint into.
  EXPECT_THROW(buffer.Reserve(1 << 20, 1 << 20), std::bad_alloc);
  // The buffer it had is still there.
  EXPECT_EQ(buffer.Width(), 4);
  EXPECT_NE(buffer.DC(), nullptr);
}

// What a control saw, in order.
struct TSeen {
  std::vector<std::string> Events;
  // Replaces the control's handlers with ones that hold a pointer to this object and a copy of the
  // name. The object must therefore stay where it is for as long as the control can raise events.
  void Watch(TControl& Control, const std::string& Name) {
    Control.OnMouseEnter.Fn = [this, Name](TObject*) { Events.push_back(Name + " enter"); };
    Control.OnMouseLeave.Fn = [this, Name](TObject*) { Events.push_back(Name + " leave"); };
    Control.OnClick.Fn = [this, Name](TObject*) { Events.push_back(Name + " click"); };
    Control.OnMouseDown.Fn = [this, Name](TObject*, TMouseButton Button, TShiftState, int X,
                                          int Y) {
      Events.push_back(Name + " down " + std::to_string(Button) + " " + std::to_string(X) + "," +
                       std::to_string(Y));
    };
  }
};

TEST_F(FormTest, PointerEntersLeavesAndClicksTheTopmostControl) {
  TSeen seen;
  auto* picture = Add<TImage>(0, 0, 20, 20);
  auto* caption = Add<TLabel>(10, 0, 20, 20);
  caption->SetAutoSize(false);
  seen.Watch(*picture, "picture");
  seen.Watch(*caption, "caption");
  Send(WM_MOUSEMOVE, 0, 5, 5);
  // Moving within the same control must not raise a second enter, so the expected list has just
  // one.
  Send(WM_MOUSEMOVE, 0, 6, 5);
  Send(WM_MOUSEMOVE, 0, 15, 5);  // onto the caption, which lies above
  // Handlers get the place relative to their control: (15, 5) on the form is 5,5 in the caption,
  // whose left edge is at 10. The release a pixel further on is still over the caption and so
  // makes a click.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 15, 5);
  Send(WM_LBUTTONUP, 0, 16, 6);
  // Presses on the picture without a move before them raise no enter, and the caption keeps the
  // pointer until WM_MOUSELEAVE. Moves and leaves change which control the pointer is over; button
  // messages do not.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, 3, 4);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 3, 4);
  Send(WM_LBUTTONUP, 0, 35, 25);  // released elsewhere: no click
  SendMessageA(Window(), WM_MOUSELEAVE, 0, 0);
  const std::vector<std::string> expected{
      "picture enter", "picture leave",      "caption enter",      "caption down 0 5,5",
      "caption click", "picture down 1 3,4", "picture down 0 3,4", "caption leave"};
  EXPECT_EQ(seen.Events, expected);
}

// Runs the message loop's dispatching for Milliseconds.
void Pump(DWORD Milliseconds) {
  // The tick count wraps around, so the time left is taken as a signed difference. From
  // 0xFFFFFFF0, 32 ms end at 0x10, and 0x10 - 0xFFFFFFF0 is again 32; comparing the two values
  // directly would end the loop at once.
  const DWORD end = GetTickCount() + Milliseconds;
  MSG message;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    // Sleeps until a message comes, but for 5 ms at most, so that the deadline is looked at again
    // even when the queue stays empty.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}

// A pixel of the colour key is a hole in the window: the pointer there is over the desktop,
// also inside a control's rectangle, and leaves the control it was over.
TEST_F(FormTest, PointerOverTheColourKeyIsOverNoControl) {
  TSeen seen;
  auto* button = Add<TImage>(0, 0, 10, 10);
  TPNGObject png = Png(10, 10, 0x00FF00, 255);
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) png.AlphaScanline(y)[x] = 0;  // the right half clear
  button->SetPicture(png);
  seen.Watch(*button, "button");
  ShowWindow(Window(), SW_SHOWNOACTIVATE);
  // Has the form painted now, so that the clear half already shows the key colour when the pointer
  // gets there.
  UpdateWindow(Window());
  POINT origin{0, 0};
  ClientToScreen(Window(), &origin);
  // The real pointer is moved as well as the message sent, so that the two agree on where it is.
  SetCursorPos(origin.x + 7, origin.y + 5);
  Send(WM_MOUSEMOVE, 0, 7, 5);
  Pump(150);
  EXPECT_TRUE(seen.Events.empty()) << "over the button's clear half";
  SetCursorPos(origin.x + 2, origin.y + 5);
  Send(WM_MOUSEMOVE, 0, 2, 5);
  Pump(150);
  SetCursorPos(origin.x + 7, origin.y + 5);
  // No message is sent by hand for this last move: the leave has to come about while the loop
  // runs.
  Pump(250);
  EXPECT_EQ(seen.Events, (std::vector<std::string>{"button enter", "button leave"}));
}

TEST_F(FormTest, HandCursorOverAControlThatAsksForIt) {
  auto* button = Add<TImage>(0, 0, 10, 10);
  button->SetCursor(crHandPoint);
  ShowWindow(Window(), SW_SHOWNOACTIVATE);
  POINT origin{0, 0};
  ClientToScreen(Window(), &origin);
  // WM_SETCURSOR carries no coordinates, so the real pointer must stand on the control before the
  // message is sent. System cursors are shared, which is why comparing handles is enough.
  SetCursorPos(origin.x + 5, origin.y + 5);
  SendMessageA(Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), HTCLIENT);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
  SetCursorPos(origin.x + 30, origin.y + 25);
  SendMessageA(Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), HTCLIENT);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// The tooltip that shows the forms' hints.
HWND HintTooltip() {
  HWND tooltip = nullptr;
  // Goes through the top-level windows of this thread. The callback captures nothing, as a Windows
  // callback must, and gets the result's address through the LPARAM; returning TRUE goes on, so
  // the last tooltip found wins, and with none the result stays null.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Found) {
        char name[32] = "";
        GetClassNameA(Window, name, sizeof name);
        if (std::string(name) == TOOLTIPS_CLASSA) *reinterpret_cast<HWND*>(Found) = Window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tooltip));
  return tooltip;
}

TEST_F(FormTest, HintsAreTheTooltipsOfTheTopmostControl) {
  auto* below = Add<TImage>(0, 0, 20, 20);
  auto* above = Add<TLabel>(10, 0, 20, 20);
  Add<TImage>(0, 20, 10, 10);  // no hint, no tool
  below->SetHint("Clear");
  above->SetHint("Clear (caption)");
  Form->Show();
  HWND tooltip = HintTooltip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
  // Asks the tooltip which tool lies at a client point and gives its text, or an empty string
  // where there is none. The text is copied into the buffer that lpszText points to, so that must
  // be set beforehand.
  auto hintAt = [&](int X, int Y) {
    char text[64] = "";
    TTHITTESTINFOA hit{};
    hit.hwnd = Window();
    hit.pt = {X, Y};
    hit.ti.cbSize = sizeof hit.ti;
    hit.ti.lpszText = text;
    if (!SendMessageA(tooltip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)))
      return std::string();
    return std::string(text);
  };
  // (15, 5) lies in both controls, and the one on top must answer.
  EXPECT_EQ(hintAt(15, 5), "Clear (caption)");
  EXPECT_EQ(hintAt(5, 5), "Clear");
  EXPECT_EQ(hintAt(5, 25), "");
}

// The Save button's hint came up over the menu that the button had just opened, covering its
// first item, and stayed over the form while the save dialog was open.
TEST_F(FormTest, NoHintWhileAPopupMenuIsOpenOrTheFormIsDisabled) {
  Add<TImage>(0, 0, 20, 20)->SetHint("Save");
  Form->Show();
  HWND tooltip = HintTooltip();
  ASSERT_NE(tooltip, nullptr);
  POINT origin{0, 0};
  ClientToScreen(Window(), &origin);
  SetCursorPos(origin.x + 5, origin.y + 5);
  // The pointer comes to rest on the control: whether its tip shows within the delay.
  auto tipShows = [&] {
    Send(WM_MOUSEMOVE, 0, 5, 5);
    const DWORD end = GetTickCount() + 1500;
    while (!IsWindowVisible(tooltip) && static_cast<LONG>(end - GetTickCount()) > 0) Pump(10);
    return IsWindowVisible(tooltip) != FALSE;
  };
  ASSERT_TRUE(tipShows()) << "no tip to begin with";
  // Stands in for a menu: the form learns of one from this message and its counterpart, so no real
  // menu, with its own message loop, has to be opened. The tip must be gone by the time the call
  // returns.
  SendMessageA(Window(), WM_ENTERMENULOOP, TRUE, 0);
  EXPECT_FALSE(IsWindowVisible(tooltip)) << "the tip stays up over the open menu";
  EXPECT_FALSE(tipShows()) << "a tip comes up over the open menu";
  SendMessageA(Window(), WM_EXITMENULOOP, TRUE, 0);
  EXPECT_TRUE(tipShows()) << "no tip after the menu closed";
  EnableWindow(Window(), FALSE);
  EXPECT_FALSE(IsWindowVisible(tooltip)) << "the tip stays up over the disabled form";
  EXPECT_FALSE(tipShows()) << "a tip comes up over the disabled form";
  EnableWindow(Window(), TRUE);
  EXPECT_TRUE(tipShows()) << "no tip after the form was enabled again";
}

TEST_F(FormTest, SystemMoveOnlyFromAPress) {
  RECT before{}, after{};
  GetWindowRect(Window(), &before);
  Form->StartSystemMove();  // outside a press: nothing
  GetWindowRect(Window(), &after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
}

// Key messages as the message loop hands them to the form.
bool KeyDown(TForm& Form, UINT Key, bool Repeat = false, bool Extended = false) {
  // Builds the LPARAM as Windows does: a repeat count of 1 in the low bits, bit 30 if the key was
  // already down, and bit 24 for an extended key such as the keypad's Enter.
  LPARAM l = 1 | (Repeat ? 1 << 30 : 0) | (Extended ? 1 << 24 : 0);
  return Form.FilterKey(WM_KEYDOWN, Key, l);
}
bool KeyUp(TForm& Form, UINT Key) {
  return Form.FilterKey(WM_KEYUP, Key, static_cast<LPARAM>(0xC0000001u));
}

// Holds the modifier keys as GetKeyState sees them, and lets them go.
void HoldKeys(std::initializer_list<int> Keys) {
  // Replaces the thread's whole table, so keys not listed are let go and an empty list releases
  // everything. The high bit, 0x80, means held.
  BYTE state[256] = {};
  for (int key : Keys) state[key] = 0x80;
  SetKeyboardState(state);
}

TEST_F(FormTest, KeysPressTheirControlsOnceWhileHeld) {
  TSeen seen;
  auto* start = Add<TImage>(0, 0, 10, 10);
  auto* save = Add<TImage>(10, 0, 10, 10);
  auto* next = Add<TImage>(20, 0, 10, 10);
  seen.Watch(*start, "start");
  seen.Watch(*save, "save");
  seen.Watch(*next, "next");
  // A key acts like a visit of the pointer: its control sees enter, click and leave in that order,
  // for each press.
  Form->AddKey("Space", *start);
  Form->AddKey("Ctrl+S", *save);
  Form->AddKey("Enter", *next);
  HoldKeys({});
  EXPECT_TRUE(KeyDown(*Form, VK_SPACE));
  EXPECT_TRUE(KeyDown(*Form, VK_SPACE, true)) << "a repeat is taken, and does nothing";
  EXPECT_FALSE(KeyUp(*Form, VK_SPACE));
  EXPECT_FALSE(KeyDown(*Form, 'S')) << "S alone presses nothing";
  HoldKeys({VK_CONTROL});
  EXPECT_TRUE(KeyDown(*Form, 'S'));
  KeyUp(*Form, 'S');
  HoldKeys({});
  // Both keys send VK_RETURN and differ only in the extended bit, so the first call must be turned
  // down and the second taken.
  EXPECT_FALSE(KeyDown(*Form, VK_RETURN)) << "Return is not the keypad's Enter";
  EXPECT_TRUE(KeyDown(*Form, VK_RETURN, false, true));
  KeyUp(*Form, VK_RETURN);
  const std::vector<std::string> expected{"start enter", "start click", "start leave",
                                          "save enter",  "save click",  "save leave",
                                          "next enter",  "next click",  "next leave"};
  EXPECT_EQ(seen.Events, expected);
}

TEST_F(FormTest, TabMarksTheControlsInTurnAndSpacePressesTheMarkedOne) {
  TSeen seen;
  auto* a = Add<TImage>(0, 0, 10, 10);
  auto* b = Add<TImage>(20, 0, 10, 10);
  a->SetPicture(Png(10, 10, 0x00FF00));
  b->SetPicture(Png(10, 10, 0x00FF00));
  // Watching b alone is enough to show that Space reaches the marked control and no key was bound
  // to it with AddKey.
  seen.Watch(*b, "b");
  Form->SetTabOrder({a, b});
  ShowWindow(Window(), SW_SHOW);
  SetFocus(Window());
  HoldKeys({});
  EXPECT_TRUE(KeyDown(*Form, VK_TAB));
  EXPECT_NE(Painted(0, 0), 0x00FF00u) << "a's edge carries the mark";
  EXPECT_EQ(Painted(20, 0), 0x00FF00u);
  EXPECT_TRUE(KeyDown(*Form, VK_TAB));
  EXPECT_EQ(Painted(0, 0), 0x00FF00u);
  EXPECT_NE(Painted(20, 0), 0x00FF00u);
  EXPECT_EQ(Painted(25, 5), 0x00FF00u) << "the mark lies on the edge only";
  EXPECT_TRUE(KeyDown(*Form, VK_SPACE));
  KeyUp(*Form, VK_SPACE);
  HoldKeys({VK_SHIFT});
  EXPECT_TRUE(KeyDown(*Form, VK_TAB));
  HoldKeys({});
  EXPECT_NE(Painted(0, 0), 0x00FF00u) << "Shift+Tab goes back";
  const std::vector<std::string> expected{"b enter", "b click", "b leave"};
  EXPECT_EQ(seen.Events, expected);
}

struct KeyCase {
  const char* Text;
  TKeyStroke Stroke;
};

class KeyNames : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyNames, AreTheKeysTheyName) {
  // Compares the key code, the modifiers and the extended flag together. Return and Enter differ
  // in that flag alone, and ctrl+shift+s shows that case does not matter.
  EXPECT_EQ(ParseKeyStroke(GetParam().Text), GetParam().Stroke);
}

INSTANTIATE_TEST_SUITE_P(Win32, KeyNames,
                         testing::Values(KeyCase{"Space", {VK_SPACE, 0, false}},
                                         KeyCase{"Return", {VK_RETURN, 0, false}},
                                         KeyCase{"Enter", {VK_RETURN, 0, true}},
                                         KeyCase{"Backspace", {VK_BACK, 0, false}},
                                         KeyCase{"Ctrl+S", {'S', kmCtrl, false}},
                                         KeyCase{"ctrl+shift+s", {'S', kmCtrl | kmShift, false}},
                                         KeyCase{"Alt+F4", {VK_F4, kmAlt, false}},
                                         KeyCase{"F12", {VK_F12, 0, false}}));

TEST(KeyNamesRefused, SayWhatWasGiven) {
  // In turn: nothing, a modifier without a key, an unknown key, two keys, an unknown modifier, a
  // function key past F24, and two strokes in one text. The message must quote the text whole, not
  // just the part that failed.
  for (const char* text : {"", "Ctrl+", "Foo", "Ctrl+S+T", "Hyper+S", "F25", "Ctrl+S, Ctrl+T"})
    EXPECT_EQ(MessageOf<EConvertError>([&] { ParseKeyStroke(text); }),
              std::string("Not a key: \"") + text + "\"")
        << text;
  TForm form(nullptr);
  // Declared after the form and so destroyed before it, while its owner still exists.
  TImage image(&form);
  EXPECT_EQ(MessageOf<EConvertError>([&] { form.AddKey("Nope", image); }), "Not a key: \"Nope\"");
}

TEST(TimerWin32Test, TicksEveryIntervalUntilPausedOrGone) {
  auto* timer = new TTimer(nullptr);
  int ticks = 0;
  timer->OnTimer.Fn = [&](TObject*) { ++ticks; };
  timer->SetInterval(10);
  Pump(300);
  // 10 ms ticks, kept at 10 ms rather than the system's default 15.6 ms: well over 19 in 300 ms
  // even on a busy machine would be too strict; under 10 means they did not run at all.
  EXPECT_GE(ticks, 10);
  timer->SetPaused(true);
  // Read after pausing and before any message is handled, so a tick that was already queued at
  // that moment would show up as a failure too.
  const int paused = ticks;
  Pump(60);
  EXPECT_EQ(ticks, paused);
  timer->SetPaused(false);
  Pump(60);
  EXPECT_GT(ticks, paused);
  // A tick already queued when the timer goes reaches no timer.
  Sleep(30);
  // Sleep() handles no messages, so a tick that fell due meanwhile is still waiting when the timer
  // goes; the Pump() after it would deliver it.
  delete timer;
  Pump(30);
}

TEST(TimerWin32Test, DisabledOrZeroIntervalNeverTicks) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer.Fn = [&](TObject*) { ++ticks; };
  timer.SetInterval(0);
  Pump(40);
  timer.SetInterval(10);
  // No message is handled between setting the interval and disabling, so the timer has no chance
  // to tick in between.
  timer.SetEnabled(false);
  Pump(40);
  EXPECT_EQ(ticks, 0);
}

TEST(ApplicationWin32Test, HandlersExceptionsGoToTheErrorDisplay) {
  std::vector<std::string> shown;
  Application().OnException = [&](const std::string& Message) { shown.push_back(Message); };
  TTimer timer(nullptr);
  timer.OnTimer.Fn = [](TObject*) { throw EReadError("Stream read error"); };
  timer.SetInterval(10);
  Pump(50);
  timer.SetEnabled(false);
  // An exception that is not one of the library's own must take the same way to the display and
  // not leave Dispatch().
  Application().Dispatch([] { throw std::runtime_error("plain"); });
  // The application object is shared by the tests and the handler refers to a local vector. It is
  // taken off before the ASSERT below, which may end the test early.
  Application().OnException = nullptr;
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), "Stream read error");
  EXPECT_EQ(shown.back(), "plain");
}

TEST(ApplicationWin32Test, TimeSeparatorIsReadAgainWhenTheLocaleChanges) {
  // The separator is a setting of the user, not of this process, so the old value is kept and put
  // back at the end.
  char saved[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, saved, sizeof saved);
  TForm form(nullptr);
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, "."));
  // Changing the setting through the API does not tell the form; the message naming the "intl"
  // section does, and FormatSettings() must be up to date when it returns.
  SendMessageA(static_cast<HWND>(form.Handle()), WM_SETTINGCHANGE, 0,
               reinterpret_cast<LPARAM>("intl"));
  EXPECT_EQ(FormatSettings().TimeSeparator, '.');
  SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, saved);
  SendMessageA(static_cast<HWND>(form.Handle()), WM_SETTINGCHANGE, 0,
               reinterpret_cast<LPARAM>("intl"));
  EXPECT_EQ(FormatSettings().TimeSeparator, saved[0]);
}

TEST(ApplicationWin32Test, ClosingTheMainFormEndsTheLoop) {
  // The smallest form description: a TForm named F with no properties and no components.
  static const std::string description =
      "TPF0" + ShortString("TForm") + ShortString("F") + std::string(2, '\0');
  RegisterFormResource("TForm", reinterpret_cast<const uint8_t*>(description.data()),
                       description.size());
  TForm* form = nullptr;
  Application().CreateForm(form);
  ASSERT_EQ(Application().MainForm(), form);
  // Posted, not sent, so that the message waits in the queue until Run() takes it out; sent, it
  // would be handled before the loop had started.
  PostMessageA(static_cast<HWND>(form->Handle()), WM_CLOSE, 0, 0);
  EXPECT_EQ(Application().Run(), 0);
  EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(form->Handle())));
  // Closing hid the form but left the object, which the test must delete. The application then has
  // to forget it, or MainForm() would point to freed memory in later tests.
  delete form;
  EXPECT_EQ(Application().MainForm(), nullptr);
}

}  // namespace
