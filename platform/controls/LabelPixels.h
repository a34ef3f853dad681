// A label's line written into the window's back buffer from pieces a painter drew once, for the
// CPU while timing: painting the read-out (a painter begun, its box filled, its glyphs drawn) was
// a fifth of it. It writes the pixels QPainter::fillRect and drawGlyphRun write, and leaves to them
// every line it cannot promise that for.
//
// A glyph drawn changes only the pixels it covers. Where no other glyph covers a column, the
// line's pixels there are those of the box with the one glyph drawn on it alone; glyphs whose
// columns meet make one piece, drawn together as the line draws them. The painter draws each
// glyph and each piece once, and a line is then the box's colour with its pieces copied in.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QSize>

class TLabelPixels {
 public:
  // Writes into Image, from Origin, the pixels of a box of Size filled with Background, with the
  // glyphs Indexes of Font drawn in Pen at Positions (from the box's top left), as
  // QPainter::fillRect and then drawGlyphRun(QPointF(), ...) write them, and says so. Writes
  // nothing and says false where it cannot: an image of other than 32 bits a pixel, a box that
  // does not lie within it, places not in whole 64ths of a pixel.
  bool Write(QImage& Image, QPoint Origin, QSize Size, const QColor& Background, const QColor& Pen,
             const QRawFont& Font, const QList<quint32>& Indexes, const QList<QPointF>& Positions);

 private:
  // The columns a glyph covers, from Left up to Right; none where they are equal.
  struct TCover {
    int Left = 0;
    int Right = 0;
  };
  // A piece of the line: its columns from Left, Width of them, row after row.
  struct TPiece {
    int Left = 0;
    int Width = 0;
    std::vector<uint32_t> Pixels;
  };
  // Takes up the box, colours, font and format of the lines to come; what was drawn for others
  // is forgotten.
  void Use(QSize Size, const QColor& Background, const QColor& Pen, const QRawFont& Font,
           QImage::Format Format);
  // The box of the lines drawn, on Background where it is given and transparent where not, with
  // the glyphs Indexes drawn at Positions.
  QImage Drawn(QImage::Format Format, const QColor* Background, const QList<quint32>& Indexes,
               const QList<QPointF>& Positions) const;
  const TCover& CoverOf(quint32 Index, QPointF Position, uint64_t Key);
  // The piece of the glyphs Indexes at Positions, which cover the columns from Left to Right.
  TPiece PieceOf(int Left, int Right, const QList<quint32>& Indexes,
                 const QList<QPointF>& Positions) const;

  QSize FSize;
  QColor FBackground;
  QColor FPen;
  QRawFont FFont;
  QImage::Format FFormat = QImage::Format_Invalid;
  uint32_t FBackgroundPixel = 0;
  std::unordered_map<uint64_t, TCover> FCovers;
  std::unordered_map<std::string, TPiece> FPieces;
};
