/*
 * Turns key names and keyboard messages into the same TKeyStroke form, so that a stroke read from
 * text can be compared with one that was pressed. ParseKeyStroke cuts its text at each '+',
 * gathers the modifiers itself and leaves the last part to KeyNamed. KeyStrokeOf fills the same
 * fields from a message's parameters.
 */
#include "platform/controls/win32/Keys.h"

#include <cctype>
#include <string_view>
#include <windows.h>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
  for (size_t i = 0; i < A.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) !=
        std::tolower(static_cast<unsigned char>(B[i])))
      return false;
  return true;
}

// The key (without modifiers) a name stands for; false for none.
bool KeyNamed(std::string_view Name, TKeyStroke& Stroke) {
  static constexpr struct {
    const char* Name;
    uint32_t Key;
  } names[] = {
      {"Space", VK_SPACE}, {"Return", VK_RETURN},  {"Backspace", VK_BACK}, {"Tab", VK_TAB},
      {"Esc", VK_ESCAPE},  {"Escape", VK_ESCAPE},  {"Del", VK_DELETE},     {"Delete", VK_DELETE},
      {"Ins", VK_INSERT},  {"Insert", VK_INSERT},  {"Home", VK_HOME},      {"End", VK_END},
      {"PgUp", VK_PRIOR},  {"PageUp", VK_PRIOR},   {"PgDown", VK_NEXT},    {"PageDown", VK_NEXT},
      {"Left", VK_LEFT},   {"Right", VK_RIGHT},    {"Up", VK_UP},          {"Down", VK_DOWN},
      {"Pause", VK_PAUSE}, {"Print", VK_SNAPSHOT},
  };
  // Looked up before the table because it alone sets Keypad: "Enter" and "Return" give the same
  // VirtualKey but unequal strokes.
  if (SameName(Name, "Enter")) {
    Stroke.VirtualKey = VK_RETURN;
    Stroke.Keypad = true;
    return true;
  }
  for (const auto& n : names)
    if (SameName(Name, n.Name)) {
      Stroke.VirtualKey = n.Key;
      return true;
    }
  // Windows numbers the letter and digit keys by their upper-case ASCII codes, so "s" gives 'S',
  // 0x53.
  if (Name.size() == 1 && std::isalnum(static_cast<unsigned char>(Name[0]))) {
    Stroke.VirtualKey = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(Name[0])));
    return true;
  }
  // "F12" builds 1, then 1 * 10 + 2 = 12, and gives VK_F1 + 11. "F0" and "F25" are refused; a lone
  // "F" was taken as the letter above.
  if (Name.size() >= 2 && Name.size() <= 3 && (Name[0] == 'F' || Name[0] == 'f')) {
    int number = 0;
    for (char c : Name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 24) return false;
    Stroke.VirtualKey = VK_F1 + static_cast<uint32_t>(number - 1);
    return true;
  }
  return false;
}

}  // namespace

TKeyStroke ParseKeyStroke(const std::string& Text) {
  TKeyStroke stroke;
  std::string_view rest = Text;
  bool haveKey = false;
  while (!rest.empty()) {
    // Every '+' separates: modifiers, then the one key, last.
    const size_t plus = rest.find('+');
    const std::string_view part = rest.substr(0, plus);
    const bool last = plus == std::string_view::npos;
    rest = last ? std::string_view() : rest.substr(plus + 1);
    // An empty part or a trailing '+' ends in the exception below: "Ctrl+" stops here with no key
    // found, and so does "Ctrl++".
    if (haveKey || part.empty() || (!last && rest.empty())) break;
    if (!last) {
      if (SameName(part, "Ctrl"))
        stroke.Modifiers |= kmCtrl;
      else if (SameName(part, "Shift"))
        stroke.Modifiers |= kmShift;
      else if (SameName(part, "Alt"))
        stroke.Modifiers |= kmAlt;
      else
        break;
      continue;
    }
    haveKey = KeyNamed(part, stroke);
  }
  // Empty text never enters the loop and is refused here too.
  if (!haveKey || !rest.empty()) throw EConvertError(Format("Not a key: \"%s\"", Text.c_str()));
  return stroke;
}

TKeyStroke KeyStrokeOf(uintptr_t WParam, intptr_t LParam, uint32_t Modifiers) {
  TKeyStroke stroke;
  stroke.VirtualKey = static_cast<uint32_t>(WParam);
  stroke.Modifiers = Modifiers;
  // The main Return key is not extended; the keypad's Enter is.
  stroke.Keypad = WParam == VK_RETURN && (LParam & (1 << 24)) != 0;
  return stroke;
}
