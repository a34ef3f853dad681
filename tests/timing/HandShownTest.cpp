// The hand turned straight into its picture control, beside the turned picture made whole and
// handed to the control.
#include <cmath>
#include <limits>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/PNGImage.h"
#include "platform/controls/Image.h"
#include "tests/TestSupport.h"
#include "tests/timing/HandPictures.h"
#include "timing/HandShown.h"

namespace {

class HandShownTest : public testing::TestWithParam<PictureCase> {};

}  // namespace

// At every half degree, and at angles that do not turn the picture at all, the control shows
// the same picture with its visible pixels in the same place whether the turn is written into
// it or made whole and handed to it. One control takes the turns one after another, as the
// window's does, each in the memory the one before left.
TEST_P(HandShownTest, ShowsWhatTheWholeTurnedPictureShows) {
  const TPNGObject source = GetParam().Make();
  TImage written(nullptr), whole(nullptr);
  for (TImage* image : {&written, &whole}) {
    image->SetBounds(8, 5, 260, 260);
    image->SetCenter(true);
  }
  std::vector<double> angles = {std::numeric_limits<double>::quiet_NaN(), 0.2, -30, 1e9};
  for (int step = 0; step <= 720; ++step) angles.push_back(step * 0.5);
  const TTurningPicture turning(source);
  for (const double angle : angles) {
    turning.ShowTurned(angle, written);
    whole.SetPicture(Turned(source, angle));
    ASSERT_EQ(written.Picture(), whole.Picture()) << angle << " degrees";
    ASSERT_EQ(written.DrawnArea(), whole.DrawnArea()) << angle << " degrees";
  }
}

INSTANTIATE_TEST_SUITE_P(HandShown, HandShownTest, testing::ValuesIn(TurnedPictureCases()),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                           return std::string(info.param.Name);
                         });

// A turn over the size limits is refused as the rotation refuses it, and the control keeps the
// picture it showed.
TEST(HandShownTest, ATurnTooLargeIsRefusedAndThePictureKept) {
  const TPNGObject strip = UniquePicture(COLOR_RGBALPHA, 16384, 1);  // 45 degrees: 11586 x 11586
  TImage image(nullptr);
  TTurningPicture(Needle()).ShowTurned(45, image);
  const QImage before = image.Picture();
  const TTurningPicture turning(strip);
  const std::string message = MessageOf<EPNGError>([&] { turning.ShowTurned(45, image); });
  EXPECT_EQ(message.rfind("PNG image too large: 11586 x 11586 pixels", 0), 0u) << message;
  EXPECT_EQ(image.Picture(), before);
}
