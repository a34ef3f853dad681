#include "platform/FormReader.h"

#include <limits>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Filer.h"

namespace {

bool IsIntegerType(TValueType t) {
  return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32 ||
         t == TValueType::vaInt64;
}

bool IsStringType(TValueType t) {
  return t == TValueType::vaString || t == TValueType::vaLString || t == TValueType::vaUTF8String ||
         t == TValueType::vaWString;
}

// Reads properties of one object at a time; it is the filer that DefineProperties talks to.
class ComponentReader final : public TFiler {
 public:
  // With MayTakeBytes the reader hands binary values to their readers without copying them,
  // leaving the tree's byte vectors empty: for trees that are read once and dropped.
  ComponentReader(TComponent* Root, bool MayTakeBytes) : FRoot(Root), FMayTakeBytes(MayTakeBytes) {}

  void ReadRoot(TComponent& Root, const FormObject& Form) {
    if (!SameIdent(Form.ClassName, Root.ClassName()))
      ThrowFormError(Format("The form description is of class %s, not %s", Form.ClassName.c_str(),
                            Root.ClassName().c_str()),
                     Form.Where, Form.Name);
    Begin(Root);
    Guard(Form.Name, Form.Where, [&] { Root.SetName(Form.Name); });
    ReadProperties(Root, Form.Properties, Form.Name);
    Root.OwnPropertiesRead();
    for (const FormObject& child : Form.Children) ReadChild(child, Root);
    for (const TFieldEntry* field : Root.ClassType().AllFields()) {
      if (!Root.FindComponent(field->Name))
        ThrowFormError(Format("The form description has no component for the field %s.%s",
                              Root.ClassName().c_str(), field->Name.c_str()),
                       Form.Where, Form.Name);
    }
    Finish();
  }

  // Object's name is used only in error paths and is not given to Instance. With no root in the
  // reader, nil is the only value that a component or event property can take here.
  void ReadAlone(TComponent& Instance, const FormObject& Object) {
    Begin(Instance);
    ReadProperties(Instance, Object.Properties, Object.Name);
    Finish();
  }

  void DefineProperty(const std::string& Name,
                      const std::function<void(const FormValue&)>& ReadData,
                      const std::function<FormValue()>&, bool) override {
    // DefineProperties may offer several names in one call; all but the pending one fall through,
    // and once one has matched, later offers of the same name are ignored.
    if (FHandled || !FPending || !SameIdent(Name, FPendingName)) return;
    FHandled = true;
    ReadData(FPending->Value);
  }

  void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                            const std::function<void(TStream&)>&, bool) override {
    if (FHandled || !FPending || !SameIdent(Name, FPendingName)) return;
    FHandled = true;
    // The name did match, so a value that is not binary is reported as an invalid value, not as an
    // unknown property.
    if (FPending->Value.Type != TValueType::vaBinary) throw EReadError(SInvalidPropertyValue);
    TMemoryStream bytes;
    if (FMayTakeBytes)
      bytes.Adopt(std::move(const_cast<FormValue&>(FPending->Value).Bytes));
    else
      bytes.WriteBuffer(FPending->Value.Bytes.data(),
                        static_cast<int64_t>(FPending->Value.Bytes.size()));
    // Puts the stream back at its start, so ReadData sees the data from the first byte however it
    // was filled.
    bytes.SetPosition(0);
    ReadData(bytes);
  }

 private:
  // Must run before any property of the component is set, so that its setters can see the loading
  // state. The order of these calls is also the order in which Loaded runs, parents before their
  // children.
  void Begin(TComponent& Component) {
    Component.SetState(csLoading | csReading);
    FLoaded.push_back(&Component);
  }

