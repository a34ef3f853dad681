// The dial's hand kept for turning and turned straight into its picture control, for the CPU
// and the memory the window takes while it times: RotatePngImage followed by
// TImage::SetPicture is its reference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PNGImage.h"
#include "timing/HandTurn.h"

class TImage;

// A picture kept to be shown turned. One with alpha, as the hand is, is kept as the pixels of
// its content box alone, the needle's 7 x 81 of the hand's 180 x 180: everything else of it is
// clear, and stays clear when turned. One without alpha is kept whole.
class TTurningPicture {
 public:
  // An empty picture.
  TTurningPicture() = default;
  explicit TTurningPicture(TPNGObject Picture);

  // Shows in Image the picture turned clockwise by Angle degrees: the same picture that
  // RotatePngImage of the whole followed by Image.SetPicture of the result shows. For a picture
  // with alpha only the pixels that may hold something of its content are looked up, and they
  // are written straight into the control's memory: the turned picture (a quarter of a megabyte
  // for the hand at 45 degrees) is never made, nor looked through for what is visible. A turn
  // over the size limits throws as RotatePngImage throws, and Image keeps its picture.
  void ShowTurned(double Angle, TImage& Image) const;

 private:
  TPNGObject FWhole;  // a picture without alpha; empty otherwise
  int FWidth = 0;
  int FHeight = 0;
  bool FAlpha = false;
  TContentBox FBox;                // in the picture, of a picture with alpha
  std::vector<uint32_t> FContent;  // FBox's pixels, 0xAARRGGBB not premultiplied, row by row
};
