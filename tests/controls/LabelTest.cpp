// The label's line drawn from learnt glyphs gives the pixels of QPainter::drawText, or is left to
// it: a table of fonts, alignments, boxes and texts, and the window's read-out as it paints.
#include <ostream>
#include <string>
#include <vector>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/controls/Label.h"
#include "platform/controls/LabelGlyphs.h"
#include "platform/controls/LabelPixels.h"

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

// The line written from pieces has the pixels of the box filled and the glyphs drawn by a
// painter, in either format of a window's back buffer and in two pairs of colours, lines that
// overflow their box included, one piece store kept across all of them as a label keeps it.
TEST_P(LabelGlyphsTest, WrittenLinesHaveThePaintersPixels) {
  const QFont font = GetParam().Make();
  TLabelGlyphs glyphs;
  glyphs.SetFont(font);
  TLabelPixels pixels;
  const QSize boxes[] = {{74, 15}, {88, 22}, {30, 12}};
  const int alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter,
                            Qt::AlignRight | Qt::AlignBottom};
  const char* texts[] = {"00:00:00.000", "12:34:56.789", "98:76:54.321", "1",
                         "AVAWAT",       "office",       "ffij",         "Tf."};
  const QColor colours[][2] = {{QColor(255, 128, 0), Qt::white}, {Qt::white, QColor(0, 0, 128)}};
  const QPoint origin(3, 5);
  int written = 0;
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    for (const auto& colour : colours)
      for (const QSize& box : boxes)
        for (const int flags : alignments)
          for (const char* utf8 : texts) {
            const QString text = QString::fromUtf8(utf8);
            // Twice: the first line of a font is left to drawText.
            glyphs.Lay(QTransform::fromTranslate(origin.x(), origin.y()), Qt::LeftToRight,
                       QRect(QPoint(), box), flags, text);
            if (!glyphs.Lay(QTransform::fromTranslate(origin.x(), origin.y()), Qt::LeftToRight,
                            QRect(QPoint(), box), flags, text))
              continue;
            QImage painted(100, 30, format);
            painted.fill(Qt::magenta);
            QImage fast = painted;
            {
              QPainter painter(&painted);
              // Clipped to the box, as a widget's painter is.
              painter.translate(origin);
              painter.setClipRect(QRect(QPoint(), box));
              painter.fillRect(QRect(QPoint(), box), colour[0]);
              painter.setPen(colour[1]);
              QGlyphRun run;
              run.setRawFont(glyphs.Font());
              run.setGlyphIndexes(glyphs.Indexes());
              run.setPositions(glyphs.Positions());
              painter.drawGlyphRun(glyphs.Origin(), run);
            }
            const bool wrote = pixels.Write(fast, origin, box, colour[0], colour[1], glyphs.Font(),
                                            glyphs.Origin(), glyphs.Indexes(), glyphs.Positions());
            written += wrote;
            EXPECT_TRUE(wrote);
            ASSERT_EQ(fast, painted)
                << "\"" << utf8 << "\" in " << box.width() << " x " << box.height() << ", flags "
                << flags << ", format " << format;
          }
  EXPECT_GT(written, 0);
}

// What the pieces do not take, and then write nothing: a picture of other than 32 bits a pixel,
// a box that does not lie within the picture, places between 64ths of a pixel.
TEST(LabelPixelsTest, WriteNothingWhereTheyCannotPromise) {
  QFont font{QStringLiteral("Tahoma")};
  font.setPixelSize(11);
  const QRawFont raw = QRawFont::fromFont(font);
  const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0"));
  struct Case {
    const char* Name;
    QImage::Format Format;
    QPoint Origin;
    QPointF Place;
  };
  const Case cases[] = {
      {"16 bits a pixel", QImage::Format_RGB16, {0, 0}, {1, 11}},
      {"a box beyond the right", QImage::Format_RGB32, {30, 0}, {1, 11}},
      {"a box above the top", QImage::Format_RGB32, {0, -1}, {1, 11}},
      {"a place between 64ths", QImage::Format_RGB32, {0, 0}, {1.001, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage image(40, 20, c.Format);
    image.fill(Qt::magenta);
    const QImage before = image;
    TLabelPixels pixels;
    EXPECT_FALSE(pixels.Write(image, c.Origin, QSize(20, 15), Qt::white, Qt::black, raw, QPointF(),
                              glyphs, {c.Place}));
    EXPECT_EQ(image, before);
  }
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
