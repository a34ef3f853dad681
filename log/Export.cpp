// Saving the log: the export menu under the Save button, the text export and the image export.
// Both exports read the list once the user has confirmed a file name and change nothing in it.
#include "log/Export.h"

#include <algorithm>
#include <cstring>

#include "app/ZelmorKod.h"
#include "log/ImageExport.h"
#include "platform/Streams.h"

namespace {

std::array<std::string_view, 3> ColumnCaptions(TListView& List) {
  std::array<std::string_view, 3> captions;
  TListColumns& columns = *List.Columns();
  for (int i = 0; i < 3 && i < columns.Count(); ++i) captions[i] = columns.Items(i)->Caption();
  return captions;
}

}  // namespace

TLogTexts ReadLogTexts(TListView& List) {
  TLogTexts log;
  log.Captions = ColumnCaptions(List);
  const TListItems& items = List.Items();
  log.Rows.reserve(items.Count());
  for (int i = 0; i < items.Count(); ++i) {
    std::array<std::string_view, 3>& row = log.Rows.emplace_back();
    items.Item(i)->Texts(row.data(), 3);
  }
  return log;
}

std::string TextExportBytes(TListView& List) {
  // One pass over the rows, straight into the block: at a hundred thousand rows, visiting the
  // rows a second time costs a good part of the write itself. The block is sized for typical
  // rows up front and grows by half when longer ones fill it; the lines are copied in through a
  // pointer. A row lacking sub-items (the stopwatch always gives two) reads as empty texts.
  // The header has two TABs before its last caption, each row one TAB between its texts; every
  // line ends with CR LF, and the texts are copied byte for byte.
  const TListItems& items = List.Items();
  const std::array<std::string_view, 3> captions = ColumnCaptions(List);
  std::string bytes;
  bytes.append(captions[0]).append("\t").append(captions[1]).append("\t\t");
  bytes.append(captions[2]).append("\r\n");
  size_t used = bytes.size();
  bytes.resize(used + size_t{32} * static_cast<size_t>(items.Count()));
  for (int i = 0; i < items.Count(); ++i) {
    std::string_view texts[3];
    items.Item(i)->Texts(texts, 3);
    const size_t line = texts[0].size() + texts[1].size() + texts[2].size() + 4;
    if (bytes.size() - used < line) bytes.resize(std::max(used + line, bytes.size() * 3 / 2));
    char* out = bytes.data() + used;
    std::memcpy(out, texts[0].data(), texts[0].size());
    out += texts[0].size();
    *out++ = '\t';
    std::memcpy(out, texts[1].data(), texts[1].size());
    out += texts[1].size();
    *out++ = '\t';
    std::memcpy(out, texts[2].data(), texts[2].size());
    out += texts[2].size();
    *out++ = '\r';
    *out++ = '\n';
    used += line;
  }
  bytes.resize(used);
  return bytes;
}

void WriteLogText(TListView& List, const std::string& Path) {
  const std::string bytes = TextExportBytes(List);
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
  const TPoint below =
      ClientToScreen({Wyeksportuj->Left(), Wyeksportuj->Top() + Wyeksportuj->Height()});
  ZapisPM->Popup(below.X, below.Y);
}

void TZelmorOkno::SaveasText1Click(TObject*) {
  // The rows are read only once a name is confirmed: the file holds the log of that moment.
  if (ZapisTXT->Execute()) WriteLogText(*czasy, ZapisTXT->FileName());
}

void TZelmorOkno::SaveasGraphic1Click(TObject*) {
  if (ZapisG->Execute())
    WriteLogPicture(ReadLogTexts(*czasy), ScreenLogicalDpi(), ZapisG->FileName());
}
