// The event log: the rows of the list czasy, appended by the timing handlers, deleted one at a
// time or all at once. The rows live only in the list.
#include <string>

#include "app/ZelmorKod.h"

void TZelmorOkno::AppendLogRow(const std::string& Action) {
  // While the window cannot be seen the read-out does not tick: a row made then (pressed
  // through a screen reader, say) takes the time of now, as it would from a running read-out.
  if (work->Enabled() && work->Paused()) workTimer(work);
  TListItem* row = czasy->Items().Add();
  // A row's number is the count of rows right after it was appended, so numbers may repeat
  // after a deletion; nothing is ever renumbered.
  row->SetCaption(std::to_string(czasy->Items().Count()));
  row->AddSubItem(CurrentTimeText);
  row->AddSubItem(Action);
}

void TZelmorOkno::UsunZaznaczoneClick(TObject*) {
  if (TListItem* selected = czasy->Selected()) selected->Delete();
}

void TZelmorOkno::UsunWszystkieClick(TObject*) {
  czasy->Items().Clear();
}

void TZelmorOkno::czasySelectItem(TObject*, TListItem*, bool Selected) {
  // "Delete" lights up while there is a row to delete.
  Label1->Font()->Color = Selected ? clWhite : clSilver;
  Label1->FontChanged();
}
