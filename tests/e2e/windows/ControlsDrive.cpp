// The Win32 list view, popup menu and save dialog as a user meets them, in a window of their
// own: tests/e2e/windows/controls.sh runs this program under Wine and answers it with xdotool.
//
// The program writes one line to its log (the first argument) for each state the script waits
// for ("shown", "menu open at X Y", "dialog open ...") and "ok ..." or "FAILED ..." for each
// check; the script acts on the lines, and the program's exit status is the number of failed
// checks. Each step runs from a timer once the step before it has finished, never while a
// menu or dialog is open.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// The common controls' and dialogs' headers need the types of <windows.h> before them.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
// clang-format on

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Menus.h"

namespace {

FILE* Log = nullptr;
int Failures = 0;

void Say(const std::string& Line) {
  std::fprintf(Log, "%s\n", Line.c_str());
  std::fflush(Log);
}

void Check(bool Ok, const std::string& What) {
  Say((Ok ? "ok " : "FAILED ") + What);
  if (!Ok) ++Failures;
}

template <typename T>
void CheckEqual(const T& Actual, const T& Expected, const std::string& What) {
  if (Actual == Expected) {
    Check(true, What);
  } else {
    Check(false, What);
    if constexpr (std::is_same_v<T, std::string>)
      Say("  expected \"" + Expected + "\", got \"" + Actual + "\"");
    else
      Say("  expected " + std::to_string(Expected) + ", got " + std::to_string(Actual));
  }
}

double Milliseconds(LARGE_INTEGER From, LARGE_INTEGER To) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(To.QuadPart - From.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// The open popup menu's window, if one shows.
HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// Where the open popup menu shows on the screen; false when none shows.
bool OpenMenuPlace(RECT& Place) {
  HWND menu = OpenMenuWindow();
  return menu && GetWindowRect(menu, &Place);
}

// The open save dialog's window, if one shows.
HWND OpenDialogWindow() {
  HWND dialog = FindWindowA("#32770", nullptr);
  return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

struct Drive {
  TForm* Form = nullptr;
  TListView* List = nullptr;
  TPopupMenu* Menu = nullptr;
  TSaveDialog* Dialog = nullptr;
  std::string Folder;  // where the dialog saves, as Windows names it
  std::vector<std::string> Events;
  std::vector<std::string> Errors;
  // The steps, in order; each returns true when it is done and the next may start.
  std::vector<std::function<bool()>> Steps;
  size_t Step = 0;
  bool InStep = false;

  HWND ListWindow() const { return static_cast<HWND>(List->OwnWindow()); }

  std::string ShownText(int Row, int Column) const {
    char text[64] = "";
    ListView_GetItemText(ListWindow(), Row, Column, text, sizeof text);
    return text;
  }

  // The centre of a row of the list, on the screen.
  POINT RowOnScreen(int Row) const {
    RECT place{};
    ListView_GetItemRect(ListWindow(), Row, &place, LVIR_BOUNDS);
    POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    ClientToScreen(ListWindow(), &centre);
    return centre;
  }

  int WindowSelection() const { return ListView_GetNextItem(ListWindow(), -1, LVNI_SELECTED); }

  // What each save dialog proposed as it opened: "name in folder".
  std::vector<std::string> Proposals;
  HWND DialogReported = nullptr;

  void ReportDialog() {
    HWND dialog = OpenDialogWindow();
    if (!dialog || dialog == DialogReported) return;
    DialogReported = dialog;
    char name[MAX_PATH] = "", folder[MAX_PATH] = "";
    // The name field: the combo box of newer dialogs, the edit box of older ones.
    if (!GetDlgItemTextA(dialog, cmb13, name, sizeof name))
      GetDlgItemTextA(dialog, edt1, name, sizeof name);
    SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    Proposals.push_back(std::string(name) + " in " + folder);
    Say("dialog open proposing " + Proposals.back());
  }

  void Tick() {
    // A step waiting in a modal dialog: the dialog is reported, nothing else runs.
    ReportDialog();
    if (InStep || Step >= Steps.size()) return;
    InStep = true;
    const bool done = Steps[Step]();
    InStep = false;
    if (done) ++Step;
    if (Step == Steps.size()) {
      Say("done, " + std::to_string(Failures) + " failed");
      PostQuitMessage(Failures);
    }
  }
};

Drive* TheDrive = nullptr;

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
  TheDrive->Tick();
}

// The list's window as made: report style, owner data, grid lines, whole rows, one row, no
// sorting header; its columns and font; the border from BorderStyle.
void CheckTheListsWindow(Drive& D) {
  HWND list = D.ListWindow();
  Check(list && GetParent(list) == static_cast<HWND>(D.Form->Handle()),
        "the list is a child window of the form");
  const LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
  const LONG_PTR wanted =
      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA;
  Check((style & wanted) == wanted && !(style & LVS_EDITLABELS),
        "report style, one row, owner data, no sorting header, no editing");
  const DWORD extended = ListView_GetExtendedListViewStyle(list);
  Check((extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT)) ==
            (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
        "grid lines and whole-row selection");
  D.List->SetGridLines(false);
  Check(!(ListView_GetExtendedListViewStyle(list) & LVS_EX_GRIDLINES), "grid lines go");
  D.List->SetGridLines(true);
  const int widths[] = {22, 80, 70};
  const char* captions[] = {"#", "Time", "Action"};
  for (int i = 0; i < 3; ++i) {
    CheckEqual(ListView_GetColumnWidth(list, i), widths[i], std::string("column ") + captions[i]);
    char caption[16] = "";
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption;
    column.cchTextMax = sizeof caption;
    ListView_GetColumn(list, i, &column);
    CheckEqual(std::string(caption), std::string(captions[i]),
               "caption of column " + std::to_string(i));
  }
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)), sizeof font, &font);
  Check(font.lfHeight == -11 && std::string(font.lfFaceName) == "Tahoma",
        "the form's font, Tahoma -11");
  Check(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, "bsSingle: a sunken edge");
  D.List->SetBorderStyle(0);
  Check(!(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE), "bsNone: no edge");
  D.List->SetBorderStyle(1);
}

