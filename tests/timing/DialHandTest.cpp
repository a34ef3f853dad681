// The window's hand: drawn from the store's picture, turned by the elapsed seconds.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/Image.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/timing/HandPictures.h"

namespace {

class DialHandTest : public MainWindowTest {
 protected:
  // Gives the store's hand item the PNG bytes of Picture.
  void StoreHand(const TPNGObject& picture) {
    TMemoryStream png;
    picture.SaveToStream(png);
    Window->Grafika->ItemByName("wskaz")->LoadContent(&png);
  }
  // The picture the hand control shows, as the PNG pixels it was given.
  static QImage Displayed(const TPNGObject& picture) {
    TImage scratch(nullptr);
    scratch.SetPicture(picture);
    return scratch.Picture();
  }
};

}  // namespace

// The hand is drawn from what the store holds: a hand replaced in the store, even by one of the
// same size, is drawn from its own pixels from the next turn on, and one that cannot be read
// shows no hand.
TEST_F(DialHandTest, AReplacedHandIsDrawnFromItsOwnPixels) {
  const TPNGObject first = UniquePicture(COLOR_RGBALPHA, 40, 30);
  TPNGObject second = first;
  second.Scanline(12)[3 * 20] ^= 0xFF;
  const TPNGObject* const hands[] = {&first, &second, &first};
  for (const TPNGObject* hand : hands) {
    StoreHand(*hand);
    for (const double angle : {0.0, 45.0}) {
      Window->DrawHand(angle);
      EXPECT_EQ(Window->ipng->Picture(), Displayed(Turned(*hand, angle))) << angle;
    }
  }
  TMemoryStream broken;
  broken.WriteBuffer("not a PNG", 9);
  Window->Grafika->ItemByName("wskaz")->LoadContent(&broken);
  Window->DrawHand(45);
  EXPECT_TRUE(Window->ipng->Picture().isNull());
  EXPECT_TRUE(Shown.empty());
}

// Long runs through the window's own timers: the counter is moved on by the whole run, then one
// tick of each timer. The read-out shows the time of day of the elapsed time and the hand the
// seconds of it; half a millisecond before a whole day rounds to midnight on both, days and
// hours past the first are not shown, and 400 days keep millisecond precision.
TEST_F(DialHandTest, LongRunsShowTheirTimeOfDayAndTurnTheHandByItsSeconds) {
  struct Case {
    const char* Name;
    int64_t Ticks;  // at 10 000 a second
    const char* ReadOut;
    float Angle;
  };
  constexpr int64_t second = Frequency;
  constexpr int64_t day = 86400 * second;
  const Case cases[] = {
      {"23:59:59.9994", day - 6, "23:59:59.999", 359.994f},
      {"23:59:59.9995", day - 5, "00:00:00.000", 0.0f},
      {"25 hours", 25 * 3600 * second, "01:00:00.000", 0.0f},
      {"25 hours 7.5 s", 25 * 3600 * second + 75000, "01:00:07.500", 45.0f},
      {"400 days", 400 * day, "00:00:00.000", 0.0f},
      {"400 days 12:34:56.789", 400 * day + ((12 * 60 + 34) * 60 + 56) * second + 7890,
       "12:34:56.789", static_cast<float>(56 * 6 + 789 * 0.006)},
  };
  TPNGObject hand;
  hand.LoadFromStream(*Window->Grafika->ItemByName("wskaz")->GetStream());
  ASSERT_EQ(hand.Width(), 180);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->czasy->Items().Clear();
    Window->StartStop->Click();
    Now += c.Ticks;
    Window->work->OnTimer(Window->work);
    Window->anim->OnTimer(Window->anim);
    EXPECT_EQ(Window->czas->Caption(), c.ReadOut);
    EXPECT_EQ(Window->ipng->Picture(), Displayed(Turned(hand, c.Angle)));
    Window->StartStop->Click();
    EXPECT_EQ(Rows(), std::vector<std::string>{std::string("1|") + c.ReadOut + "|Stop"});
  }
  EXPECT_TRUE(Shown.empty());
}
