#include "platform/controls/LabelGlyphs.h"

#include <cmath>

#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QTransform>

namespace {

// Qt's own layout of Text in Font on one line of unlimited width.
struct TLaidOut {
  QList<QGlyphRun> Runs;
  qreal Advance = 0;
  qreal Ascent = 0;
  qreal Height = 0;
};

TLaidOut LayOut(const QString& Text, const QFont& Font) {
  QTextLayout layout(Text, Font);
  layout.setCacheEnabled(false);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  TLaidOut laidOut;
  laidOut.Runs = layout.glyphRuns();
  laidOut.Advance = line.horizontalAdvance();
  laidOut.Ascent = line.ascent();
  // QTextLine::height rounds up; drawText places the line by the height unrounded.
  laidOut.Height = line.ascent() + line.descent();
  return laidOut;
}

// The key of the pair A, B in the pairs learnt.
uint32_t PairKey(char16_t A, char16_t B) {
  return (uint32_t{A} << 16) | B;
}

}  // namespace

void TLabelGlyphs::SetFont(const QFont& Font) {
  FFont = Font;
  FPrepared = false;
  FDrewOne = false;
  FGlyphs.clear();
  FPairs.clear();
}

void TLabelGlyphs::Prepare() {
  FPrepared = true;
  FRaw = QRawFont::fromFont(FFont);
  FDecorated = FFont.underline() || FFont.strikeOut() || FFont.overline();
  // The line's ascent and height, as Qt lays out a line of this font.
  const TLaidOut line = LayOut(QStringLiteral("0"), FFont);
  FAscent = line.Ascent;
  FHeight = line.Height;
}

const TLabelGlyphs::TGlyph& TLabelGlyphs::GlyphOf(char16_t C) {
  auto found = FGlyphs.find(C);
  if (found != FGlyphs.end()) return found->second;
  TGlyph glyph;
  const QChar ch(C);
  // Characters that run left to right, or take the direction of their neighbours.
  const QChar::Direction direction = ch.direction();
  const bool leftToRight = direction == QChar::DirL || direction == QChar::DirEN ||
                           direction == QChar::DirES || direction == QChar::DirET ||
                           direction == QChar::DirCS || direction == QChar::DirON;
  if (leftToRight && !ch.isSpace() && !ch.isSurrogate() && ch.isPrint()) {
    const TLaidOut one = LayOut(QString(ch), FFont);
    if (one.Runs.size() == 1 && one.Runs[0].rawFont() == FRaw &&
        one.Runs[0].glyphIndexes().size() == 1 && one.Ascent == FAscent && one.Height == FHeight &&
        one.Runs[0].positions()[0] == QPointF(0, FAscent)) {
      glyph.Usable = true;
      glyph.Index = one.Runs[0].glyphIndexes()[0];
      glyph.Advance = one.Advance;
    }
  }
  return FGlyphs.emplace(C, glyph).first->second;
}

const TLabelGlyphs::TPair& TLabelGlyphs::PairOf(char16_t A, char16_t B) {
  const uint32_t key = PairKey(A, B);
  auto found = FPairs.find(key);
  if (found != FPairs.end()) return found->second;
  const TGlyph a = GlyphOf(A);
  const TGlyph b = GlyphOf(B);
  TPair pair;
  const TLaidOut two = LayOut(QString(QChar(A)) + QChar(B), FFont);
  if (a.Usable && b.Usable && two.Runs.size() == 1 && two.Runs[0].rawFont() == FRaw) {
    const QList<quint32> indexes = two.Runs[0].glyphIndexes();
    const QList<QPointF> positions = two.Runs[0].positions();
    if (indexes == QList<quint32>{a.Index, b.Index} && positions[0] == QPointF(0, FAscent) &&
        positions[1].y() == FAscent) {
      pair.Kerning = positions[1].x() - a.Advance;
      pair.Usable = two.Advance == a.Advance + pair.Kerning + b.Advance;
    }
  }
  return FPairs.emplace(key, pair).first->second;
}