void AppendRows(Drive& D) {
  TListItems& items = D.List->Items();
  const int count = 100000;
  std::vector<double> thousands;
  const LARGE_INTEGER start = Now();
  LARGE_INTEGER mark = start;
  char time[16];
  for (int i = 0; i < count; ++i) {
    TListItem* row = items.Add();
    row->SetCaption(std::to_string(items.Count()));
    std::snprintf(time, sizeof time, "00:%02d:%02d.%03d", i / 60000 % 60, i / 1000 % 60, i % 1000);
    row->AddSubItem(time);
    row->AddSubItem(i % 3 == 2 ? "Stop" : "Next");
    if (i % 1000 == 999) {
      const LARGE_INTEGER now = Now();
      thousands.push_back(Milliseconds(mark, now));
      mark = now;
    }
  }
  const double total = Milliseconds(start, Now());
  // The median thousand of the first ten and of the last ten: a single thousand may meet the
  // rows' array growing, or another program taking the processor.
  auto median = [](std::vector<double> Times) {
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
  };
  const double first = median({thousands.begin(), thousands.begin() + 10});
  const double last = median({thousands.end() - 10, thousands.end()});
  char line[160];
  std::snprintf(line, sizeof line,
                "appended %d rows in %.0f ms; a thousand rows took %.2f ms among the first ten "
                "thousand, %.2f ms among the last",
                count, total, first, last);
  Say(line);
  Check(last < 3 * first + 1, "appending stays cheap up to the last row");
}

