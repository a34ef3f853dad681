/*
 * Builds the text export in memory from texts already read, measuring every row first so that the
 * appends that follow fit the reserved string.
 */
#include "log/TextExport.h"

void AppendTextHeader(std::string& Out, const std::array<std::string_view, 3>& Captions) {
  Out.append(Captions[0]).append("\t").append(Captions[1]).append("\t\t");
  Out.append(Captions[2]).append("\r\n");
}

void AppendTextRow(std::string& Out, std::string_view Caption, std::string_view Time,
                   std::string_view Action) {
  Out.append(Caption);
  Out.push_back('\t');
  Out.append(Time);
  Out.push_back('\t');
  Out.append(Action);
  Out.append("\r\n", 2);
}

std::string TextExportBytes(const TLogTexts& Log) {
  // The 5 counts three TABs and CR LF, the 4 below two TABs and CR LF: captions of 2, 4 and 6
  // bytes without rows give 17.
  size_t size = Log.Captions[0].size() + Log.Captions[1].size() + Log.Captions[2].size() + 5;
  for (const auto& row : Log.Rows) size += row[0].size() + row[1].size() + row[2].size() + 4;
  std::string bytes;
  bytes.reserve(size);
  AppendTextHeader(bytes, Log.Captions);
  for (const auto& row : Log.Rows) AppendTextRow(bytes, row[0], row[1], row[2]);
  return bytes;
}
