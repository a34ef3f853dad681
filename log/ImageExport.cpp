#include "log/ImageExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/JPEGImage.h"
#include "platform/Streams.h"

namespace {

// Everything the drawing needs to know about the picture. Line k of the picture is the header
// for k = 0 and row k - 1 after that; its line box starts at y = k x Pitch.
struct TLayout {
  int LineHeight = 0;
  int Pitch = 0;
  // How far a line's glyphs may reach beyond its line box, above or below.
  int Overhang = 0;
  int64_t Lines = 0;
  int64_t Height = 0;
};

// Gives Canvas the picture's font and lays the picture out in it.
TLayout LayoutOf(const TLogTexts& Log, double Dpi, TCanvas& Canvas) {
  TLayout layout;
  layout.LineHeight = SelectImageExportFont(Canvas, Dpi);
  layout.Pitch = layout.LineHeight + 8;
  // The glyphs of a text face stay within its ascent and descent bar a pixel or so of accents,
  // hinting and antialiasing; a whole em beyond the line box on either side is ample, also for
  // a glyph taken from a fallback font.
  layout.Overhang = ImageExportPixelSize(Dpi);
  const auto rows = static_cast<int64_t>(Log.Rows.size());
  layout.Lines = rows == 0 ? 0 : rows + 1;
  layout.Height = ImageExportHeight(rows, layout.LineHeight);
  return layout;
}

const std::array<std::string_view, 3>& TextsOf(const TLogTexts& Log, int64_t Line) {
  return Line == 0 ? Log.Captions : Log.Rows[static_cast<size_t>(Line - 1)];
}

// Draws lines First to End - 1 onto Canvas, whose top row is row Top of the picture. The order
// is always the picture's own (line by line, left to right), so that where glyphs of different
// texts meet, they are blended in the same order whatever part of the picture is drawn.
void DrawLines(TCanvas& Canvas, int64_t Top, const TLayout& Layout, const TLogTexts& Log,
               int64_t First, int64_t End) {
  for (int64_t line = First; line < End; ++line) {
    const int y = static_cast<int>(line * Layout.Pitch - Top);
    const auto& texts = TextsOf(Log, line);
    for (int column = 0; column < 3; ++column) {
      const std::string_view text = texts[static_cast<size_t>(column)];
      if (!text.empty()) Canvas.TextOut(ImageExportColumns[column], y, text);
    }
  }
}

// The bitmap to draw on, in the 32-bit format: text is drawn into that about twice as fast as
// into 24-bit RGB, which Qt only reaches through its generic, pixel-converting path; the rows
// are turned into RGB bytes afterwards. Sized, it is white; its brush whitens it again.
TBitmap DrawingBitmap() {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.Canvas()->Brush()->Color = clWhite;
  return bitmap;
}

// The R, G, B bytes of Width pixels of a row in the 32-bit format. Most of the picture is
// white, so four pixels at a time are first checked for that.
void ToRgb(const uint8_t* Row, uint8_t* Out, int Width) {
  const auto* in = reinterpret_cast<const uint32_t*>(Row);
  int x = 0;
  for (; x + 4 <= Width; x += 4, in += 4, Out += 12) {
    uint64_t first = 0, second = 0;
    std::memcpy(&first, in, 8);
    std::memcpy(&second, in + 2, 8);
    if ((first & second) == ~uint64_t{0}) {
      std::memset(Out, 0xFF, 12);
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      Out[3 * i] = static_cast<uint8_t>(in[i] >> 16);
      Out[3 * i + 1] = static_cast<uint8_t>(in[i] >> 8);
      Out[3 * i + 2] = static_cast<uint8_t>(in[i]);
    }
  }
  for (; x < Width; ++x, ++in, Out += 3) {
    Out[0] = static_cast<uint8_t>(*in >> 16);
    Out[1] = static_cast<uint8_t>(*in >> 8);
    Out[2] = static_cast<uint8_t>(*in);
  }
}

// Where the encoder writes the export: an append-only stream over the very vector that is
// handed back, so that the file's bytes are not copied once more at the end.
class TByteSink : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override {
    const auto* bytes = static_cast<const uint8_t*>(Buffer);
    FBytes.insert(FBytes.end(), bytes, bytes + Count);
    return Count;
  }
  // Writing only ever appends, so the position is always the end.
  int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(FBytes.size()); }
  std::vector<uint8_t> Take() { return std::move(FBytes); }

 private:
  std::vector<uint8_t> FBytes;
};

}  // namespace

