// The menu items' access keys: the same for every back end, and needing no window.
#include <cctype>
#include <string>
#include <vector>

#include "platform/controls/Menus.h"

std::vector<std::string> CaptionsWithAccessKeys(const std::vector<std::string>& Captions) {
  std::vector<std::string> result;
  result.reserve(Captions.size());
  std::string taken;  // lower-case keys already given
  for (const std::string& caption : Captions) {
    std::string marked;
    marked.reserve(caption.size() + 2);
    bool chosen = false;
    for (char ch : caption) {
      const auto c = static_cast<unsigned char>(ch);
      if (!chosen && c < 0x80 && std::isalnum(c) &&
          taken.find(static_cast<char>(std::tolower(c))) == std::string::npos) {
        taken.push_back(static_cast<char>(std::tolower(c)));
        marked.push_back('&');
        chosen = true;
      }
      if (ch == '&') marked.push_back('&');
      marked.push_back(ch);
    }
    result.push_back(std::move(marked));
  }
  return result;
}