// Once the event loop has run: the window has learnt the count, and shows the rows' texts.
void CheckAppendedRows(Drive& D) {
  const int count = 100000;
  CheckEqual(ListView_GetItemCount(D.ListWindow()), count, "the window counts every row");
  CheckEqual(D.ShownText(99999, 0), std::string("100000"), "the last row's number");
  CheckEqual(D.ShownText(99999, 1), std::string("00:01:39.999"), "the last row's time");
  CheckEqual(D.ShownText(1, 2), std::string("Next"), "the second row's action");
  CheckEqual(ListView_GetTopIndex(D.ListWindow()), 0, "appending scrolls nowhere");
  Check(D.List->Selected() == nullptr && D.WindowSelection() == -1, "appending selects nothing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LOG FOLDER (FOLDER as Windows names it)\n", argv[0]);
    return 2;
  }
  Log = std::fopen(argv[1], "w");
  if (!Log) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 2;
  }
  Drive d;
  TheDrive = &d;
  d.Folder = argv[2];
  Application().Initialize();
  Application().SetTitle("Vintaro controls");
  Application().OnException = [&](const std::string& Message) {
    d.Errors.push_back(Message);
    Say("error " + Message);
  };

  d.Form = new TForm(&Application());
  d.Form->SetCaption("Vintaro controls");
  d.Form->SetClientWidth(460);
  d.Form->SetClientHeight(330);
  d.List = new TListView(d.Form);
  d.List->SetBounds(10, 10, 440, 310);
  for (auto [caption, width] : {std::pair{"#", 22}, {"Time", 80}, {"Action", 70}}) {
    auto* column = static_cast<TListColumn*>(d.List->Columns()->Add());
    column->SetCaption(caption);
    column->SetWidth(width);
  }
  d.List->SetGridLines(true);
  d.List->SetParentComponent(d.Form);
  d.List->OnSelectItem.Fn = [&](TObject*, TListItem* Row, bool Selected) {
    d.Events.push_back(std::string(Row->Caption()) + (Selected ? " on" : " off"));
    Say("select " + d.Events.back());
  };
  d.Menu = new TPopupMenu(d.Form);
  for (const char* caption : {"Save as Text...", "Save as Image..."}) {
    auto* item = new TMenuItem(d.Form);
    item->SetCaption(caption);
    item->SetParentComponent(d.Menu);
    item->OnClick.Fn = [&d, caption](TObject*) {
      d.Events.push_back(std::string("click ") + caption);
      Say(d.Events.back());
      Check(OpenMenuWindow() == nullptr, "the menu has closed when its item's click runs");
    };
  }
  d.Dialog = new TSaveDialog(d.Form);
  d.Dialog->SetFilter("Text (.txt)|*.txt");
  d.Dialog->SetDefaultExt(".txt");

  CheckTheListsWindow(d);
  AppendRows(d);
  d.Form->Show();

  auto& steps = d.Steps;
  steps.push_back([&] {
    CheckAppendedRows(d);
    return true;
  });
  // The script clicks the third row, then presses Down.
  steps.push_back([&] {
    const POINT at = d.RowOnScreen(2);
    Say("shown; row 3 at " + std::to_string(at.x) + " " + std::to_string(at.y));
    return true;
  });
  steps.push_back([&] { return d.Events.size() >= 1; });
  steps.push_back([&] {
    CheckEqual(d.Events[0], std::string("3 on"), "a click selects its row");
    Check(d.List->Selected() == d.List->Items().Item(2), "Selected is the clicked row");
    Say("clicked");
    return true;
  });
  steps.push_back([&] { return d.Events.size() >= 3; });
  steps.push_back([&] {
    CheckEqual(d.Events[1] + ", " + d.Events[2], std::string("3 off, 4 on"),
               "Down moves the selection: the row leaving first");
    // Rows before the selected one go: the selection stays on its row, with no report.
    d.Events.clear();
    d.List->Items().Delete(0);
    d.List->Items().Delete(0);
    Check(d.List->Selected() && d.List->Selected()->Caption() == "4" && d.WindowSelection() == 1,
          "the selection follows its row as rows before it go");
    Check(d.Events.empty(), "rows before it going is no selection change");
    // The selected row going is its deselection, and no neighbour is selected.
    d.List->Selected()->Delete();
    CheckEqual(d.Events.size() == 1 ? d.Events[0] : std::string("?"), std::string("4 off"),
               "the selected row going reports its deselection");
    Check(d.List->Selected() == nullptr && d.WindowSelection() == -1,
          "no neighbour is selected after the selected row went");
    d.List->SetSelected(d.List->Items().Item(0));
    CheckEqual(d.WindowSelection(), 0, "SetSelected shows in the window");
    d.Events.clear();
    d.List->Items().Clear();
    CheckEqual(d.Events.size() == 1 ? d.Events[0] : std::string("?"), std::string("3 off"),
               "clearing reports the selected row's deselection");
    CheckEqual(ListView_GetItemCount(d.ListWindow()), 0, "cleared");
    AppendRows(d);
    return true;
  });
  steps.push_back([&] {
    CheckAppendedRows(d);
    ListView_EnsureVisible(d.ListWindow(), 99999, FALSE);
    Say("scrolled to the end");
    return true;
  });
  // The script takes its picture of the list's end, then the menu opens.
  steps.push_back([&] {
    return GetFileAttributesA((d.Folder + "\\go-menu").c_str()) != INVALID_FILE_ATTRIBUTES;
  });
  POINT menuAt{};
  steps.push_back([&] {
    d.Events.clear();
    const TPoint at = d.Form->ClientToScreen(TPoint{120, 90});
    menuAt = POINT{at.X, at.Y};
    d.Menu->Popup(at.X, at.Y);
    Check(OpenMenuWindow() == nullptr, "Popup returns before the menu opens");
    return true;
  });
  steps.push_back([&] {
    RECT place{};
    if (!OpenMenuPlace(place)) return false;
    Check(place.left == menuAt.x && place.top == menuAt.y, "the menu opens at the point");
    HMENU items = reinterpret_cast<HMENU>(SendMessageA(OpenMenuWindow(), MN_GETHMENU, 0, 0));
    char text[64] = "";
    GetMenuStringA(items, 0, text, sizeof text, MF_BYPOSITION);
    CheckEqual(std::string(text), std::string("&Save as Text..."), "first item's access key");
    GetMenuStringA(items, 1, text, sizeof text, MF_BYPOSITION);
    CheckEqual(std::string(text), std::string("S&ave as Image..."), "second item's access key");
    Say("menu open at " + std::to_string(place.left) + " " + std::to_string(place.top));
    return true;
  });
  steps.push_back([&] { return !d.Events.empty(); });
  steps.push_back([&] {
    CheckEqual(d.Events[0], std::string("click Save as Image..."), "A chooses its item");
    // Dismissed with Escape, the menu runs nothing.
    d.Events.clear();
    d.Menu->Popup(menuAt.x, menuAt.y);
    return true;
  });
  steps.push_back([&] {
    if (!OpenMenuWindow()) return false;
    Say("menu open again");
    return true;
  });
  steps.push_back([&] { return OpenMenuWindow() == nullptr; });
  int waited = 0;
  // Whatever the closing posted has run after a few rounds of the event loop.
  steps.push_back([&] { return ++waited > 5; });
  steps.push_back([&] {
    Check(d.Events.empty() && d.Errors.empty(), "a dismissed menu runs nothing");
    // At the screen's bottom-right corner the menu moves to stay on the screen.
    d.Menu->Popup(GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4);
    return true;
  });
  steps.push_back([&] {
    RECT place{};
    if (!OpenMenuPlace(place)) return false;
    Check(place.right <= GetSystemMetrics(SM_CXSCREEN) &&
              place.bottom <= GetSystemMetrics(SM_CYSCREEN) && place.left >= 0 && place.top >= 0,
          "a menu at the screen's corner is kept on the screen");
    Say("menu open at the corner");
    return true;
  });
  steps.push_back([&] { return OpenMenuWindow() == nullptr; });

  // The save dialog, three times: the script types a name without an extension, then cancels,
  // then types a name with one.
  steps.push_back([&] {
    std::vector<std::string> answers;
    for (int i = 0; i < 3; ++i) {
      const bool confirmed = d.Dialog->Execute();
      answers.push_back(std::string(confirmed ? "confirmed " : "cancelled ") +
                        d.Dialog->FileName());
      Say(answers.back());
    }
    const std::vector<std::string> expected{"confirmed " + d.Folder + "\\first.txt",
                                            "cancelled " + d.Folder + "\\first.txt",
                                            "confirmed " + d.Folder + "\\second.log"};
    for (size_t i = 0; i < expected.size(); ++i)
      CheckEqual(i < answers.size() ? answers[i] : std::string(), expected[i],
                 i == 0   ? "the default extension is added to a name without one"
                 : i == 1 ? "a cancel keeps the name chosen last"
                          : "a typed extension stays");
    // The first time nothing is proposed; then the name confirmed last, in its folder, also
    // after a cancel.
    const std::vector<std::string> proposed{" in ", "first.txt in " + d.Folder,
                                            "first.txt in " + d.Folder};
    for (size_t i = 0; i < proposed.size(); ++i) {
      std::string shown = i < d.Proposals.size() ? d.Proposals[i] : std::string("(no dialog)");
      // The first dialog opens wherever the system likes.
      if (i == 0) shown = shown.substr(0, shown.find(" in ") + 4);
      CheckEqual(shown, proposed[i], "dialog " + std::to_string(i + 1) + " proposes");
    }
    // A filter Windows would cut short is refused before anything shows.
    d.Dialog->SetFilter("Text (.txt)");
    std::string message;
    try {
      d.Dialog->Execute();
    } catch (const Exception& E) {
      message = E.Message();
    }
    CheckEqual(message,
               std::string("Invalid filter \"Text (.txt)\": each description needs its patterns, "
                           "and no part may be empty"),
               "a bad filter is a clear error");
    CheckEqual(d.Dialog->FileName(), d.Folder + "\\second.log", "a refused filter keeps the name");
    return true;
  });

  // With no window of the program active, the menu has nothing to open over: a clear error.
  steps.push_back([&] {
    ShowWindow(static_cast<HWND>(d.Form->Handle()), SW_HIDE);
    d.Errors.clear();
    d.Menu->Popup(10, 10);
    return true;
  });
  steps.push_back([&] {
    if (d.Errors.empty()) return false;
    CheckEqual(d.Errors[0], std::string("The popup menu has no window of the program to open over"),
               "a menu with no window to open over is a clear error");
    Check(OpenMenuWindow() == nullptr, "no menu opens");
    return true;
  });

  SetTimer(nullptr, 0, 40, OnTick);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  std::fclose(Log);
  return Failures;
}
