// The window for the keyboard and for assistive technology: what each button is called and
// does, the keys that press the buttons, the order Tab takes, and the tooltips.
#include <string>
#include <vector>

#include "app/ZelmorKod.h"

void TZelmorOkno::DescribeControls() {
  struct Button {
    TImage* Picture;
    TLabel* Caption;  // the caption beside the picture, a part of the same button
    const char* Name;
    const char* Description;
    const char* Key;  // the key that presses it wherever the focus is, if any
  };
  const Button buttons[] = {
      {StartStop, nullptr, "Start/Stop", "Starts timing, or stops it and logs the time", "Space"},
      {Next, nullptr, "Next", "Logs the time so far", "Return"},
      {Reset, nullptr, "Reset", "Logs the time so far and times again from zero", "Backspace"},
      {UsunZaznaczone, Label1, "Delete", "Deletes the selected row of the log", nullptr},
      {UsunWszystkie, Label2, "Clear", "Deletes every row of the log", nullptr},
      {Wyeksportuj, Label3, "Save", "Saves the log as text or as a picture", "Ctrl+S"},
      {Minimalizuj, nullptr, "Minimise", "Minimises the window", nullptr},
      {Zamknij, nullptr, "Close", "Closes the stopwatch", nullptr},
  };
  std::vector<TControl*> tabOrder{czasy};
  for (const Button& b : buttons) {
    b.Picture->SetAccessible(arButton, b.Name, b.Description);
    b.Picture->SetTabStop(true);
    tabOrder.push_back(b.Picture);
    std::string hint = b.Name;
    if (b.Key) {
      AddKey(b.Key, *b.Picture);
      hint += std::string(" (") + (std::string(b.Key) == "Return" ? "Enter" : b.Key) + ")";
    }
    b.Picture->SetHint(hint);
    if (b.Caption) {
      b.Caption->SetAccessible(arHidden);
      b.Caption->SetHint(hint);
    }
  }
  // Enter on the keypad is Enter too.
  AddKey("Enter", *Next);
  SetTabOrder(tabOrder);

  czas->SetAccessible(arText, {}, "Elapsed time");
  Tlo->SetAccessible(arDecoration, "Figure", "Decoration");
  ipng->SetAccessible(arDecoration, "Dial", "Decoration");
  punkt->SetAccessible(arDecoration, "Dial centre", "Decoration");
}
