#include "platform/controls/LabelPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGlyphRun>
#include <QPainter>
#include <QRect>

namespace {

// What is kept of each kind, at most: the read-out needs a few hundred pieces, each a few
// hundred bytes. Past it, all is drawn anew as the lines come.
constexpr size_t kMostKept = 2048;

// A glyph and its place as one key: the place in 64ths of a pixel, where it is whole 64ths that
// fit in 16 bits.
bool KeyOf(quint32 Index, QPointF Position, uint64_t* Key) {
  const double x = Position.x() * 64;
  const double y = Position.y() * 64;
  if (x != std::floor(x) || y != std::floor(y) || std::abs(x) >= 32768 || std::abs(y) >= 32768)
    return false;
  *Key = (uint64_t{Index} << 32) | (uint64_t{static_cast<uint16_t>(static_cast<int>(x))} << 16) |
         uint64_t{static_cast<uint16_t>(static_cast<int>(y))};
  return true;
}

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
  const QImage box = Drawn(Format, &Background, {}, {});
  FBackgroundPixel = *reinterpret_cast<const uint32_t*>(box.constScanLine(0));
}

QImage TLabelPixels::Drawn(QImage::Format Format, const QColor* Background,
                           const QList<quint32>& Indexes, const QList<QPointF>& Positions) const {
  QImage image(FSize, Format);
  if (!Background) image.fill(Qt::transparent);
  QPainter painter(&image);
  if (Background) painter.fillRect(QRect(QPoint(), FSize), *Background);
  if (!Indexes.isEmpty()) {
    // Over nothing, any pixel the glyphs touch shows, whatever their colour.
    painter.setPen(Background ? FPen : QColor(FPen.rgb()));
    QGlyphRun run;
    run.setRawFont(FFont);
    run.setGlyphIndexes(Indexes);
    run.setPositions(Positions);
    painter.drawGlyphRun(QPointF(), run);
  }
  return image;
}

const TLabelPixels::TCover& TLabelPixels::CoverOf(quint32 Index, QPointF Position, uint64_t Key) {
  auto found = FCovers.find(Key);
  if (found != FCovers.end()) return found->second;
  // The columns the glyph touches: seen over nothing (any touch shows there), and on the box
  // (what changes there), in case the painter draws the two otherwise.
  const QImage over = Drawn(QImage::Format_ARGB32_Premultiplied, nullptr, {Index}, {Position});
  const QImage on = Drawn(FFormat, &FBackground, {Index}, {Position});
  TCover cover{FSize.width(), 0};
  for (int y = 0; y < FSize.height(); ++y) {
    const auto* overRow = reinterpret_cast<const uint32_t*>(over.constScanLine(y));
    const auto* onRow = reinterpret_cast<const uint32_t*>(on.constScanLine(y));
    for (int x = 0; x < FSize.width(); ++x) {
      if (overRow[x] == 0 && onRow[x] == FBackgroundPixel) continue;
      cover.Left = std::min(cover.Left, x);
      cover.Right = std::max(cover.Right, x + 1);
    }
  }
  if (cover.Right <= cover.Left) cover = TCover{};
  return FCovers.emplace(Key, cover).first->second;
}

TLabelPixels::TPiece TLabelPixels::PieceOf(int Left, int Right, const QList<quint32>& Indexes,
                                           const QList<QPointF>& Positions) const {
  const QImage drawn = Drawn(FFormat, &FBackground, Indexes, Positions);
  TPiece piece;
  piece.Left = Left;
  piece.Width = Right - Left;
  piece.Pixels.resize(static_cast<size_t>(piece.Width) * FSize.height());
  for (int y = 0; y < FSize.height(); ++y)
    std::memcpy(piece.Pixels.data() + static_cast<size_t>(y) * piece.Width,
                reinterpret_cast<const uint32_t*>(drawn.constScanLine(y)) + Left,
                sizeof(uint32_t) * piece.Width);
  return piece;
}

bool TLabelPixels::Write(QImage& Image, QPoint Origin, QSize Size, const QColor& Background,
                         const QColor& Pen, const QRawFont& Font, const QList<quint32>& Indexes,
                         const QList<QPointF>& Positions) {
  if (Image.depth() != 32 || Size.isEmpty() || Indexes.size() != Positions.size() ||
      !QRect(QPoint(), Image.size()).contains(QRect(Origin, Size)))
    return false;
  Use(Size, Background, Pen, Font, Image.format());
  // Forgotten here rather than on the way: the pieces of this line are kept by address.
  if (FCovers.size() >= kMostKept) FCovers.clear();
  if (FPieces.size() >= kMostKept) FPieces.clear();

  // Each glyph's columns, in the order the line draws the glyphs.
  struct TPlaced {
    int Left;
    int Right;
    qsizetype Glyph;
    uint64_t Key;
  };
  std::vector<TPlaced> placed;
  placed.reserve(Indexes.size());
  for (qsizetype i = 0; i < Indexes.size(); ++i) {
    uint64_t key = 0;
    if (!KeyOf(Indexes[i], Positions[i], &key)) return false;
    const TCover& cover = CoverOf(Indexes[i], Positions[i], key);
    if (cover.Right > cover.Left) placed.push_back({cover.Left, cover.Right, i, key});
  }
  // The pieces: runs of glyphs, left to right, whose columns meet.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const TPlaced& a, const TPlaced& b) { return a.Left < b.Left; });
  std::vector<const TPiece*> pieces;
  for (size_t first = 0; first < placed.size();) {
    const int left = placed[first].Left;
    int right = placed[first].Right;
    size_t end = first + 1;
    while (end < placed.size() && placed[end].Left < right)
      right = std::max(right, placed[end++].Right);
    // The piece's glyphs in the order the line draws them, and its key from them.
    std::sort(placed.begin() + first, placed.begin() + end,
              [](const TPlaced& a, const TPlaced& b) { return a.Glyph < b.Glyph; });
    std::string key((end - first) * sizeof(uint64_t), '\0');
    for (size_t g = first; g < end; ++g)
      std::memcpy(key.data() + (g - first) * sizeof(uint64_t), &placed[g].Key, sizeof(uint64_t));
    auto found = FPieces.find(key);
    if (found == FPieces.end()) {
      QList<quint32> indexes;
      QList<QPointF> positions;
      for (size_t g = first; g < end; ++g) {
        indexes.push_back(Indexes[placed[g].Glyph]);
        positions.push_back(Positions[placed[g].Glyph]);
      }
      found = FPieces.emplace(key, PieceOf(left, right, indexes, positions)).first;
    }
    pieces.push_back(&found->second);
    first = end;
  }

  for (int y = 0; y < Size.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(Image.scanLine(Origin.y() + y)) + Origin.x();
    std::fill(row, row + Size.width(), FBackgroundPixel);
    for (const TPiece* piece : pieces)
      std::memcpy(row + piece->Left, piece->Pixels.data() + static_cast<size_t>(y) * piece->Width,
                  sizeof(uint32_t) * piece->Width);
  }
  return true;
}
