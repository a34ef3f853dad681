// The main window: the stopwatch's one borderless window, its components and its handlers.
//
// Its layout lives only in the form description (resources/ZelmorKod.dfm); the form reader
// creates each component and stores it in the field of the same name. The handlers are defined
// beside their concerns: the timing ones in timing/, the log ones in log/.
#pragma once

#include <cstdint>
#include <string>

#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Timer.h"
#include "timing/HandShown.h"

class TZelmorOkno : public TForm {
  VCL_CLASS(TZelmorOkno, TForm)

 public:
  explicit TZelmorOkno(TComponent* AOwner) : TForm(AOwner) {}

  // The components, in the order the window declares them.
  TImage* StartStop = nullptr;
  TTimer* work = nullptr;
  TImage* Reset = nullptr;
  TListView* czasy = nullptr;
  TLabel* czas = nullptr;
  TImage* Next = nullptr;
  TImage* UsunZaznaczone = nullptr;
  TImage* UsunWszystkie = nullptr;
  TImage* Wyeksportuj = nullptr;
  TSaveDialog* ZapisTXT = nullptr;
  TPopupMenu* ZapisPM = nullptr;
  TMenuItem* SaveasText1 = nullptr;
  TMenuItem* SaveasGraphic1 = nullptr;
  TImage* Zamknij = nullptr;
  TImage* Minimalizuj = nullptr;
  TSaveDialog* ZapisG = nullptr;
  TImage* Tlo = nullptr;
  TImage* ipng = nullptr;
  TTimer* anim = nullptr;
  TDane* Grafika = nullptr;
  TImage* punkt = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;

  // Runs once, after every component of the window has been built from the form description.
  void FormCreate(TObject* Sender);
  // Names the buttons, the read-out and the pictures for assistive technology, and sets the
  // keys, the order of Tab and the tooltips (app/Keyboard.cpp).
  void DescribeControls();
  // A press on the background or the dial, with any button, moves the window.
  void TloMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MinimalizujClick(TObject* Sender);
  void ZamknijClick(TObject* Sender);

  // The skin (app/Skin.cpp): puts the stored PNG picture Name into Image; a missing or
  // unreadable picture leaves Image empty, without a message.
  void LoadSkinImage(const std::string& Name, TImage* Image);
  void StartStopMouseEnter(TObject* Sender);
  void StartStopMouseLeave(TObject* Sender);
  void ResetMouseEnter(TObject* Sender);
  void ResetMouseLeave(TObject* Sender);
  void NextMouseEnter(TObject* Sender);
  void NextMouseLeave(TObject* Sender);
  void MinimalizujMouseEnter(TObject* Sender);
  void MinimalizujMouseLeave(TObject* Sender);
  void ZamknijMouseEnter(TObject* Sender);
  void ZamknijMouseLeave(TObject* Sender);
  void UsunZaznaczoneMouseEnter(TObject* Sender);
  void UsunZaznaczoneMouseLeave(TObject* Sender);
  void UsunWszystkieMouseEnter(TObject* Sender);
  void UsunWszystkieMouseLeave(TObject* Sender);
  void WyeksportujMouseEnter(TObject* Sender);
  void WyeksportujMouseLeave(TObject* Sender);

  // The dial hand (timing/DialHand.cpp): Angle in degrees, clockwise from straight up.
  void animTimer(TObject* Sender);
  void DrawHand(double Angle);
  // The angle the hand was last drawn at (none before the first drawing).
  double FHandAngle = -1;
  // The stored hand as last decoded, kept for turning, and the stored bytes it came from:
  // decoding it at every tick would take a fifth of a per cent of a core while timing runs, as
  // much as the turn.
  TTurningPicture FHand;
  std::string FHandBytes;

  // Timing (timing/Stopwatch.cpp).
  void StartStopClick(TObject* Sender);
  void ResetClick(TObject* Sender);
  void NextClick(TObject* Sender);
  void workTimer(TObject* Sender);
  // Ticks that would show nothing new are not taken, so a stopwatch left on the desktop costs
  // next to nothing: the read-out's and the hand's while the window cannot be seen (timing runs
  // on all the same, from the counter), and the hand's while it stands still where it was last
  // drawn. Called whenever one of those changes; ticks taken up again catch up at once.
  void RestIdleTicks();

  // The event log (log/EventLog.cpp).
  void AppendLogRow(const std::string& Action);
  void UsunZaznaczoneClick(TObject* Sender);
  void UsunWszystkieClick(TObject* Sender);
  void czasySelectItem(TObject* Sender, TListItem* Item, bool Selected);

  // Saving the log (log/Export.cpp): the export menu, the text file and the JPEG picture.
  void WyeksportujClick(TObject* Sender);
  void SaveasText1Click(TObject* Sender);
  void SaveasGraphic1Click(TObject* Sender);
};

// The one main window, from its creation at start-up to the end of the process.
extern TZelmorOkno* ZelmorOkno;

// The timing state, shared by the window's handlers.
// The counter's value when timing last started or was reset.
extern int64_t StartCount;
// Seconds per counter tick, as the last tick found it.
extern double CounterPeriod;
// The elapsed time in days (1.0 = 24 hours) at the last tick, not reduced to one day.
extern double ElapsedDays;
// The last read-out, "hh:nn:ss.zzz"; empty until the first tick.
extern std::string CurrentTimeText;

// The current value of the performance counter.
int64_t ReadPerformanceCounter();
