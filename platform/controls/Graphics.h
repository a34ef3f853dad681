// Colours and fonts as the form description gives them.
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>

#include "platform/Classes.h"

// A colour: 0x00BBGGRR, or a system colour (0x80000000 | the system's colour index).
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

// The colour and character-set names a form description may use.
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();

// The colour as Qt draws it; system colours come from the application's palette.
QColor ColorToQColor(TColor Color);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint32_t;  // bit n for TFontStyle n
const TEnumInfo& FontStyleNames();

class TFont : public TPersistent {
  VCL_CLASS(TFont, TPersistent)

 public:
  int32_t Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clWindowText;
  // The character height in pixels, negative as form descriptions hold it (-11: 11 pixels).
  int32_t Height = -11;
  std::string Name = "Tahoma";
  TFontStyles Style = 0;

  // The font as Qt draws it, at the height in pixels.
  QFont ToQFont() const;
  void Assign(TPersistent* Source) override;
};