bool TLabelGlyphs::LaidOutAlike(const QString& Text, qreal Width) {
  const TLaidOut line = LayOut(Text, FFont);
  if (line.Runs.size() != 1 || line.Runs[0].rawFont() != FRaw || line.Advance != Width)
    return false;
  return line.Runs[0].glyphIndexes() == FIndexes && line.Runs[0].positions() == FPositions;
}

bool TLabelGlyphs::Lay(const QTransform& Device, Qt::LayoutDirection Direction, const QRect& Rect,
                       int Flags, const QString& Text) {
  // The first line is drawText's: a label drawn once, as a caption is, never learns its
  // glyphs, and the window's first frame waits for none of it.
  if (!FPrepared) {
    if (!FDrewOne) {
      FDrewOne = true;
      return false;
    }
    Prepare();
  }
  constexpr int kAlignments = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
  if (Text.isEmpty() || FDecorated || (Flags & ~kAlignments) ||
      !(Flags & Qt::AlignHorizontal_Mask) ||
      (Flags & (Qt::AlignJustify | Qt::AlignAbsolute | Qt::AlignBaseline)) ||
      Direction == Qt::RightToLeft || !FRaw.isValid())
    return false;
  // The places below are whole 64ths of a pixel on the device only where the painter moves by
  // whole pixels, as it does for a widget.
  if (Device.type() > QTransform::TxTranslate || Device.dx() != std::floor(Device.dx()) ||
      Device.dy() != std::floor(Device.dy()))
    return false;

  FIndexes.clear();
  FPositions.clear();
  // Each glyph follows the one before by its advance and the pair's kerning.
  bool pairsSeenInLines = true;
  qreal x = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    const TGlyph& glyph = GlyphOf(c);
    if (!glyph.Usable) return false;
    if (i > 0) {
      const TPair& pair = PairOf(Text[i - 1].unicode(), c);
      if (!pair.Usable) return false;
      x += pair.Kerning;
      pairsSeenInLines = pairsSeenInLines && pair.SeenInLine;
    }
    FIndexes.push_back(glyph.Index);
    FPositions.push_back({x, FAscent});
    x += glyph.Advance;
  }
  const qreal width = x;
  // A line with a pair not yet seen within a whole line is laid out by Qt once, as drawText
  // would: its pairs are taken as seen when every glyph lies where the pairs put it.
  if (!pairsSeenInLines) {
    if (!LaidOutAlike(Text, width)) return false;
    for (qsizetype i = 1; i < Text.size(); ++i)
      FPairs[PairKey(Text[i - 1].unicode(), Text[i].unicode())].SeenInLine = true;
  }

  // Where drawText places the line: aligned in Rect by its advance and its height.
  qreal left = 0;
  qreal top = 0;
  if (Flags & Qt::AlignRight)
    left = Rect.width() - width;
  else if (Flags & Qt::AlignHCenter)
    left = (Rect.width() - width) / 2;
  if (Flags & Qt::AlignBottom)
    top = Rect.height() - FHeight;
  else if (Flags & Qt::AlignVCenter)
    top = (Rect.height() - FHeight) / 2;
  // drawText takes the line's place to a 64th of a pixel, cut toward zero, before it adds the
  // advances; the glyphs' places are then whole 64ths, which the painter keeps as they are.
  const auto sixtyFourths = [](qreal v) { return static_cast<int>(v * 64) / qreal{64}; };
  FOrigin = QPointF(sixtyFourths(Rect.x() + left), sixtyFourths(Rect.y() + top));
  FOverflows = width > Rect.width() || FHeight > Rect.height();
  return true;
}

bool TLabelGlyphs::Draw(QPainter& Painter, const QRect& Rect, int Flags, const QString& Text) {
  if (!Lay(Painter.deviceTransform(), Painter.layoutDirection(), Rect, Flags, Text)) return false;
  QGlyphRun run;
  run.setRawFont(FRaw);
  run.setGlyphIndexes(FIndexes);
  run.setPositions(FPositions);
  // A line that does not fit is clipped to Rect, as drawText clips it.
  if (FOverflows) {
    Painter.save();
    Painter.setClipRect(Rect, Qt::IntersectClip);
  }
  Painter.drawGlyphRun(FOrigin, run);
  if (FOverflows) Painter.restore();
  return true;
}