  // The three passes stay separate: references are bound while everything is still loading, and
  // every state is cleared before the first Loaded, which may therefore use other components. If a
  // binding fails, no Loaded runs.
  void Finish() {
    for (const Fixup& f : FFixups) {
      // The root may be named as a target too, and it is compared first because it is not one of
      // the components it owns. Without a root nothing can be found, so a queued name ends in an
      // error.
      TComponent* target =
          FRoot ? (SameIdent(FRoot->Name(), f.Name) ? FRoot : FRoot->FindComponent(f.Name))
                : nullptr;
      if (!target) ThrowFormError(Format("No component named %s", f.Name.c_str()), f.Where, f.Path);
      Guard(f.Path, f.Where, [&] {
        try {
          // A target of the wrong class shows up as bad_cast, which Guard does not handle, so it
          // is turned into the ordinary invalid-value error first.
          f.Info->SetComponent(*f.Instance, target);
        } catch (const std::bad_cast&) {
          Invalid();
        }
      });
    }
    FFixups.clear();
    for (TComponent* c : FLoaded) c->ClearState(csLoading | csReading);
    for (TComponent* c : FLoaded) c->Loaded();
  }

  // Runs Action, turning any failure into an error that says what was read and where.
  template <class F>
  void Guard(const std::string& What, const FormLocation& Where, F&& Action) {
    try {
      Action();
    } catch (const EReadError& e) {
      // Guards nest when a collection property holds items with properties of their own. The
      // innermost one knows the exact place, so its message passes through the outer ones
      // unchanged.
      if (e.Message().rfind("Error reading ", 0) == 0) throw;  // already located
      ThrowFormError(e.Message(), Where, What);
    } catch (const Exception& e) {
      ThrowFormError(e.Message(), Where, What);
    } catch (const std::bad_alloc&) {
      ThrowFormError("Out of memory", Where, What);
    }
  }

  // Class and field are checked before anything is created. The field is looked up in the root's
  // class at every depth, so a component nested inside another still needs a field in the root.
  void ReadChild(const FormObject& Object, TComponent& Parent) {
    const std::string what = Object.Name.empty() ? Object.ClassName : Object.Name;
    const TClassInfo* cls = FindClass(Object.ClassName);
    if (!cls || !cls->CreateComponent)
      throw EClassNotFound(Format("Error reading %s at %s: Class %s not found", what.c_str(),
                                  Object.Where.Describe().c_str(), Object.ClassName.c_str()));
    const TFieldEntry* field = FRoot->ClassType().FindField(Object.Name);
    if (!field)
      ThrowFormError(
          Format("Class %s has no field named %s", FRoot->ClassName().c_str(), Object.Name.c_str()),
          Object.Where, what);
    // The field is declared with a class of its own, so only that class or a descendant may be
    // stored in it.
    if (!cls->InheritsFrom(*field->Class))
      ThrowFormError(Format("The field %s.%s holds a %s, not a %s", FRoot->ClassName().c_str(),
                            field->Name.c_str(), field->Class->Name.c_str(), cls->Name.c_str()),
                     Object.Where, what);
    // FRoot is passed as the owner even for a deeply nested object; Parent only becomes its parent
    // component below.
    TComponent* component = cls->CreateComponent(FRoot);
    Begin(*component);
    Guard(what, Object.Where, [&] {
      component->SetName(Object.Name);
      field->Set(*FRoot, component);
      component->SetParentComponent(&Parent);
    });
    ReadProperties(*component, Object.Properties, what);
    for (const FormObject& child : Object.Children) ReadChild(child, *component);
  }

  void ReadProperties(TPersistent& Instance, const std::vector<FormProperty>& Properties,
                      const std::string& Path) {
    for (const FormProperty& p : Properties) {
      // Builds the path shown in errors, for example "List1.Items[0].Caption" for the first item
      // of a collection.
      const std::string what = Path.empty() ? p.Name : Path + "." + p.Name;
      Guard(what, p.Where, [&] { ReadProperty(Instance, p, what); });
    }
  }

