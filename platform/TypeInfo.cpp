/*
 * Answers lookups on class information: names to ordinals or values, and class members by name.
 * The member lookups climb the Parent chain from the class itself, so a derived class's entry
 * hides a base entry of the same name. Results are pointers into the TClassInfo vectors or to
 * registered objects, so these must stay alive and unmoved while such pointers are held.
 */
#include "platform/TypeInfo.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/Classes.h"

int TEnumInfo::ValueOf(std::string_view Name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameIdent(Names[i], Name)) return static_cast<int>(i);
  return -1;
}

std::optional<int64_t> TIdentMap::ValueOf(std::string_view Ident) const {
  for (const auto& [name, value] : Entries)
    if (SameIdent(name, Ident)) return value;
  return std::nullopt;
}

// When several identifiers share a value, the first in Entries wins.
const std::string* TIdentMap::IdentOf(int64_t Value) const {
  for (const auto& [name, value] : Entries)
    if (value == Value) return &name;
  return nullptr;
}

bool TPropInfo::IsDefault(TPersistent& Instance) const {
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
      // Without a declared default the value never counts as default; the test also guards the
      // dereference.
      return OrdDefault && GetOrd(Instance) == *OrdDefault;
    case TPropKind::String:
      return StrDefault && GetStr(Instance) == *StrDefault;
    case TPropKind::Method:
      return GetMethodName(Instance).empty();
    case TPropKind::Component:
      return NilIsDefault && GetComponent(Instance) == nullptr;
    case TPropKind::Float:
    case TPropKind::Object:
      return false;
  }
  return false;
}

// Compares addresses, not names, so a copy of a TClassInfo would not match. A class inherits from
// itself.
bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &Other) return true;
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view PropName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (SameIdent(p.Name, PropName)) return &p;
  return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> result;
  // The chain runs from derived to base, so walking C, B, A backwards lists A's properties first.
  // A redeclared property appears twice.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->Properties) result.push_back(&p);
  return result;
}

const TFieldEntry* TClassInfo::FindField(std::string_view FieldName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TFieldEntry& f : c->Fields)
      if (SameIdent(f.Name, FieldName)) return &f;
  return nullptr;
}

std::vector<const TFieldEntry*> TClassInfo::AllFields() const {
  std::vector<const TFieldEntry*> result;
  // Derived class first, unlike AllProperties.
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TFieldEntry& f : c->Fields) result.push_back(&f);
  return result;
}

const TMethodEntry* TClassInfo::FindMethod(std::string_view MethodName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TMethodEntry& m : c->Methods)
      if (SameIdent(m.Name, MethodName)) return &m;
  return nullptr;
}

namespace {

// The map treats names as equal when neither sorts before the other, so "TFoo" and "TFOO" share
// one entry.
struct IdentLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return UpperAscii(x) < UpperAscii(y);
    });
  }
};

std::map<std::string, const TClassInfo*, IdentLess>& Registry() {
  // Built on the first call, so classes can register during static initialization.
  static std::map<std::string, const TClassInfo*, IdentLess> registry;
  return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& Class) {
  // Stores only the address; registering the same name again replaces the earlier class.
  Registry()[Class.Name] = &Class;
}

const TClassInfo* FindClass(std::string_view ClassName) {
  auto& registry = Registry();
  auto it = registry.find(std::string(ClassName));
  return it == registry.end() ? nullptr : it->second;
}
