// The save dialog's filter in the form each toolkit's dialog takes, and the Windows dialog's
// errors in words: pure text work, the same for every back end and needing no window.
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/controls/Dialogs.h"

std::string QtNameFilters(const std::string& Filter) {
  std::string result;
  size_t start = 0;
  while (start < Filter.size()) {
    const size_t bar = Filter.find('|', start);
    const std::string description = Filter.substr(start, bar - start);
    std::string patterns;
    if (bar != std::string::npos) {
      const size_t end = Filter.find('|', bar + 1);
      patterns = Filter.substr(bar + 1, end == std::string::npos ? end : end - bar - 1);
      start = end == std::string::npos ? Filter.size() : end + 1;
    } else {
      start = Filter.size();
    }
    for (char& c : patterns)
      if (c == ';') c = ' ';
    if (!result.empty()) result += ";;";
    result += description + " (" + patterns + ")";
  }
  return result;
}

std::string WindowsFilter(const std::string& Filter) {
  if (Filter.find('\0') != std::string::npos)
    throw Exception("Invalid filter: a NUL character inside it would end it early");
  std::string_view rest = Filter;
  // One "|" after the last pair is read as Qt's dialog reads it: nothing follows.
  if (!rest.empty() && rest.back() == '|') rest.remove_suffix(1);
  std::string result;
  size_t parts = 0;
  // An empty part would end the list there for Windows.
  bool valid = !(rest.empty() && !Filter.empty());
  while (valid && !rest.empty()) {
    const size_t bar = rest.find('|');
    const std::string_view part = rest.substr(0, bar);
    result.append(part);
    result.push_back('\0');
    ++parts;
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    valid = !part.empty() && !(bar != std::string_view::npos && rest.empty());
  }
  if (!valid || parts % 2 != 0)
    throw Exception(
        Format("Invalid filter \"%s\": each description needs its patterns, and no "
               "part may be empty",
               Filter.c_str()));
  if (!result.empty()) result.push_back('\0');
  return result;
}

std::string FileDialogErrorMessage(unsigned long Code) {
  // The values of <commdlg.h> and <cderr.h>, which only a Windows build has.
  static const struct {
    unsigned long Code;
    const char* Name;
  } names[] = {
      {0x0001, "CDERR_STRUCTSIZE"},      {0x0002, "CDERR_INITIALIZATION"},
      {0x0003, "CDERR_NOTEMPLATE"},      {0x0004, "CDERR_NOHINSTANCE"},
      {0x0005, "CDERR_LOADSTRFAILURE"},  {0x0006, "CDERR_FINDRESFAILURE"},
      {0x0007, "CDERR_LOADRESFAILURE"},  {0x0008, "CDERR_LOCKRESFAILURE"},
      {0x0009, "CDERR_MEMALLOCFAILURE"}, {0x000A, "CDERR_MEMLOCKFAILURE"},
      {0x000B, "CDERR_NOHOOK"},          {0x000C, "CDERR_REGISTERMSGFAIL"},
      {0xFFFF, "CDERR_DIALOGFAILURE"},   {0x3001, "FNERR_SUBCLASSFAILURE"},
      {0x3002, "FNERR_INVALIDFILENAME"}, {0x3003, "FNERR_BUFFERTOOSMALL"},
  };
  const char* name = "an error Windows does not name";
  for (const auto& n : names)
    if (n.Code == Code) name = n.Name;
  return Format("The save dialog could not be shown (common dialog error 0x%04lX, %s)", Code, name);
}
