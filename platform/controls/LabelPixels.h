// A label's line written into the window's back buffer from pieces a painter drew once, for the
// CPU while timing: painting the read-out (a painter begun, its box filled, its glyphs drawn) was
// a fifth of it. It writes the pixels QPainter::fillRect and drawGlyphRun write, and leaves to them
// every line it cannot promise that for.
//
// A glyph drawn changes only the pixels it covers, and moved by whole pixels it draws the same
// pixels moved. Where no other glyph covers a column, the line's pixels there are those of the
// box with that glyph drawn on it alone; glyphs whose columns meet make one piece, drawn together
// as the line draws them. The painter draws each glyph and each piece once for each fraction of
// a pixel it is placed at, and a line is then the box's colour with its pieces copied in.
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
  // glyphs Indexes of Font drawn in Pen at Positions from Line (in the box's coordinates), as
  // QPainter::fillRect and then drawGlyphRun(Line, ...) write them clipped to the box, and says
  // so. Writes nothing and says false where it cannot: an image of other than 32 bits a pixel, a
  // box that does not lie within it, places not in whole 64ths of a pixel.
  bool Write(QImage& Image, QPoint Origin, QSize Size, const QColor& Background, const QColor& Pen,
             const QRawFont& Font, QPointF Line, const QList<quint32>& Indexes,
             const QList<QPointF>& Positions);

 private:
  // A glyph at a place: its index, and its place in 64ths of a pixel; Shift is the whole pixels
  // it lies right of the first glyph of its piece (nought for a glyph alone).
  struct TPlace {
    quint32 Index = 0;
    int Fraction = 0;  // of its place across, 0 to 63
    int Down = 0;      // its place down
    int Shift = 0;
  };
  // A piece of the line: Width columns from Left (counted from the whole pixel of its first
  // glyph's place), every row of the box, row after row.
  struct TPiece {
    int Left = 0;
    int Width = 0;
    std::vector<uint32_t> Pixels;
  };
  // The columns a glyph alone covers, from Left up to Right, counted from its place's whole
  // pixel; none where they are equal. Not Usable where the painter may draw it wider than seen.
  struct TCover {
    bool Usable = false;
    int Left = 0;
    int Right = 0;
    // The glyph as a piece of its own, once a line has needed it (most pieces are one glyph).
    TPiece Alone;
  };
  // Takes up the box, colours, font and format of the lines to come; what was drawn for others
  // is forgotten.
  void Use(QSize Size, const QColor& Background, const QColor& Pen, const QRawFont& Font,
           QImage::Format Format);
  // Draws the glyphs Places, each Shift whole pixels right of Left columns into a picture as
  // high as the box and Width wide: on the box's colour where Background is true, and on nothing
  // where not.
  QImage Drawn(const std::vector<TPlace>& Places, int Left, int Width, bool Background) const;
  // Where a glyph may reach, in columns from its place's whole pixel: its bounds in the font,
  // and a margin.
  void Reach(const TPlace& Place, int* Left, int* Right) const;
  TCover& CoverOf(const TPlace& Place);
  TPiece PieceOf(const std::vector<TPlace>& Places, int Left, int Right) const;

  // A glyph of the line being written that covers any column: its columns in the box, and its
  // place.
  struct TPlaced {
    int Left;
    int Right;
    qsizetype Glyph;  // in the order the line draws them
    int Whole;        // the whole pixel of its place across
    TPlace Place;
    TCover* Cover;
  };
  // A piece of that line, and the whole pixel its columns are counted from.
  struct TLaid {
    const TPiece* Piece;
    int Whole;
  };

  QSize FSize;
  QColor FBackground;
  QColor FPen;
  QRawFont FFont;
  QImage::Format FFormat = QImage::Format_Invalid;
  uint32_t FBackgroundPixel = 0;
  std::unordered_map<uint64_t, TCover> FCovers;
  std::unordered_map<std::string, TPiece> FPieces;
  // The line being written, kept from line to line so that a line takes no memory.
  std::vector<TPlaced> FPlaced;
  std::vector<TLaid> FLaid;
  std::vector<TPlace> FPlaces;
  std::string FKey;
};
