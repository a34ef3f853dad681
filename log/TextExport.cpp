#include "log/TextExport.h"

std::string TextExportBytes(const TLogTexts& Log) {
  // One pass to size the block, one to fill it: a hundred thousand rows cost a single
  // allocation.
  size_t size = Log.Captions[0].size() + Log.Captions[1].size() + Log.Captions[2].size() + 5;
  for (const auto& row : Log.Rows) size += row[0].size() + row[1].size() + row[2].size() + 4;
  std::string bytes;
  bytes.reserve(size);
  bytes.append(Log.Captions[0]).append("\t").append(Log.Captions[1]).append("\t\t");
  bytes.append(Log.Captions[2]).append("\r\n");
  for (const auto& row : Log.Rows) {
    bytes.append(row[0]).append("\t").append(row[1]).append("\t").append(row[2]).append("\r\n");
  }
  return bytes;
}
