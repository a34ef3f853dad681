// The dial's red hand: the stored hand picture turned by the seconds of the elapsed time, one
// turn a minute, redrawn ten times a second.
#include <string>
#include <string_view>
#include <utility>

#include "app/ZelmorKod.h"
#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "timing/HandAngle.h"
#include "timing/HandShown.h"

void TZelmorOkno::animTimer(TObject*) {
  // While the angle stays (stopped, or before the first start) the hand would be drawn again
  // with the same pixels: a decode, a turn and a repaint for nothing, ten times a second.
  const double angle = HandAngle(ElapsedDays);
  if (angle != FHandAngle) DrawHand(angle);
  RestIdleTicks();
}

void TZelmorOkno::DrawHand(double Angle) {
  try {
    TDaneItem* item = Grafika->ItemByName("wskaz");
    TMemoryStream* stored = item ? item->GetStream() : nullptr;
    const std::string_view bytes =
        stored ? std::string_view(reinterpret_cast<const char*>(std::as_const(*stored).Memory()),
                                  static_cast<size_t>(stored->Size()))
               : std::string_view();
    if (bytes != FHandBytes) {
      FHandBytes = bytes;
      FHand = TTurningPicture();
      if (stored) {
        stored->SetPosition(0);
        TPNGObject hand;
        hand.LoadFromStream(*stored);
        FHand = TTurningPicture(std::move(hand));
      }
    }
  } catch (const Exception&) {
    // Without a readable hand the dial shows none (a failed load leaves the picture empty),
    // rather than an error ten times a second.
  }
  FHand.ShowTurned(Angle, *ipng);
  FHandAngle = Angle;
}
