// The skin: pictures from the window's asset store, and the picture buttons that light up
// while the pointer is over them or over their captions.
#include "app/ZelmorKod.h"
#include "assets/Dane.h"
#include "platform/PNGImage.h"

void TZelmorOkno::LoadSkinImage(const std::string& Name, TImage* Image) {
  TPNGObject picture;
  try {
    if (TDaneItem* item = Grafika->ItemByName(Name)) picture.LoadFromStream(*item->GetStream());
  } catch (const Exception&) {
    // A missing or unreadable picture shows nothing there; the button still works.
    picture = TPNGObject();
  }
  Image->SetPicture(picture);
}

// Each handler sets its own button's picture, whether the pointer came to the picture or to
// the caption over it. Moving between the two, the leave of the one runs before the enter of
// the other, so the lit picture stays.
void TZelmorOkno::StartStopMouseEnter(TObject*) {
  LoadSkinImage("s1", StartStop);
}
void TZelmorOkno::StartStopMouseLeave(TObject*) {
  LoadSkinImage("s0", StartStop);
}
void TZelmorOkno::ResetMouseEnter(TObject*) {
  LoadSkinImage("l1", Reset);
}
void TZelmorOkno::ResetMouseLeave(TObject*) {
  LoadSkinImage("l0", Reset);
}
void TZelmorOkno::NextMouseEnter(TObject*) {
  LoadSkinImage("r1", Next);
}
void TZelmorOkno::NextMouseLeave(TObject*) {
  LoadSkinImage("r0", Next);
}
void TZelmorOkno::MinimalizujMouseEnter(TObject*) {
  LoadSkinImage("min1", Minimalizuj);
}
void TZelmorOkno::MinimalizujMouseLeave(TObject*) {
  LoadSkinImage("min0", Minimalizuj);
}
void TZelmorOkno::ZamknijMouseEnter(TObject*) {
  LoadSkinImage("zam1", Zamknij);
}
void TZelmorOkno::ZamknijMouseLeave(TObject*) {
  LoadSkinImage("zam0", Zamknij);
}
void TZelmorOkno::UsunZaznaczoneMouseEnter(TObject*) {
  LoadSkinImage("pa1", UsunZaznaczone);
}
void TZelmorOkno::UsunZaznaczoneMouseLeave(TObject*) {
  LoadSkinImage("pa0", UsunZaznaczone);
}
void TZelmorOkno::UsunWszystkieMouseEnter(TObject*) {
  LoadSkinImage("pb1", UsunWszystkie);
}
void TZelmorOkno::UsunWszystkieMouseLeave(TObject*) {
  LoadSkinImage("pb0", UsunWszystkie);
}
void TZelmorOkno::WyeksportujMouseEnter(TObject*) {
  LoadSkinImage("pc1", Wyeksportuj);
}
void TZelmorOkno::WyeksportujMouseLeave(TObject*) {
  LoadSkinImage("pc0", Wyeksportuj);
}
