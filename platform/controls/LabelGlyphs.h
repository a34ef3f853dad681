// A label's line drawn from glyphs learnt once per character, for the CPU of a read-out repainted
// a hundred times a second: QPainter::drawText lays out and shapes the whole line at every paint,
// a fifth of the window's CPU while timing runs. It draws the pixels drawText would, and leaves to
// drawText every line it cannot promise that for.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>

class QPainter;
class QRect;
class QString;
class QTransform;

class TLabelGlyphs {
 public:
  // The font of the lines to come; what was learnt of another font is forgotten.
  void SetFont(const QFont& Font);

  // Draws Text as Painter.drawText(Rect, Flags | Qt::TextSingleLine, Text) would, and says
  // so; the first line of a font is left to drawText. Each glyph follows the one before by its
  // advance and the pair's kerning, as Qt lays out the two alone, and as it was seen within a whole
  // line Qt laid out (a line with a pair not yet seen so is laid out once). It draws nothing and
  // says false for a line it cannot: a character Qt draws from another font or in more or fewer
  // glyphs than one, characters that Qt shapes otherwise than that (a ligature), white space, a
  // character that runs right to left, a decorated font, a painter that does more than move by
  // whole pixels or lays out right to left.
  bool Draw(QPainter& Painter, const QRect& Rect, int Flags, const QString& Text);

  // Lays Text out as Draw draws it under a painter whose device transform is Device and whose
  // layout runs Direction, and says whether Draw would draw it. The line is then the one below.
  bool Lay(const QTransform& Device, Qt::LayoutDirection Direction, const QRect& Rect, int Flags,
           const QString& Text);
  // The line laid out last: its font, and its glyphs and their places from Origin.
  const QRawFont& Font() const { return FRaw; }
  const QList<quint32>& Indexes() const { return FIndexes; }
  const QList<QPointF>& Positions() const { return FPositions; }
  QPointF Origin() const { return FOrigin; }

 private:
  struct TGlyph {
    bool Usable = false;
    uint32_t Index = 0;
    qreal Advance = 0;
  };
  // How Qt places B after A: its kerning, when Qt shapes the two as those two glyphs.
  struct TPair {
    bool Usable = false;
    qreal Kerning = 0;
    // Seen so within a whole line Qt laid out.
    bool SeenInLine = false;
  };
  void Prepare();
  const TGlyph& GlyphOf(char16_t C);
  const TPair& PairOf(char16_t A, char16_t B);
  // Whether Qt lays out Text, Width wide, with the glyphs and places just gathered.
  bool LaidOutAlike(const QString& Text, qreal Width);

  QFont FFont;
  bool FDrewOne = false;
  bool FPrepared = false;
  QRawFont FRaw;
  bool FDecorated = false;
  qreal FAscent = 0;
  qreal FHeight = 0;
  std::unordered_map<char16_t, TGlyph> FGlyphs;
  std::unordered_map<uint32_t, TPair> FPairs;
  // The line being drawn: its glyphs, and their places from the line's top left.
  QList<quint32> FIndexes;
  QList<QPointF> FPositions;
  QPointF FOrigin;
  // Whether the line is wider or taller than its box.
  bool FOverflows = false;
};
