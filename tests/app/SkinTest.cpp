// The skin: the pictures the window takes from its store at start, and the buttons that light
// up under the pointer, through their pictures and their captions.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "tests/app/MainWindowFixture.h"
#include "timing/HandRotation.h"

namespace {

class SkinTest : public MainWindowTest {
 protected:
  // The picture a control shows after it is given the stored item Name.
  QImage Expected(const std::string& Name) {
    TPNGObject png;
    png.LoadFromStream(*Window->Grafika->ItemByName(Name)->GetStream());
    TImage scratch(nullptr);
    scratch.SetPicture(png);
    return scratch.Picture();
  }
  static void Enter(TControl* Control) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(Control->Widget(), &event);
  }
  static void Leave(TControl* Control) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(Control->Widget(), &event);
  }
};

TEST_F(SkinTest, AtStartEveryButtonShowsItsNormalPicture) {
  const std::pair<TImage*, const char*> buttons[] = {
      {Window->StartStop, "s0"},      {Window->Reset, "l0"},        {Window->Next, "r0"},
      {Window->Minimalizuj, "min0"},  {Window->Zamknij, "zam0"},    {Window->UsunZaznaczone, "pa0"},
      {Window->UsunWszystkie, "pb0"}, {Window->Wyeksportuj, "pc0"}, {Window->punkt, "punkt"}};
  for (const auto& [image, item] : buttons) {
    SCOPED_TRACE(item);
    EXPECT_EQ(image->Picture(), Expected(item));
    EXPECT_EQ(image->Picture().size(), image->Widget()->size());
  }
  EXPECT_EQ(Window->Tlo->Picture().size(), QSize(444, 383));
  // The hand at rest is the stored hand unturned.
  EXPECT_EQ(Window->ipng->Picture(), Expected("wskaz"));
  EXPECT_TRUE(Shown.empty());
}

TEST_F(SkinTest, TheHoverPictureStaysWhileThePointerIsOverTheButtonOrItsCaption) {
  Enter(Window->Label2);
  EXPECT_EQ(Window->UsunWszystkie->Picture(), Expected("pb1"));
  // From the caption onto the picture's uncovered edge: the leave comes before the enter.
  Leave(Window->Label2);
  Enter(Window->UsunWszystkie);
  EXPECT_EQ(Window->UsunWszystkie->Picture(), Expected("pb1"));
  Leave(Window->UsunWszystkie);
  EXPECT_EQ(Window->UsunWszystkie->Picture(), Expected("pb0"));
}

TEST_F(SkinTest, TheRightPusherIsNextAndTheLeftOneReset) {
  Enter(Window->Next);
  EXPECT_EQ(Window->Next->Picture(), Expected("r1"));
  Enter(Window->Reset);
  EXPECT_EQ(Window->Reset->Picture(), Expected("l1"));
  Leave(Window->Next);
  EXPECT_EQ(Window->Next->Picture(), Expected("r0"));
}

TEST_F(SkinTest, AMissingPictureLeavesTheControlEmptyWithoutAMessage) {
  Window->LoadSkinImage("nothing-of-that-name", Window->Next);
  EXPECT_TRUE(Window->Next->Picture().isNull());
  Window->Next->Click();  // the button still works
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(Shown.empty());
  Window->LoadSkinImage("TLO", Window->Next);  // found without regard to case, but not a PNG
  EXPECT_TRUE(Window->Next->Picture().isNull());
  EXPECT_TRUE(Shown.empty());
}

TEST_F(SkinTest, TheHandFollowsTheSecondsOfTheElapsedTime) {
  ElapsedDays = 15.0 / 86400.0;  // 15 seconds: a quarter turn
  Window->anim->OnTimer(Window->anim);
  const QImage hand = Window->ipng->Picture();
  ASSERT_EQ(hand.size(), QSize(180, 180));
  // The needle now points right: opaque right of the centre, clear above it.
  EXPECT_GT(qAlpha(hand.pixel(130, 90)), 0);
  EXPECT_EQ(qAlpha(hand.pixel(90, 40)), 0);
  ElapsedDays = 75.0 / 86400.0;  // a minute and a quarter: the same place
  Window->anim->OnTimer(Window->anim);
  EXPECT_EQ(Window->ipng->Picture(), hand);
}

}  // namespace
