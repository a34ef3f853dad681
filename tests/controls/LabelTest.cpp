// The label's line drawn from learnt glyphs gives the pixels of QPainter::drawText, or is left to
// it: a table of fonts, alignments, boxes and texts, and the window's read-out as it paints.
#include <ostream>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/controls/Label.h"
#include "platform/controls/LabelGlyphs.h"

namespace {

struct FontCase {
  const char* Name;
  QFont (*Make)();
};

void PrintTo(const FontCase& c, std::ostream* os) {
  *os << c.Name;
}

QFont Sized(const char* family, int pixels, bool bold = false, bool italic = false) {
  QFont font{QString::fromLatin1(family)};
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Text drawn black on white in a 90 x 24 picture, into Rect with Flags, the painter moved by
// Shift: by drawText alone, or by the glyphs where they take it (Drawn says whether they did).
QImage Painted(const QFont& font, const QRect& rect, int flags, const QString& text, QPointF shift,
               TLabelGlyphs* glyphs, bool* drawn = nullptr) {
  QImage image(90, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(shift);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const bool byGlyphs = glyphs && glyphs->Draw(painter, rect, flags, text);
  if (!byGlyphs) painter.drawText(rect, flags | Qt::TextSingleLine, text);
  if (drawn) *drawn = byGlyphs;
  return image;
}

class LabelGlyphsTest : public testing::TestWithParam<FontCase> {};

}  // namespace

TEST_P(LabelGlyphsTest, DrawWhatDrawTextDraws) {
  const QFont font = GetParam().Make();
  TLabelGlyphs glyphs;
  glyphs.SetFont(font);
  const QRect rects[] = {{0, 0, 74, 15}, {3, 2, 75, 16}, {1, 1, 88, 22}, {0, 0, 20, 10}};
  const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  const int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  const char* texts[] = {"00:00:00.000",
                         "12:34:56.789",
                         "98:76:54.321",
                         "1",
                         "Next",
                         "AVAWAT",
                         "office",
                         "Tf.",
                         "To Wa",
                         "\xc3\x84\xe2\x82\xac\xc3\x9f",
                         "12\xd7\x90\xd7\x91"};
  // Moves of the painter, as a widget inside a window has: across zero, and by a fraction.
  const QPointF shifts[] = {{0, 0}, {-5, 2}, {0.3, -0.7}};
  int byGlyphs = 0;
  for (const QPointF& shift : shifts)
    for (const QRect& rect : rects)
      for (const int h : horizontal)
        for (const int v : vertical)
          for (const char* utf8 : texts) {
            const QString text = QString::fromUtf8(utf8);
            bool drawn = false;
            const QImage fast = Painted(font, rect, h | v, text, shift, &glyphs, &drawn);
            byGlyphs += drawn;
            ASSERT_EQ(fast, Painted(font, rect, h | v, text, shift, nullptr))
                << "\"" << utf8 << "\" in " << rect.width() << " x " << rect.height() << " at "
                << rect.x() << ", " << rect.y() << ", flags " << (h | v) << ", moved by "
                << shift.x() << ", " << shift.y() << (drawn ? ", by glyphs" : ", left to drawText");
          }
  // The read-out's texts, at least, are drawn by the glyphs.
  EXPECT_GT(byGlyphs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Label, LabelGlyphsTest,
    testing::Values(FontCase{"ReadOut", [] { return Sized("Tahoma", 11, true); }},
                    FontCase{"Regular13", [] { return Sized("Tahoma", 13); }},
                    FontCase{"SerifItalic15", [] { return Sized("Serif", 15, false, true); }},
                    FontCase{"Application", [] { return QFont(); }}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.Name); });

// What the glyphs do not take: the first line of a font, a decorated font, a painter that turns,
// moves by a fraction of a pixel or lays out right to left, a text with white space or a character
// that runs right to left; drawText draws those.
TEST(LabelGlyphsTest, LeaveToDrawTextWhatTheyCannotPromise) {
  TLabelGlyphs glyphs;
  glyphs.SetFont(Sized("Tahoma", 11, true));
  QImage image(90, 24, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const QRect box(0, 0, 74, 15);
  const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
  // The first line of a font is drawText's, so a caption drawn once learns nothing.
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00:00:00.000"));
  EXPECT_TRUE(glyphs.Draw(painter, box, centre, "00:00:00.000"));
  // Tahoma moves a 7 closer to the point before it: a kerning pair, drawn by the glyphs too.
  EXPECT_TRUE(glyphs.Draw(painter, box, centre, "12:34:56.789"));
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00 00"));
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, ""));
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, QString::fromUtf8("0\xd7\x90")));
  EXPECT_FALSE(glyphs.Draw(painter, box, centre | Qt::TextShowMnemonic, "00"));
  painter.setLayoutDirection(Qt::RightToLeft);
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00"));
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.rotate(10);
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00"));
  painter.resetTransform();
  painter.translate(0.5, 0);
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00"));
  painter.resetTransform();
  QFont underlined = Sized("Tahoma", 11, true);
  underlined.setUnderline(true);
  glyphs.SetFont(underlined);
  EXPECT_FALSE(glyphs.Draw(painter, box, centre, "00"));
}

// The read-out as the window paints it: the label's own paint gives drawText's pixels.
TEST(LabelTest, TheReadOutPaintsWhatDrawTextPaints) {
  TLabel label(nullptr);
  label.SetAutoSize(false);
  label.Widget()->resize(74, 15);
  label.SetAlignment(taCenter);
  label.SetLayout(tlCenter);
  label.SetParentFont(false);
  label.SetParentColor(false);
  label.SetColor(33023);
  label.Font()->Name = "Tahoma";
  label.Font()->Height = -11;
  label.Font()->Style = 1u << fsBold;
  label.Font()->Color = clWhite;
  label.FontChanged();
  for (const char* text : {"00:00:00.000", "00:01:23.456", "59:59:59.999"}) {
    label.SetCaption(text);
    QImage shown(74, 15, QImage::Format_ARGB32_Premultiplied);
    label.Widget()->render(&shown);
    QImage expected(74, 15, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(255, 128, 0));
    QPainter painter(&expected);
    painter.setFont(label.Widget()->font());
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 74, 15), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.end();
    EXPECT_EQ(shown, expected) << text;
  }
}
