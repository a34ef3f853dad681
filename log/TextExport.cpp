#include "log/TextExport.h"

#include <cstring>

namespace {

char* Put(char* Out, std::string_view Text) {
  std::memcpy(Out, Text.data(), Text.size());
  return Out + Text.size();
}

}  // namespace

std::string TextExportBytes(const TLogTexts& Log) {
  // One pass to size the block, one to fill it: a hundred thousand rows cost one allocation and
  // plain copies.
  size_t size = Log.Captions[0].size() + Log.Captions[1].size() + Log.Captions[2].size() + 5;
  for (const auto& row : Log.Rows) size += row[0].size() + row[1].size() + row[2].size() + 4;
  std::string bytes(size, '\0');
  char* out = bytes.data();
  out = Put(out, Log.Captions[0]);
  out = Put(out, "\t");
  out = Put(out, Log.Captions[1]);
  out = Put(out, "\t\t");
  out = Put(out, Log.Captions[2]);
  out = Put(out, "\r\n");
  for (const auto& row : Log.Rows) {
    out = Put(out, row[0]);
    *out++ = '\t';
    out = Put(out, row[1]);
    *out++ = '\t';
    out = Put(out, row[2]);
    *out++ = '\r';
    *out++ = '\n';
  }
  return bytes;
}
