// What a form description says of colours and fonts, the same for every back end: the names of
// colours, character sets and font styles, and the font's published properties.
#include "platform/controls/Graphics.h"

const TIdentMap& ColorIdents() {
  // Built on the first call and kept until the program ends, so the reference can be held. Red is
  // the low byte: clMaroon, 0x000080, is red 128 with no green or blue.
  static const TIdentMap map{{
      {"clBlack", 0x000000},
      {"clMaroon", 0x000080},
      {"clGreen", 0x008000},
      {"clOlive", 0x008080},
      {"clNavy", 0x800000},
      {"clPurple", 0x800080},
      {"clTeal", 0x808000},
      {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},
      {"clLime", 0x00FF00},
      {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},
      {"clFuchsia", 0xFF00FF},
      {"clAqua", 0xFFFF00},
      {"clWhite", 0xFFFFFF},
      {"clNone", 0x1FFFFFFF},
      {"clDefault", 0x20000000},
      {"clWindow", clWindow},
      {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace},
      {"clHighlight", static_cast<TColor>(0x8000000D)},
      {"clHighlightText", static_cast<TColor>(0x8000000E)},
      {"clBtnText", static_cast<TColor>(0x80000012)},
  }};
  return map;
}

const TIdentMap& CharsetIdents() {
  static const TIdentMap map{{
      {"ANSI_CHARSET", 0},
      {"DEFAULT_CHARSET", 1},
      {"SYMBOL_CHARSET", 2},
      {"EASTEUROPE_CHARSET", 238},
      {"OEM_CHARSET", 255},
  }};
  return map;
}

const TEnumInfo& FontStyleNames() {
  // The order must follow TFontStyle, whose values are the bit numbers in Style: fsBold with
  // fsUnderline is 1 + 4 = 5.
  static const TEnumInfo names{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return names;
}

const TClassInfo& TFont::StaticClass() {
  // The name tables are fetched through their functions, which build them on demand, so no order
  // of static initialisation matters.
  static const TClassInfo info = BuildClassInfo<TFont, TPersistent>("TFont", [](auto& c) {
    c.Integer("Charset", &TFont::Charset, std::nullopt, &CharsetIdents());
    c.Integer("Color", &TFont::Color, std::nullopt, &ColorIdents());
    c.Integer("Height", &TFont::Height);
    c.String("Name", &TFont::Name);
    c.Set("Style", FontStyleNames(), &TFont::Style, &TFont::Style);
  });
  return info;
}

void TFont::Assign(TPersistent* Source) {
  // The cast gives null for a null Source or another class, which is then left to the base class.
  // The canvas keeps its record of the last font made through this copy: a field that UpdateFont
  // compares but this leaves out would look changed on every call, and the font would be made
  // again each time.
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    Charset = f->Charset;
    Color = f->Color;
    Height = f->Height;
    Name = f->Name;
    Style = f->Style;
    Quality = f->Quality;
    return;
  }
  TPersistent::Assign(Source);
}
