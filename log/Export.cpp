// Saving the log: the export menu under the Save button, the text export and the image export.
// Both exports read the list once the user has confirmed a file name and change nothing in it.
#include "log/Export.h"

#include <QPoint>
#include <QWidget>

#include "app/ZelmorKod.h"
#include "log/ImageExport.h"
#include "log/TextExport.h"
#include "platform/Streams.h"

// A row always has two sub-items; should one lack them, its texts read as empty rather than
// failing the export.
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

void WriteLogText(const TLogTexts& Log, const std::string& Path) {
  const std::string bytes = TextExportBytes(Log);
  TFileStream file(Path, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void WriteLogPicture(const TLogTexts& Log, double Dpi, const std::string& Path) {
  // The picture is encoded whole before the file is touched, so a log too long for JPEG leaves
  // any existing file as it was and never an empty or partial one.
  const std::vector<uint8_t> jpeg = EncodeLogPicture(Log, Dpi);
  TFileStream file(Path, fmCreate);
  file.WriteBuffer(jpeg.data(), static_cast<int64_t>(jpeg.size()));
}

void TZelmorOkno::WyeksportujClick(TObject*) {
  // The menu opens just below the Save picture, also when its caption was clicked. The window
  // has no frame, so its client origin is its top-left corner on the screen.
  const QPoint origin = Widget()->mapToGlobal(QPoint(0, 0));
  ZapisPM->Popup(origin.x() + Wyeksportuj->Left(),
                 origin.y() + Wyeksportuj->Top() + Wyeksportuj->Height());
}

void TZelmorOkno::SaveasText1Click(TObject*) {
  // The rows are read only once a name is confirmed: the file holds the log of that moment.
  if (ZapisTXT->Execute()) WriteLogText(ReadLogTexts(*czasy), ZapisTXT->FileName());
}

void TZelmorOkno::SaveasGraphic1Click(TObject*) {
  if (ZapisG->Execute()) WriteLogPicture(ReadLogTexts(*czasy), ScreenLogicalDpi(), ZapisG->FileName());
}
