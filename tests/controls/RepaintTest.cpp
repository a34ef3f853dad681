// A control repainted alone, straight into its window's back buffer: the pixels its widget's
// own repaint gives, with whatever lies over it; and the plain way wherever that cannot be
// promised.
#include <functional>
#include <map>
#include <string>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/Repaint.h"
#include "tests/EventsUntil.h"
#include "tests/app/MainWindowFixture.h"

namespace {

// Shows Form and waits until its window is exposed.
void ShowAndWait(TForm& Form) {
  Form.Show();
  ASSERT_TRUE(EventsUntil([&] {
    const QWindow* handle = Form.Widget()->windowHandle();
    return handle && handle->isExposed();
  }));
  QCoreApplication::processEvents();
}

// The pixels of Area in Window's back buffer after Repaint, which starts from Area painted over
// in a colour no control here paints.
QImage PaintedBy(QWidget& Window, const QRect& Area, const std::function<void()>& Repaint) {
  QBackingStore* store = Window.backingStore();
  store->beginPaint(Area);
  {
    QPainter painter(store->paintDevice());
    painter.fillRect(Area, Qt::magenta);
  }
  store->endPaint();
  Repaint();
  return static_cast<QImage*>(store->paintDevice())->copy(Area);
}

// Puts a picture control showing Picture on Form, at Bounds.
void AddPicture(TForm& Form, const QRect& Bounds, const QImage& Picture) {
  auto* picture = new TImage(&Form);
  picture->SetParentComponent(&Form);
  picture->SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
  picture->SetPicture(Picture);
}

using RepaintTest = MainWindowTest;

// The read-out repainted alone gives the pixels of its widget's repaint, the hand over it
// included, for each caption and wherever the hand points; and a new caption goes this way.
TEST_F(RepaintTest, TheReadOutAloneHasThePixelsOfItsWidgetsRepaint) {
  ShowAndWait(*Window);
  QWidget& window = *Window->Widget();
  TLabel& readOut = *Window->czas;
  const QRect area = readOut.Widget()->geometry();
  std::map<std::string, QImage> handAway;  // the read-out with the hand pointing up
  for (const double angle : {0.0, 150.0, 180.0, 200.0}) {
    Window->DrawHand(angle);
    QCoreApplication::processEvents();
    // Each caption differs from the one before, as a new caption is repainted and the same one not.
    for (const char* caption : {"01:23:45.678", "23:59:59.999", "00:00:00.000"}) {
      SCOPED_TRACE(std::to_string(angle) + " " + caption);
      const QImage alone = PaintedBy(window, area, [&] { readOut.SetCaption(caption); });
      const QImage plain = PaintedBy(window, area, [&] { readOut.Widget()->repaint(); });
      EXPECT_EQ(alone, plain);
      bool repainted = false;
      EXPECT_EQ(PaintedBy(window, area, [&] { repainted = RepaintAlone(readOut); }), plain);
      EXPECT_TRUE(repainted);
      // Pointing down, the hand lies over the read-out.
      if (angle == 0.0) {
        handAway[caption] = plain;
      } else if (angle == 180.0) {
        EXPECT_NE(plain, handAway[caption]);
      }
    }
  }
}

// Where what lies over the label, the label itself or its window cannot promise the same pixels,
// nothing is done and the caller repaints the plain way.
TEST(RepaintAloneTest, LeavesToThePlainWayWhatItCannotPromise) {
  struct Case {
    const char* Name;
    std::function<void(TForm&, TLabel&)> Arrange;
    bool Alone;
  };
  const Case cases[] = {
      {"an opaque label on a shown window", [](TForm&, TLabel&) {}, true},
      {"a picture over it",
       [](TForm& form, TLabel&) {
         QImage dot(10, 10, QImage::Format_ARGB32_Premultiplied);
         dot.fill(QColor(0, 0, 255, 128));
         AddPicture(form, QRect(15, 12, 10, 10), dot);
       },
       true},
      {"a picture whose visible pixels lie beside it",
       [](TForm& form, TLabel&) {
         QImage corner(40, 40, QImage::Format_ARGB32_Premultiplied);
         corner.fill(Qt::transparent);
         for (int y = 30; y < 40; ++y)
           for (int x = 30; x < 40; ++x) corner.setPixel(x, y, qRgba(0, 0, 255, 255));
         AddPicture(form, QRect(5, 5, 40, 40), corner);
       },
       true},
      {"a widget of no control over it",
       [](TForm& form, TLabel&) {
         auto* widget = new QWidget(form.Widget());
         widget->setGeometry(15, 12, 10, 10);
         widget->show();
       },
       false},
      {"a transparent label", [](TForm&, TLabel& label) { label.SetTransparent(true); }, false},
      {"a shape that cuts it",
       [](TForm& form, TLabel&) { form.Widget()->setMask(QRegion(0, 0, 20, 60)); }, false},
      {"a hidden label", [](TForm&, TLabel& label) { label.Widget()->hide(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm form(nullptr);
    form.SetClientWidth(80);
    form.SetClientHeight(60);
    auto* label = new TLabel(&form);
    label->SetParentComponent(&form);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 40, 15);
    label->SetParentColor(false);
    label->SetColor(33023);
    label->SetCaption("12:34");
    EXPECT_FALSE(RepaintAlone(*label)) << "before the window is shown";
    ShowAndWait(form);
    c.Arrange(form, *label);
    QCoreApplication::processEvents();
    const QRect area = label->Widget()->geometry();
    bool alone = false;
    const QImage repainted = PaintedBy(*form.Widget(), area, [&] { alone = RepaintAlone(*label); });
    EXPECT_EQ(alone, c.Alone);
    if (alone) {
      EXPECT_EQ(repainted, PaintedBy(*form.Widget(), area, [&] { label->Widget()->repaint(); }));
    }
  }
}

}  // namespace
