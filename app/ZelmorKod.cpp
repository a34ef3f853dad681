#include "app/ZelmorKod.h"

#include "app/PlaceholderSkin.h"
#include "platform/SysUtils.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"

TZelmorOkno* ZelmorOkno = nullptr;

const TClassInfo& TZelmorOkno::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TZelmorOkno, TForm>("TZelmorOkno", [](auto& c) {
    using W = TZelmorOkno;
    c.Field("StartStop", &W::StartStop);
    c.Field("work", &W::work);
    c.Field("Reset", &W::Reset);
    c.Field("czasy", &W::czasy);
    c.Field("czas", &W::czas);
    c.Field("Next", &W::Next);
    c.Field("UsunZaznaczone", &W::UsunZaznaczone);
    c.Field("UsunWszystkie", &W::UsunWszystkie);
    c.Field("Wyeksportuj", &W::Wyeksportuj);
    c.Field("Zamknij", &W::Zamknij);
    c.Field("Minimalizuj", &W::Minimalizuj);
    c.Field("Tlo", &W::Tlo);
    c.Field("ipng", &W::ipng);
    c.Field("anim", &W::anim);
    c.Field("Grafika", &W::Grafika);
    c.Field("punkt", &W::punkt);
    c.Field("Label1", &W::Label1);
    c.Field("Label2", &W::Label2);
    c.Field("Label3", &W::Label3);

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
  });
  return info;
}

void TZelmorOkno::FormCreate(TObject*) {
  // The save dialogs are the classic ones, the same on every desktop.
  UseLatestCommonDialogs = false;
  SetDoubleBuffered(true);
  // Numbers turned into text use a point, whatever the user's locale says.
  FormatSettings().DecimalSeparator = '.';
  // Until the skin's pictures are in the window's asset store, plain shapes stand where the
  // pictures go.
  ShowPlaceholderSkin(*this);
}

void TZelmorOkno::TloMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  StartSystemMove();
}

void TZelmorOkno::MinimalizujClick(TObject*) { Application().Minimize(); }

void TZelmorOkno::ZamknijClick(TObject*) { Close(); }
