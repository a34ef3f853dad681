/*
 * Parses a form's text and copies out the rectangles, texts, column widths and key colour that the
 * skin needs. Properties are looked up by name through an Owner, which also carries the name and
 * place for error messages, and the typed readers built on Value check what they find. The first
 * missing or unfit property throws, so a layout is returned only when it is complete.
 */
#include "tools/skin/SkinLayout.h"

#include <cstdint>
#include <vector>

#include "platform/FormTree.h"
#include "platform/Streams.h"

namespace {

// One object's or collection item's properties, with its name and place for messages.
struct Owner {
  // A reference, not a copy: the parsed form must outlive its Owners, as the local `form` in
  // ReadSkinLayout does.
  const std::vector<FormProperty>& properties;
  std::string name;
  FormLocation where;
};

const FormValue& Value(const Owner& owner, const std::string& name) {
  for (const FormProperty& property : owner.properties)
    if (property.Name == name) return property.Value;
  ThrowFormError(name + " is missing", owner.where, owner.name);
}

int Integer(const Owner& owner, const std::string& name) {
  // The parser keeps the smallest type that holds a number, so these are the 32-bit integers.
  const FormValue& value = Value(owner, name);
  // Wider integer types are refused here, so the cast below loses nothing.
  if (value.Type != TValueType::vaInt8 && value.Type != TValueType::vaInt16 &&
      value.Type != TValueType::vaInt32)
    ThrowFormError(std::string("a 32-bit integer expected, not ") + ValueTypeName(value.Type),
                   value.Where, owner.name + "." + name);
  return int(value.Int);
}

QString Text(const Owner& owner, const std::string& name) {
  const FormValue& value = Value(owner, name);
  if (value.Type != TValueType::vaString && value.Type != TValueType::vaLString &&
      value.Type != TValueType::vaWString && value.Type != TValueType::vaUTF8String)
    ThrowFormError(std::string("a string expected, not ") + ValueTypeName(value.Type), value.Where,
                   owner.name + "." + name);
  return QString::fromStdString(value.Str);
}

// Zero is refused as well as negatives; the second lookup only gives the message its place.
int Size(const Owner& owner, const std::string& name) {
  const int size = Integer(owner, name);
  if (size <= 0)
    ThrowFormError("a positive size expected, not " + std::to_string(size),
                   Value(owner, name).Where, owner.name + "." + name);
  return size;
}

// The window's own controls are the form's children; nested ones would count from their parent.
Owner Control(const FormObject& form, const std::string& name) {
  for (const FormObject& child : form.Children)
    if (child.Name == name) return {child.Properties, child.Name, child.Where};
  ThrowFormError("no control named " + name, form.Where, form.Name);
}

QRect Rect(const FormObject& form, const std::string& name) {
  const Owner control = Control(form, name);
  // Left and Top may be zero or negative, Width and Height may not.
  return QRect(Integer(control, "Left"), Integer(control, "Top"), Size(control, "Width"),
               Size(control, "Height"));
}

}  // namespace

SkinLayout ReadSkinLayout(std::string_view formText) {
  const FormObject form = ParseTextForm(formText);
  const Owner window{form.Properties, form.Name, form.Where};
  SkinLayout layout;
  layout.window = QSize(Size(window, "ClientWidth"), Size(window, "ClientHeight"));
  // A colour value is 0x00BBGGRR.
  const uint32_t key = uint32_t(Integer(window, "TransparentColorValue"));
  // The low byte is red, so 0x008630DD gives (221, 48, 134). The masks drop the top byte, and qRgb
  // sets the alpha to 255.
  layout.key = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
  layout.dial = Rect(form, "ipng");
  layout.dot = Rect(form, "punkt");
  layout.readout = Rect(form, "czas");
  layout.list = Rect(form, "czasy");
  const Owner list = Control(form, "czasy");
  const FormValue& columns = Value(list, "Columns");
  if (columns.Type != TValueType::vaCollection)
    ThrowFormError(std::string("a collection expected, not ") + ValueTypeName(columns.Type),
                   columns.Where, "czasy.Columns");
  for (const FormCollectionItem& item : columns.Items) {
    // The index is the number of columns read so far, so the first is called czasy.Columns[0] in
    // messages.
    const Owner column{item.Properties,
                       "czasy.Columns[" + std::to_string(layout.columns.size()) + "]", item.Where};
    layout.columns.push_back({Text(column, "Caption"), Size(column, "Width")});
  }
  layout.startStop = Rect(form, "StartStop");
  layout.reset = Rect(form, "Reset");
  layout.next = Rect(form, "Next");
  layout.minimise = Rect(form, "Minimalizuj");
  layout.close = Rect(form, "Zamknij");
  const std::array<const char*, 3> bars{"UsunZaznaczone", "UsunWszystkie", "Wyeksportuj"};
  const std::array<const char*, 3> captions{"Label1", "Label2", "Label3"};
  // The index ties each button to its label, so the two name lists must keep the same order.
  for (size_t i = 0; i < 3; ++i) {
    layout.bars[i] = Rect(form, bars[i]);
    layout.captions[i] = Rect(form, captions[i]);
    layout.captionTexts[i] = Text(Control(form, captions[i]), "Caption");
  }
  return layout;
}

SkinLayout LoadSkinLayout(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  std::string text(size_t(file.Size()), '\0');
  // This reads straight into the string, which therefore needs its full size beforehand. The
  // layout holds its own copies and does not depend on the text after the return.
  file.ReadBuffer(text.data(), int64_t(text.size()));
  return ReadSkinLayout(text);
}