  void ReadProperty(TPersistent& Instance, const FormProperty& Property, const std::string& Path) {
    // "Font.Style": walk the nested objects to the one that holds the last name.
    TPersistent* target = &Instance;
    std::string_view rest = Property.Name;
    // Each pass consumes one name up to a dot: "A.B.C" steps into A, then into B, and leaves "C"
    // as the property to set. A step that is not an object property, or whose object is null,
    // counts as an unknown property.
    for (size_t dot; (dot = rest.find('.')) != std::string_view::npos;
         rest.remove_prefix(dot + 1)) {
      const std::string_view part = rest.substr(0, dot);
      const TPropInfo* info = target->ClassType().FindProperty(part);
      TPersistent* next =
          info && info->Kind == TPropKind::Object ? info->GetObject(*target) : nullptr;
      if (!next) throw EReadError(Format(SUnknownProperty, std::string(part).c_str()));
      target = next;
    }
    const std::string name(rest);
    // A published property takes precedence; DefineProperties is asked only when there is none of
    // that name.
    if (const TPropInfo* info = target->ClassType().FindProperty(name)) {
      SetValue(*target, *info, Property.Value, Path);
      return;
    }
    // These three fields are the whole exchange with DefineProperty and DefineBinaryProperty: the
    // object offers its names, the matching call takes the value and sets FHandled. If it is still
    // false afterwards, nobody knew the name.
    FPending = &Property;
    FPendingName = name;
    FHandled = false;
    try {
      target->DefineProperties(*this);
    } catch (...) {
      // Property belongs to the caller's tree, so the pointer is dropped on failure as well as on
      // success.
      FPending = nullptr;
      throw;
    }
    FPending = nullptr;
    if (!FHandled) throw EReadError(Format(SUnknownProperty, name.c_str()));
  }

  [[noreturn]] static void Invalid() { throw EReadError(SInvalidPropertyValue); }

  void SetValue(TPersistent& Instance, const TPropInfo& Info, const FormValue& Value,
                const std::string& Path) {
    const TValueType t = Value.Type;
    switch (Info.Kind) {
      case TPropKind::Integer: {
        int64_t v;
        if (IsIntegerType(t)) {
          v = Value.Int;
        } else if (t == TValueType::vaIdent && Info.Idents && Info.Idents->ValueOf(Value.Str)) {
          v = *Info.Idents->ValueOf(Value.Str);
        } else {
          Invalid();
        }
        // Identifiers such as colours may stand for unsigned 32-bit values.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
          Invalid();
        // Values above the signed range wrap to the same 32 bits: 4294967295 is stored as -1,
        // while -1 stays -1.
        Info.SetOrd(Instance, static_cast<int32_t>(static_cast<uint32_t>(v)));
        return;
      }
      case TPropKind::Int64:
        if (!IsIntegerType(t)) Invalid();
        Info.SetOrd(Instance, Value.Int);
        return;
      case TPropKind::Float:
        // Currency counts ten-thousandths, so 12345 becomes 1.2345. Integers are accepted because
        // a literal without a '.', such as 2, is parsed as an integer.
        if (t == TValueType::vaExtended)
          Info.SetFloat(Instance, ExtendedToDouble(Value.Extended));
        else if (t == TValueType::vaSingle || t == TValueType::vaDouble || t == TValueType::vaDate)
          Info.SetFloat(Instance, Value.Float);
        else if (t == TValueType::vaCurrency)
          Info.SetFloat(Instance, static_cast<double>(Value.Int) / 10000.0);
        else if (IsIntegerType(t))
          Info.SetFloat(Instance, static_cast<double>(Value.Int));
        else
          Invalid();
        return;
      case TPropKind::String:
        if (!IsStringType(t)) Invalid();
        Info.SetStr(Instance, Value.Str);
        return;
      case TPropKind::Boolean:
        // True and False have value types of their own, so the integers 0 and 1 are refused.
        if (t != TValueType::vaTrue && t != TValueType::vaFalse) Invalid();
        Info.SetOrd(Instance, t == TValueType::vaTrue ? 1 : 0);
        return;
      case TPropKind::Enum: {
        if (t != TValueType::vaIdent) Invalid();
        const int v = Info.Enum->ValueOf(Value.Str);
        if (v < 0) Invalid();
        Info.SetOrd(Instance, v);
        return;
      }
      case TPropKind::Set: {
        if (t != TValueType::vaSet) Invalid();
        // Each member sets the bit of its ordinal: ordinals 0 and 2 give 1 + 4 = 5. An empty set
        // gives 0, a repeated member changes nothing, and ordinals from 32 up are refused.
        int64_t mask = 0;
        for (const std::string& member : Value.Set) {
          const int v = Info.Enum->ValueOf(member);
          if (v < 0 || v >= 32) Invalid();
          mask |= int64_t{1} << v;
        }
        Info.SetOrd(Instance, mask);
        return;
      }
      case TPropKind::Object: {
        // Only a collection can be given as a whole value. Other object properties are reached
        // through dotted names, and a null object fails the cast and is refused.
        auto* collection = dynamic_cast<TCollection*>(Info.GetObject(Instance));
        if (!collection || t != TValueType::vaCollection) Invalid();
        ReadCollection(*collection, Value, Path);
        return;
      }
      case TPropKind::Component:
        if (t == TValueType::vaNil) {
          Info.SetComponent(Instance, nullptr);
        } else if (t == TValueType::vaIdent) {
          // The component may come later in the description: bind it once all are read.
          FFixups.push_back(Fixup{&Instance, &Info, Value.Str, Path, Value.Where});
        } else {
          Invalid();
        }
        return;
      case TPropKind::Method: {
        if (t == TValueType::vaNil) {
          Info.SetMethod(Instance, TMethodValue{});
          return;
        }
        if (t != TValueType::vaIdent) Invalid();
        // Handlers belong to the root's class, not to a component read later, so events are bound
        // at once without a fixup.
        const TMethodEntry* method = FRoot ? FRoot->ClassType().FindMethod(Value.Str) : nullptr;
        if (!method)
          throw EReadError(Format("Class %s has no handler named %s",
                                  FRoot ? FRoot->ClassName().c_str() : "(none)",
                                  Value.Str.c_str()));
        // The types must be equal, so a handler with another signature is refused before it is
        // bound.
        if (method->Type != Info.MethodType)
          throw EReadError(Format("The handler %s does not fit the event %s", method->Name.c_str(),
                                  Info.Name.c_str()));
        Info.SetMethod(Instance, TMethodValue{method->Name, method->Bind(*FRoot)});
        return;
      }
    }
  }

