/*
 * Ties the main window to its form description and brings it to its first state. The tables in
 * StaticClass let the form reader find fields and handlers by name. Once the components are in
 * place, FormCreate dresses them in the skin, draws the hand, sets up the keyboard and decides
 * which timers may rest. The remaining handlers move, minimise and close the window.
 */
#include "app/ZelmorKod.h"

#include "assets/Dane.h"
#include "platform/SysUtils.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"

TZelmorOkno* ZelmorOkno = nullptr;

const TClassInfo& TZelmorOkno::StaticClass() {
  // Built on the first call and kept for the rest of the run, so the reference returned stays
  // valid.
  static const TClassInfo info = BuildClassInfo<TZelmorOkno, TForm>("TZelmorOkno", [](auto& c) {
    using W = TZelmorOkno;
    // The strings are the component names used in the form description. A member can be renamed
    // freely in C++, but its string must change only together with the form.
    c.Field("StartStop", &W::StartStop);
    c.Field("work", &W::work);
    c.Field("Reset", &W::Reset);
    c.Field("czasy", &W::czasy);
    c.Field("czas", &W::czas);
    c.Field("Next", &W::Next);
    c.Field("UsunZaznaczone", &W::UsunZaznaczone);
    c.Field("UsunWszystkie", &W::UsunWszystkie);
    c.Field("Wyeksportuj", &W::Wyeksportuj);
    c.Field("ZapisTXT", &W::ZapisTXT);
    c.Field("ZapisPM", &W::ZapisPM);
    c.Field("SaveasText1", &W::SaveasText1);
    c.Field("SaveasGraphic1", &W::SaveasGraphic1);
    c.Field("Zamknij", &W::Zamknij);
    c.Field("Minimalizuj", &W::Minimalizuj);
    c.Field("ZapisG", &W::ZapisG);
    c.Field("Tlo", &W::Tlo);
    c.Field("ipng", &W::ipng);
    c.Field("anim", &W::anim);
    c.Field("Grafika", &W::Grafika);
    c.Field("punkt", &W::punkt);
    c.Field("Label1", &W::Label1);
    c.Field("Label2", &W::Label2);
    c.Field("Label3", &W::Label3);

    // Handlers are found by these names too, so one that the form refers to needs its entry here.
    c.Method("FormCreate", &W::FormCreate);
    c.Method("TloMouseDown", &W::TloMouseDown);
    c.Method("MinimalizujClick", &W::MinimalizujClick);
    c.Method("ZamknijClick", &W::ZamknijClick);
    c.Method("StartStopClick", &W::StartStopClick);
    c.Method("ResetClick", &W::ResetClick);
    c.Method("NextClick", &W::NextClick);
    c.Method("workTimer", &W::workTimer);
    c.Method("UsunZaznaczoneClick", &W::UsunZaznaczoneClick);
    c.Method("UsunWszystkieClick", &W::UsunWszystkieClick);
    c.Method("czasySelectItem", &W::czasySelectItem);
    c.Method("StartStopMouseEnter", &W::StartStopMouseEnter);
    c.Method("StartStopMouseLeave", &W::StartStopMouseLeave);
    c.Method("ResetMouseEnter", &W::ResetMouseEnter);
    c.Method("ResetMouseLeave", &W::ResetMouseLeave);
    c.Method("NextMouseEnter", &W::NextMouseEnter);
    c.Method("NextMouseLeave", &W::NextMouseLeave);
    c.Method("MinimalizujMouseEnter", &W::MinimalizujMouseEnter);
    c.Method("MinimalizujMouseLeave", &W::MinimalizujMouseLeave);
    c.Method("ZamknijMouseEnter", &W::ZamknijMouseEnter);
    c.Method("ZamknijMouseLeave", &W::ZamknijMouseLeave);
    c.Method("UsunZaznaczoneMouseEnter", &W::UsunZaznaczoneMouseEnter);
    c.Method("UsunZaznaczoneMouseLeave", &W::UsunZaznaczoneMouseLeave);
    c.Method("UsunWszystkieMouseEnter", &W::UsunWszystkieMouseEnter);
    c.Method("UsunWszystkieMouseLeave", &W::UsunWszystkieMouseLeave);
    c.Method("WyeksportujMouseEnter", &W::WyeksportujMouseEnter);
    c.Method("WyeksportujMouseLeave", &W::WyeksportujMouseLeave);
    c.Method("animTimer", &W::animTimer);
    c.Method("WyeksportujClick", &W::WyeksportujClick);
    c.Method("SaveasText1Click", &W::SaveasText1Click);
    c.Method("SaveasGraphic1Click", &W::SaveasGraphic1Click);
  });
  return info;
}

// Every step below uses the component pointers unchecked, so this must not run before the form
// reader has filled them.
void TZelmorOkno::FormCreate(TObject*) {
  // The save dialogs are the classic ones, the same on every desktop.
  UseLatestCommonDialogs = false;
  SetDoubleBuffered(true);
  // Numbers turned into text use a point, whatever the user's locale says.
  FormatSettings().DecimalSeparator = '.';
  // The skin, from the window's asset store: the background, the dot, the hand at rest, and
  // every button's normal picture.
  Tlo->LoadBitmapFromStream(*Grafika->ItemByName("tlo")->GetStream());
  LoadSkinImage("punkt", punkt);
  // Drawn before RestIdleTicks is called below, which goes by where the hand was last drawn.
  DrawHand(0);
  // The leave handlers load the normal pictures, "min0" for this one, so start-up and the pointer
  // leaving share one set of names. They ignore the sender.
  MinimalizujMouseLeave(this);
  ZamknijMouseLeave(this);
  UsunZaznaczoneMouseLeave(this);
  UsunWszystkieMouseLeave(this);
  WyeksportujMouseLeave(this);
  StartStopMouseLeave(this);
  NextMouseLeave(this);
  ResetMouseLeave(this);
  DescribeControls();
  OnHiddenChange.Fn = [this](TObject*) { RestIdleTicks(); };
  // The event above reports only later changes, so the state at start-up needs this direct call.
  RestIdleTicks();
}

void TZelmorOkno::TloMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  StartSystemMove();
}

void TZelmorOkno::MinimalizujClick(TObject*) {
  Application().Minimize();
}

// Closing the main window ends the event loop, and RunMainWindow then returns the exit status.
void TZelmorOkno::ZamknijClick(TObject*) {
  Close();
}
