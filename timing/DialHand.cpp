// The dial's red hand: the stored hand picture turned by the seconds of the elapsed time, one
// turn a minute, redrawn ten times a second.
#include <cstdint>
#include <vector>

#include "app/ZelmorKod.h"
#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "timing/HandAngle.h"
#include "timing/HandRotation.h"

namespace {

// The hand as last decoded, with the stored bytes it came from. The hand is drawn ten times a
// second from the same few hundred bytes, and inflating them into a 180 x 180 picture was most
// of the work of drawing it, while comparing them costs next to nothing. A hand replaced in the
// store has other bytes and is decoded afresh.
struct DecodedHand {
  std::vector<uint8_t> Bytes;
  TPNGObject Picture;
};

// The picture that Stream holds; throws as TPNGObject::LoadFromStream does.
const TPNGObject& Decode(TMemoryStream& Stream) {
  static DecodedHand last;
  if (last.Bytes != Stream.Bytes()) {
    TPNGObject picture;
    Stream.SetPosition(0);
    picture.LoadFromStream(Stream);
    last.Bytes = Stream.Bytes();
    last.Picture.Swap(picture);
  }
  return last.Picture;
}

}  // namespace

void TZelmorOkno::animTimer(TObject*) { DrawHand(HandAngle(ElapsedDays)); }

void TZelmorOkno::DrawHand(double Angle) {
  const TPNGObject none;
  const TPNGObject* hand = &none;
  try {
    if (TDaneItem* item = Grafika->ItemByName("wskaz")) hand = &Decode(*item->GetStream());
  } catch (const Exception&) {
    // Without a readable hand the dial shows none, rather than an error ten times a second.
    hand = &none;
  }
  TPNGObject turned;
  RotatePngImage(*hand, turned, Angle);
  ipng->SetPicture(turned);
}
