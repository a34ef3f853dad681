// The picture control: its own copy of the picture, auto size, centring and transparency.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/controls/Forms.h"
#include "platform/controls/Image.h"

namespace {

QImage Filled(int W, int H, QColor Color) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Color);
  return image;
}

// The control's widget rendered over a blue form.
QImage Rendered(TImage& Image) {
  QImage out(Image.Widget()->size(), QImage::Format_RGB32);
  out.fill(Qt::blue);
  Image.Widget()->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
  return out;
}

TEST(ImageTest, KeepsItsOwnCopyAndSizesItselfToThePicture) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetAutoSize(true);
  QImage picture = Filled(30, 20, Qt::red);
  image->SetPicture(picture);
  picture.fill(Qt::green);  // the caller's picture changes; the control's does not
  EXPECT_EQ(image->Widget()->size(), QSize(30, 20));
  EXPECT_EQ(Rendered(*image).pixelColor(5, 5), QColor(Qt::red));
}

TEST(ImageTest, CentresThePictureInItsBox) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(0, 0, 20, 20);
  image->SetCenter(true);
  image->SetPicture(Filled(10, 10, Qt::red));
  const QImage shown = Rendered(*image);
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
}

TEST(ImageTest, ATransparentPictureLeavesOutItsBottomLeftColour) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(0, 0, 10, 10);
  QImage picture = Filled(10, 10, Qt::white);
  picture.setPixelColor(5, 5, Qt::red);
  image->SetPicture(picture);
  EXPECT_EQ(Rendered(*image).pixelColor(1, 1), QColor(Qt::white));
  image->SetTransparent(true);
  const QImage shown = Rendered(*image);
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
}

}  // namespace

namespace {

// A picture drawn inside the window's shape cannot change it: the hand turning on the dial ten
// times a second must not make the window recompute its shape.
TEST(ImageTest, OnlyTheVisiblePixelsOfAPictureCount) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(10, 20, 40, 40);
  image->SetCenter(true);
  QImage hand(20, 20, QImage::Format_ARGB32);
  hand.fill(Qt::transparent);
  hand.setPixelColor(9, 2, Qt::red);
  hand.setPixelColor(10, 12, Qt::red);
  image->SetPicture(hand);
  // Centred: the picture's corner is at (10 + 10, 20 + 10); its visible pixels span x 9..10, y 2..12.
  EXPECT_EQ(image->DrawnArea(), QRect(QPoint(29, 32), QPoint(30, 42)));
  hand.fill(Qt::transparent);
  image->SetPicture(hand);
  EXPECT_TRUE(image->DrawnArea().isEmpty());
}

}  // namespace
