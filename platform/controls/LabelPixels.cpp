#include "platform/controls/LabelPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGlyphRun>
#include <QPainter>
#include <QRect>
#include <QRectF>

namespace {

// What is kept of each kind, at most: the read-out needs some tens of glyphs and pieces, each a
// few hundred bytes. Past it, all is drawn anew as the lines come.
constexpr size_t kMostKept = 1024;

// Columns around a glyph's bounds in the font that its pixels may still reach: hinting moves an
// outline by a pixel or so, and smoothing widens it by one.
constexpr int kMargin = 3;

}  // namespace

void TLabelPixels::Use(QSize Size, const QColor& Background, const QColor& Pen,
                       const QRawFont& Font, QImage::Format Format) {
  if (Size == FSize && Background == FBackground && Pen == FPen && Font == FFont &&
      Format == FFormat)
    return;
  FSize = Size;
  FBackground = Background;
  FPen = Pen;
  FFont = Font;
  FFormat = Format;
  FCovers.clear();
  FPieces.clear();
  const QImage box = Drawn({}, 0, 1, true);
  FBackgroundPixel = *reinterpret_cast<const uint32_t*>(box.constScanLine(0));
}

QImage TLabelPixels::Drawn(const std::vector<TPlace>& Places, int Left, int Width,
                           bool Background) const {
  QImage image(Width, FSize.height(), Background ? FFormat : QImage::Format_ARGB32_Premultiplied);
  if (!Background) image.fill(Qt::transparent);
  QPainter painter(&image);
  if (Background) painter.fillRect(image.rect(), FBackground);
  if (!Places.empty()) {
    // Over nothing, any pixel a glyph touches shows, whatever its colour.
    painter.setPen(Background ? FPen : QColor(FPen.rgb()));
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (const TPlace& place : Places) {
      indexes.push_back(place.Index);
      positions.push_back(
          QPointF(place.Shift - Left + place.Fraction / qreal{64}, place.Down / qreal{64}));
    }
    QGlyphRun run;
    run.setRawFont(FFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(), run);
  }
  return image;
}

void TLabelPixels::Reach(const TPlace& Place, int* Left, int* Right) const {
  const QRectF bounds = FFont.boundingRect(Place.Index);
  *Left = static_cast<int>(std::floor(bounds.left())) - kMargin;
  *Right = static_cast<int>(std::ceil(bounds.right())) + 1 + kMargin;
}

