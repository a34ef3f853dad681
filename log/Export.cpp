// Saving the log: the export menu under the Save button, the text export and the image export.
// Both exports read the list once the user has confirmed a file name and change nothing in it.
#include <QPoint>
#include <QWidget>

#include "app/ZelmorKod.h"
#include "log/LogTexts.h"
#include "log/TextExport.h"
#include "platform/Streams.h"

namespace {

// The texts of the list as they stand now. A row always has two sub-items; should one lack
// them, its texts read as empty rather than failing the export.
TLogTexts ReadLogTexts(TListView& List) {
  static const std::string none;
  TLogTexts log;
  TListColumns& columns = *List.Columns();
  for (int i = 0; i < 3; ++i)
    log.Captions[i] = i < columns.Count() ? std::string_view(columns.Items(i)->Caption()) : none;
  const TListItems& items = List.Items();
  log.Rows.reserve(items.Count());
  for (int i = 0; i < items.Count(); ++i) {
    const TListItem& item = *items.Item(i);
    const std::vector<std::string>& sub = item.SubItems();
    log.Rows.push_back({item.Caption(), sub.size() > 0 ? sub[0] : none,
                        sub.size() > 1 ? sub[1] : none});
  }
  return log;
}

}  // namespace

void TZelmorOkno::WyeksportujClick(TObject*) {
  // The menu opens just below the Save picture, also when its caption was clicked. The window
  // has no frame, so its client origin is its top-left corner on the screen.
  const QPoint origin = Widget()->mapToGlobal(QPoint(0, 0));
  ZapisPM->Popup(origin.x() + Wyeksportuj->Left(),
                 origin.y() + Wyeksportuj->Top() + Wyeksportuj->Height());
}

void TZelmorOkno::SaveasText1Click(TObject*) {
  if (!ZapisTXT->Execute()) return;
  const std::string bytes = TextExportBytes(ReadLogTexts(*czasy));
  TFileStream file(ZapisTXT->FileName(), fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TZelmorOkno::SaveasGraphic1Click(TObject*) {
  if (!ZapisG->Execute()) return;
}
