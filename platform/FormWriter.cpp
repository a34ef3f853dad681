/*
 * Walks live components through their type information and builds a FormObject tree, reading
 * values through each property's accessors. WriteProperties does the main work: it appends an
 * object's published properties to a list, calls itself for nested objects and goes through
 * CollectionValue for collections, then lets the object add its own through PropertyWriter.
 * AddChildren rebuilds the parent hierarchy from the root's flat list of owned components.
 * WriteComponentRes passes the finished tree on to the binary writer.
 */
#include "platform/FormWriter.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Filer.h"

namespace {

// Collects the properties an object declares through DefineProperties.
class PropertyWriter final : public TFiler {
 public:
  PropertyWriter(std::vector<FormProperty>& Out, std::string Prefix)
      : FOut(Out), FPrefix(std::move(Prefix)) {}

  void DefineProperty(const std::string& Name, const std::function<void(const FormValue&)>&,
                      const std::function<FormValue()>& WriteData, bool HasData) override {
    // The read callback is ignored when writing, and without data WriteData is not even called.
    if (!HasData) return;
    FOut.push_back(FormProperty{FPrefix + Name, WriteData(), {}});
  }

  void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>&,
                            const std::function<void(TStream&)>& WriteData, bool HasData) override {
    if (!HasData) return;
    // The callback writes to a stream, but a tree value holds its bytes whole, so they are
    // gathered in memory first.
    TMemoryStream bytes;
    WriteData(bytes);
    FOut.push_back(FormProperty{FPrefix + Name, BinaryValue(bytes.Bytes()), {}});
  }

 private:
  // The caller's own list, so declared properties land directly behind the published ones already
  // in it.
  std::vector<FormProperty>& FOut;
  std::string FPrefix;
};

// Bit i of Mask stands for Names[i]: a mask of 5 gives the first and third names, and 0 gives an
// empty vaSet.
FormValue SetValue(const TEnumInfo& Enum, int64_t Mask) {
  FormValue v;
  v.Type = TValueType::vaSet;
  for (size_t i = 0; i < Enum.Names.size() && i < 32; ++i)
    if (Mask & (int64_t{1} << i)) v.Set.push_back(Enum.Names[i]);
  return v;
}

// Declared ahead because it and CollectionValue call each other.
void WriteProperties(TPersistent& Instance, const std::string& Prefix,
                     std::vector<FormProperty>& Out);

FormValue CollectionValue(TCollection& Collection) {
  FormValue v;
  v.Type = TValueType::vaCollection;
  for (int i = 0; i < Collection.Count(); ++i) {
    FormCollectionItem item;
    // The prefix starts empty again, since names inside an item are relative to that item.
    WriteProperties(*Collection.Items(i), "", item.Properties);
    v.Items.push_back(std::move(item));
  }
  return v;
}

void WriteProperties(TPersistent& Instance, const std::string& Prefix,
                     std::vector<FormProperty>& Out) {
  for (const TPropInfo* info : Instance.ClassType().AllProperties()) {
    if (info->Stored && !info->Stored(Instance)) continue;
    const std::string name = Prefix + info->Name;
    FormValue value;
    switch (info->Kind) {
      case TPropKind::Object: {
        TPersistent* object = info->GetObject(Instance);
        if (!object) continue;
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
          value = CollectionValue(*collection);
          break;
        }
        // A nested object gets no value of its own. Its properties go into the same list under
        // dotted names, so Style inside Font becomes "Font.Style", and continue skips the push at
        // the end of the loop.
        WriteProperties(*object, name + ".", Out);
        continue;
      }
      case TPropKind::Integer:
      case TPropKind::Int64: {
        if (info->IsDefault(Instance)) continue;
        const int64_t v = info->GetOrd(Instance);
        // A number with a known identifier is written by that name, any other as a plain integer.
        const std::string* ident = info->Idents ? info->Idents->IdentOf(v) : nullptr;
        value = ident ? IdentValue(*ident) : IntegerValue(v);
        break;
      }
      case TPropKind::Float:
        // Floats have no default check here, so only a Stored rule can leave one out.
        value = FloatValue(info->GetFloat(Instance));
        break;
      case TPropKind::String:
        if (info->IsDefault(Instance)) continue;
        value = StringValue(info->GetStr(Instance));
        break;
      case TPropKind::Boolean:
        if (info->IsDefault(Instance)) continue;
        value.Type = info->GetOrd(Instance) ? TValueType::vaTrue : TValueType::vaFalse;
        break;
      case TPropKind::Enum: {
        if (info->IsDefault(Instance)) continue;
        const int64_t v = info->GetOrd(Instance);
        // With three names, 0 to 2 pass, while -1 and 3 throw before they can index the list.
        if (v < 0 || v >= static_cast<int64_t>(info->Enum->Names.size()))
          throw EWriteError(
              Format("Invalid value %lld of %s", static_cast<long long>(v), name.c_str()));
        value = IdentValue(info->Enum->Names[static_cast<size_t>(v)]);
        // IdentValue picks other types for the words True, False and nil; an enum member is always
        // typed as an identifier.
        value.Type = TValueType::vaIdent;
        break;
      }
      case TPropKind::Set:
        if (info->IsDefault(Instance)) continue;
        value = SetValue(*info->Enum, info->GetOrd(Instance));
        break;
      case TPropKind::Component: {
        if (info->IsDefault(Instance)) continue;
        TComponent* target = info->GetComponent(Instance);
        // A reference is kept by name only; vaNil appears when the target is null and that is not
        // the default.
        value.Type = target ? TValueType::vaIdent : TValueType::vaNil;
        if (target) value.Str = target->Name();
        break;
      }
      case TPropKind::Method: {
        const std::string handler = info->GetMethodName(Instance);
        if (handler.empty()) continue;
        value.Type = TValueType::vaIdent;
        value.Str = handler;
        break;
      }
    }
    Out.push_back(FormProperty{name, std::move(value), {}});
  }
  PropertyWriter filer(Out, Prefix);
  Instance.DefineProperties(filer);
}

FormObject ObjectOf(TComponent& Component) {
  FormObject o;
  o.ClassName = Component.ClassName();
  o.Name = Component.Name();
  WriteProperties(Component, "", o.Properties);
  return o;
}

void AddChildren(TComponent& Root, TComponent* Parent, FormObject& Into) {
  for (int i = 0; i < Root.ComponentCount(); ++i) {
    TComponent* c = Root.Components(i);
    TComponent* parent = c->GetParentComponent();
    // A component parented to the root and one without a parent both count as top level, which
    // nullptr stands for.
    if (parent == &Root) parent = nullptr;
    if (parent != Parent) continue;
    FormObject child = ObjectOf(*c);
    // Each level scans the root's whole list again, picking out the components whose parent is c.
    AddChildren(Root, c, child);
    Into.Children.push_back(std::move(child));
  }
}

}  // namespace

FormObject WriteRootComponent(TComponent& Root) {
  FormObject root = ObjectOf(Root);
  AddChildren(Root, nullptr, root);
  return root;
}

std::vector<uint8_t> WriteComponentRes(TComponent& Root) {
  return WriteBinaryForm(WriteRootComponent(Root));
}

FormObject WriteComponentObject(TComponent& Instance) {
  return ObjectOf(Instance);
}
