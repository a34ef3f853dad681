// A label's line drawn from glyphs learnt once per character, for the CPU of a read-out repainted
// a hundred times a second: QPainter::drawText lays out and shapes the whole line at every paint,
// a fifth of the window's CPU while timing runs. It draws the pixels drawText would, and leaves to
// drawText every line it cannot promise that for.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QRawFont>

class QPainter;
class QRect;
class QString;

class TLabelGlyphs {
 public:
  // The font of the lines to come; what was learnt of another font is forgotten.
  void SetFont(const QFont& Font);

  // Draws Text as Painter.drawText(Rect, Flags | Qt::TextSingleLine, Text) would, and says
  // so; draws nothing and says false for a line it cannot: a character Qt draws from another
  // font or in more or fewer glyphs than one, two characters that Qt shapes together otherwise
  // than one after the other (a kerning pair, a ligature), white space, a character that runs
  // right to left, a decorated font, a painter that does more than move by whole pixels or
  // lays out right to left.
  bool Draw(QPainter& Painter, const QRect& Rect, int Flags, const QString& Text);

 private:
  struct TGlyph {
    bool Usable = false;
    uint32_t Index = 0;
    qreal Advance = 0;
  };
  const TGlyph& GlyphOf(char16_t C);
  bool OneAfterTheOther(char16_t A, char16_t B);

  QFont FFont;
  QRawFont FRaw;
  bool FDecorated = false;
  qreal FAscent = 0;
  qreal FHeight = 0;
  std::unordered_map<char16_t, TGlyph> FGlyphs;
  std::unordered_map<uint32_t, bool> FPairs;
  std::vector<uint32_t> FIndexes;
  std::vector<QPointF> FPositions;
};
