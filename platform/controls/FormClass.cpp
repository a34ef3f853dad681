// What a form is whichever back end shows it: the form descriptions registered for its class,
// its published properties, and reading its description into it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/FormReader.h"
#include "platform/controls/Forms.h"

namespace {

// The map is built on the first call, so a registration made during static initialization finds it
// ready whatever the order of the translation units.
std::map<std::string, std::pair<const uint8_t*, size_t>>& FormResources() {
  static std::map<std::string, std::pair<const uint8_t*, size_t>> resources;
  return resources;
}

const TEnumInfo& BorderStyleNames() {
  static const TEnumInfo names{
      {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return names;
}

const TEnumInfo& PositionNames() {
  static const TEnumInfo names{{"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                "poOwnerFormCenter"}};
  return names;
}

}  // namespace

void RegisterFormResource(const std::string& ClassName, const uint8_t* Data, size_t Size) {
  // Only the pointer and size are kept, so the bytes must stay valid as long as forms of the class
  // may be created. Registering a name again replaces its earlier entry.
  FormResources()[ClassName] = {Data, Size};
}

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TForm, TComponent>("TForm", [](auto& c) {
    // Left and Top are plain fields: setting them moves nothing until TakeFontAndPlace passes both
    // to the window.
    c.Integer("Left", &TForm::Left);
    c.Integer("Top", &TForm::Top);
    // Written through the setter, since the frameless window flag has to follow the value: bsNone
    // sets it, any other style clears it.
    c.template Enum<TFormBorderStyle>("BorderStyle", BorderStyleNames(), &TForm::BorderStyle,
                                      &TForm::SetBorderStyle, bsSizeable);
    c.String("Caption", &TForm::Caption, &TForm::SetCaption);
    c.Integer("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
    c.Integer("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
    c.Integer("Color", &TForm::Color, &TForm::SetColor, clBtnFace, &ColorIdents());
    c.Boolean("TransparentColor", &TForm::TransparentColor, false);
    c.Integer("TransparentColorValue", &TForm::TransparentColorValue, 0, &ColorIdents());
    c.Object("Font", &TForm::Font);
    c.template Enum<TPosition>("Position", PositionNames(), &TForm::Position, &TForm::Position,
                               poDesigned);
    c.Event("OnCreate", &TForm::OnCreate);
    c.Integer("PixelsPerInch", &TForm::PixelsPerInch);
    c.Integer("TextHeight", &TForm::TextHeight);
  });
  return info;
}

void TForm::InitFromResource() {
  auto& resources = FormResources();
  auto it = resources.find(ClassName());
  // Thrown ahead of the try block: no window can have been sent ahead yet, so BuildFailed has
  // nothing to undo.
  if (it == resources.end())
    throw EResNotFound(Format("Resource %s not found", ClassName().c_str()));
  try {
    ReadComponentRes(*this, it->second.first, it->second.second);
    // Runs after the description has been read, so the handler can use the controls it created.
    OnCreate(this);
  } catch (...) {
    // A failure in the reading or in OnCreate may come after OwnPropertiesRead has shown the
    // window; this hides it again before the same exception goes on to the caller.
    BuildFailed();
    throw;
  }
}