int ImageExportPixelSize(double Dpi) {
  if (!(Dpi > 0) || !std::isfinite(Dpi)) Dpi = 96;
  const double pixels = std::floor(12.0 * Dpi / 72.0 + 0.5);
  // Qt's font engine measures a face wrongly from about 18000 pixels up (the ascent comes out
  // negative); 1000 is far beyond any screen and well within what it measures right.
  return static_cast<int>(std::clamp(pixels, 1.0, 1000.0));
}

int SelectImageExportFont(TCanvas& Canvas, double Dpi) {
  TFont& font = *Canvas.Font();
  font.Name = "Arial";
  font.Height = -ImageExportPixelSize(Dpi);
  font.Style = 0;
  font.Color = clBlack;
  // Grey antialiasing whatever the desktop's setting: colour fringes made for the subpixels of
  // one screen have no place in a picture file.
  font.Quality = fqAntialiased;
  return Canvas.TextHeight("");
}

int64_t ImageExportHeight(int64_t RowCount, int LineHeight) {
  if (RowCount <= 0) return 12;
  // 12, then (12 + (h + 8)) x 2 after the first row, then h + 8 for each of the others.
  return (RowCount + 1) * (LineHeight + 8) + 24;
}

TBitmap DrawLogPicture(const TLogTexts& Log, double Dpi) {
  // Drawn in the same 32-bit format as the export's bands, so the pixels are the same.
  TBitmap picture = DrawingBitmap();
  const TLayout layout = LayoutOf(Log, Dpi, *picture.Canvas());
  picture.SetSize(ImageExportWidth, static_cast<int>(layout.Height));
  DrawLines(*picture.Canvas(), 0, layout, Log, 0, layout.Lines);
  picture.SetPixelFormat(pf24bit);
  return picture;
}

std::vector<uint8_t> EncodeLogPicture(const TLogTexts& Log, double Dpi, int BandHeight) {
  TBitmap strip = DrawingBitmap();
  TCanvas& canvas = *strip.Canvas();
  const TLayout layout = LayoutOf(Log, Dpi, canvas);
  // libjpeg refuses a picture over 65500 pixels high here, before anything is drawn; a height
  // beyond int is only ever that case.
  const int height =
      static_cast<int>(std::min<int64_t>(layout.Height, std::numeric_limits<int>::max()));
  TByteSink out;
  TJPEGEncoder encoder(out, ImageExportWidth, height, ImageExportQuality);

  const int band = std::clamp(BandHeight, 1, height);
  strip.SetSize(ImageExportWidth, band);
  // The band's rows as the encoder takes them, 3 bytes a pixel.
  const size_t rowBytes = size_t{3} * ImageExportWidth;
  std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(band));
  std::vector<const uint8_t*> rows(static_cast<size_t>(band));
  for (int y = 0; y < band; ++y) rows[static_cast<size_t>(y)] = &rgb[rowBytes * y];
  for (int top = 0; top < height; top += band) {
    const int count = std::min(band, height - top);
    if (top > 0) canvas.FillRect({0, 0, ImageExportWidth, band});
    // The lines whose glyphs can reach rows top to top + count - 1: a line box [y, y + h)
    // grown by the overhang on both sides must meet the band. Integer division may take in
    // one line more at either end, which draws nothing into the band.
    const int64_t reachAbove = layout.LineHeight + layout.Overhang;
    const int64_t first = std::max<int64_t>(0, (top - reachAbove) / layout.Pitch);
    const int64_t end =
        std::min<int64_t>(layout.Lines, (top + count + layout.Overhang) / layout.Pitch + 1);
    if (first < end) DrawLines(canvas, top, layout, Log, first, end);
    for (int y = 0; y < count; ++y) ToRgb(strip.ScanLine(y), &rgb[rowBytes * y], ImageExportWidth);
    encoder.WriteRows(rows.data(), count);
  }
  encoder.Finish();
  return out.Take();
}