TLabelPixels::TCover& TLabelPixels::CoverOf(const TPlace& Place) {
  const uint64_t key = (uint64_t{Place.Index} << 32) |
                       (uint64_t{static_cast<uint16_t>(Place.Fraction)} << 16) |
                       uint64_t{static_cast<uint16_t>(Place.Down)};
  auto found = FCovers.find(key);
  if (found != FCovers.end()) return found->second;
  // The columns the glyph touches: seen over nothing (any touch shows there), and on the box
  // (what changes there), in case the painter draws the two otherwise.
  int left = 0;
  int right = 0;
  Reach(Place, &left, &right);
  const int width = right - left;
  const QImage over = Drawn({Place}, left, width, false);
  const QImage on = Drawn({Place}, left, width, true);
  int first = width;
  int last = -1;
  for (int y = 0; y < FSize.height(); ++y) {
    const auto* overRow = reinterpret_cast<const uint32_t*>(over.constScanLine(y));
    const auto* onRow = reinterpret_cast<const uint32_t*>(on.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (overRow[x] == 0 && onRow[x] == FBackgroundPixel) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  TCover cover;
  // A glyph that reaches the edge of what was drawn for it may reach beyond.
  cover.Usable = last < 0 || (first > 0 && last < width - 1);
  if (last >= 0) {
    cover.Left = left + first;
    cover.Right = left + last + 1;
  }
  return FCovers.emplace(key, cover).first->second;
}

TLabelPixels::TPiece TLabelPixels::PieceOf(const std::vector<TPlace>& Places, int Left,
                                           int Right) const {
  const QImage drawn = Drawn(Places, Left, Right - Left, true);
  TPiece piece;
  piece.Left = Left;
  piece.Width = Right - Left;
  piece.Pixels.resize(static_cast<size_t>(piece.Width) * FSize.height());
  for (int y = 0; y < FSize.height(); ++y)
    std::memcpy(piece.Pixels.data() + static_cast<size_t>(y) * piece.Width, drawn.constScanLine(y),
                sizeof(uint32_t) * piece.Width);
  return piece;
}

bool TLabelPixels::Write(QImage& Image, QPoint Origin, QSize Size, const QColor& Background,
                         const QColor& Pen, const QRawFont& Font, QPointF Line,
                         const QList<quint32>& Indexes, const QList<QPointF>& Positions) {
  if (Image.depth() != 32 || Size.isEmpty() || Indexes.size() != Positions.size() ||
      !QRect(QPoint(), Image.size()).contains(QRect(Origin, Size)))
    return false;
  Use(Size, Background, Pen, Font, Image.format());
  // Forgotten here rather than on the way: the pieces of this line are kept by address.
  if (FCovers.size() >= kMostKept) FCovers.clear();
  if (FPieces.size() >= kMostKept) FPieces.clear();

  // Each glyph that covers any column: its columns in the box, and its place.
  std::vector<TPlaced>& placed = FPlaced;
  placed.clear();
  for (qsizetype i = 0; i < Indexes.size(); ++i) {
    // The place as drawGlyphRun sums it.
    const QPointF at = Line + Positions[i];
    const double across = at.x() * 64;
    const double down = at.y() * 64;
    if (across != std::floor(across) || down != std::floor(down) || std::abs(across) >= 1 << 24 ||
        std::abs(down) >= 1 << 15)
      return false;
    const int sixtyFourths = static_cast<int>(across);
    const int whole = sixtyFourths >= 0 ? sixtyFourths / 64 : -((63 - sixtyFourths) / 64);
    TPlace place;
    place.Index = Indexes[i];
    place.Fraction = sixtyFourths - whole * 64;
    place.Down = static_cast<int>(down);
    TCover& cover = CoverOf(place);
    if (!cover.Usable) return false;
    if (cover.Right > cover.Left)
      placed.push_back({whole + cover.Left, whole + cover.Right, i, whole, place, &cover});
  }

  // The pieces: runs of glyphs, left to right, whose columns meet.
  // A line's glyphs come nearly in order already: sorted in place, with nothing taken.
  for (size_t i = 1; i < placed.size(); ++i)
    for (size_t j = i; j > 0 && placed[j].Left < placed[j - 1].Left; --j)
      std::swap(placed[j], placed[j - 1]);
  std::vector<TLaid>& laid = FLaid;
  std::vector<TPlace>& places = FPlaces;
  std::string& key = FKey;
  laid.clear();
  for (size_t first = 0; first < placed.size();) {
    const int left = placed[first].Left;
    int right = placed[first].Right;
    size_t end = first + 1;
    while (end < placed.size() && placed[end].Left < right)
      right = std::max(right, placed[end++].Right);
    if (end == first + 1) {
      TCover& cover = *placed[first].Cover;
      if (cover.Alone.Width == 0)
        cover.Alone = PieceOf({placed[first].Place}, cover.Left, cover.Right);
      laid.push_back({&cover.Alone, placed[first].Whole});
      first = end;
      continue;
    }
    // The piece's glyphs in the order the line draws them, placed from the first one's whole
    // pixel, and its key from them.
    std::sort(placed.begin() + first, placed.begin() + end,
              [](const TPlaced& a, const TPlaced& b) { return a.Glyph < b.Glyph; });
    const int whole = placed[first].Whole;
    places.clear();
    key.clear();
    for (size_t g = first; g < end; ++g) {
      TPlace place = placed[g].Place;
      place.Shift = placed[g].Whole - whole;
      places.push_back(place);
      const int32_t fields[] = {static_cast<int32_t>(place.Index), place.Fraction, place.Down,
                                place.Shift};
      key.append(reinterpret_cast<const char*>(fields), sizeof fields);
    }
    auto found = FPieces.find(key);
    if (found == FPieces.end())
      found = FPieces.emplace(key, PieceOf(places, left - whole, right - whole)).first;
    laid.push_back({&found->second, whole});
    first = end;
  }

  // The box's colour, and the pieces over it where they lie within the box.
  for (int y = 0; y < Size.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(Image.scanLine(Origin.y() + y)) + Origin.x();
    std::fill(row, row + Size.width(), FBackgroundPixel);
    for (const TLaid& piece : laid) {
      const int from = piece.Whole + piece.Piece->Left;
      const int start = std::max(from, 0);
      const int stop = std::min(from + piece.Piece->Width, Size.width());
      if (start >= stop) continue;
      std::memcpy(
          row + start,
          piece.Piece->Pixels.data() + static_cast<size_t>(y) * piece.Piece->Width + (start - from),
          sizeof(uint32_t) * (stop - start));
    }
  }
  return true;
}
