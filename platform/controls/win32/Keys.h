// Keys as the form's AddKey names them ("Space", "Return", "Ctrl+S"), in Win32's terms.
#pragma once

#include <cstdint>
#include <string>

// The modifiers held with a key.
enum TKeyModifier : uint32_t { kmShift = 1, kmCtrl = 2, kmAlt = 4 };

struct TKeyStroke {
  uint32_t VirtualKey = 0;  // VK_*
  uint32_t Modifiers = 0;   // TKeyModifier bits
  // Return and Enter share VK_RETURN; the keypad's Enter is an extended key.
  bool Keypad = false;

  bool operator==(const TKeyStroke&) const = default;
};

// The key that Text names, in Qt's portable text (names of keys and modifiers joined by '+',
// letters in either case). Throws EConvertError ("Not a key: ...") for anything else.
TKeyStroke ParseKeyStroke(const std::string& Text);

// The key stroke of a WM_KEYDOWN or WM_SYSKEYDOWN (its WParam and LParam), with the modifiers
// Modifiers held.
TKeyStroke KeyStrokeOf(uintptr_t WParam, intptr_t LParam, uint32_t Modifiers);