  // The description replaces the existing items, so an empty list leaves the collection empty.
  // Both ways out call EndUpdate to balance BeginUpdate.
  void ReadCollection(TCollection& Collection, const FormValue& Value, const std::string& Path) {
    Collection.BeginUpdate();
    try {
      Collection.Clear();
      int index = 0;
      for (const FormCollectionItem& item : Value.Items) {
        TCollectionItem* created = Collection.Add();
        ReadProperties(*created, item.Properties, Path + "[" + std::to_string(index++) + "]");
      }
    } catch (...) {
      Collection.EndUpdate();
      throw;
    }
    Collection.EndUpdate();
  }

  // A component reference waiting for Finish. Instance and Info are not owned and must stay valid
  // until then; the path and location are kept so that a late failure still points at the
  // property.
  struct Fixup {
    TPersistent* Instance;
    const TPropInfo* Info;
    std::string Name;
    std::string Path;
    FormLocation Where;
  };

  // Null when a single component is read alone.
  TComponent* FRoot;
  bool FMayTakeBytes;
  std::vector<TComponent*> FLoaded;
  std::vector<Fixup> FFixups;
  // Set only while DefineProperties runs.
  const FormProperty* FPending = nullptr;
  std::string FPendingName;
  bool FHandled = false;
};

}  // namespace

void ReadComponentRes(TComponent& Root, const uint8_t* Data, size_t Size) {
  // The tree is ours alone (not const), so its binary values may be handed over uncopied.
  FormObject form = ReadBinaryForm(Data, Size);
  ComponentReader(&Root, true).ReadRoot(Root, form);
}

void ReadRootComponent(TComponent& Root, const FormObject& Form) {
  // The caller keeps this tree, so binary values are copied out of it and it can be read again.
  ComponentReader(&Root, false).ReadRoot(Root, Form);
}

void ReadComponentProperties(TComponent& Instance, const FormObject& Object) {
  ComponentReader(nullptr, false).ReadAlone(Instance, Object);
}
