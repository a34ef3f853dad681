// Run-time class information: each streamable class declares, once, its name, its base class
// and its published properties in order, with their types, accessors and declared defaults.
// The form reader sets properties by name through it, the form writer writes the stored ones
// in order, and the class registry creates components from a class name.
//
// A class joins with VCL_CLASS(Class, Base) in its declaration and defines StaticClass() in its
// source file with ClassInfoBuilder:
//
//   const TClassInfo& TFoo::StaticClass() {
//     static const TClassInfo info = BuildClassInfo<TFoo, TComponent>("TFoo", [](auto& c) {
//       c.Integer("Left", &TFoo::GetLeft, &TFoo::SetLeft, 0);
//       c.String("Caption", &TFoo::FCaption);
//     });
//     return info;
//   }
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/StrUtils.h"

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
struct TClassInfo;

// Declares the class information members of a streamable class.
#define VCL_CLASS(Class, Base)                   \
 public:                                         \
  using inherited = Base;                        \
  static const TClassInfo& StaticClass();        \
  const TClassInfo& ClassType() const override { \
    return StaticClass();                        \
  }                                              \
                                                 \
 private:

// The names of an enumeration's values, in ordinal order ("bsNone", "bsSingle", ...). Sets of an
// enumeration use the same names, one bit per ordinal.
struct TEnumInfo {
  std::vector<std::string> Names;
  // The ordinal of Name, compared without regard to case, or -1.
  int ValueOf(std::string_view Name) const;
};

// Identifiers that an integer property also accepts in a form description, such as the colour
// "clWindowText" for 0x80000008 or the character set "DEFAULT_CHARSET" for 1. The writer writes
// the identifier when the value has one.
struct TIdentMap {
  std::vector<std::pair<std::string, int64_t>> Entries;
  std::optional<int64_t> ValueOf(std::string_view Ident) const;
  const std::string* IdentOf(int64_t Value) const;
};

enum class TPropKind {
  Integer,  // 32-bit signed
  Int64,    // 64-bit signed
  Float,    // double
  String,   // bytes
  Boolean,
  Enum,       // one value of an enumeration, stored by identifier
  Set,        // a set of an enumeration's values, as a bit mask
  Object,     // a persistent object owned by the instance: nested properties ("Font.Style") or a
              // collection (vaCollection)
  Method,     // an event: a handler of the form's class, stored by its name
  Component,  // a reference to another component of the form, stored by its name, or nil
};

// A handler bound to its object, as the form reader hands it to an event's setter: Name is the
// handler's name, Function holds a std::function of the event's exact signature.
struct TMethodValue {
  std::string Name;
  std::any Function;
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  const TEnumInfo* Enum = nullptr;            // Enum and Set
  const TIdentMap* Idents = nullptr;          // Integer, optional
  std::optional<int64_t> OrdDefault;          // Integer, Int64, Boolean, Enum, Set (bit mask)
  std::optional<std::string> StrDefault;      // String
  std::type_index MethodType = typeid(void);  // Method: the std::function type it takes

  // Accessors by kind; the instance is the object that declares the property.
  std::function<int64_t(TPersistent&)> GetOrd;  // Integer, Int64, Boolean, Enum, Set
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<std::string(TPersistent&)> GetStr;
  std::function<void(TPersistent&, const std::string&)> SetStr;
  std::function<TPersistent*(TPersistent&)> GetObject;
  std::function<std::string(TPersistent&)> GetMethodName;  // "" when the event is unset
  std::function<void(TPersistent&, const TMethodValue&)> SetMethod;
  std::function<TComponent*(TPersistent&)> GetComponent;
  std::function<void(TPersistent&, TComponent*)> SetComponent;
  bool NilIsDefault = false;  // Component: an empty reference is left out
  // Whether the writer writes the property at all (besides the default test); unset = always.
  std::function<bool(TPersistent&)> Stored;

  bool HasDefault() const { return OrdDefault.has_value() || StrDefault.has_value(); }
  // True when the current value equals the declared default, so the writer leaves it out.
  bool IsDefault(TPersistent& Instance) const;
};

// A handler that the form reader can bind an event to: found by name on the form's class.
struct TMethodEntry {
  std::string Name;
  std::type_index Type = typeid(void);  // the std::function type it binds to
  std::function<std::any(TObject&)> Bind;
};

// A component field of a form class: the form reader stores the component named Name there.
struct TFieldEntry {
  std::string Name;
  const TClassInfo* Class = nullptr;
  std::function<void(TObject&, TComponent*)> Set;
};

struct TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> Properties;  // this class's own, in declaration order
  std::vector<TFieldEntry> Fields;
  std::vector<TMethodEntry> Methods;
  // Creates a component of this class with the owner given (set for concrete components).
  std::function<TComponent*(TComponent* Owner)> CreateComponent;
  // Creates an item of this class in the collection given (set for concrete collection items).
  std::function<TCollectionItem*(TCollection& Collection)> CreateItem;

  bool InheritsFrom(const TClassInfo& Other) const;
  // The published property of this class or a base class, by name without regard to case.
  const TPropInfo* FindProperty(std::string_view PropName) const;
  // All published properties, base class first, each class in declaration order.
  std::vector<const TPropInfo*> AllProperties() const;
  const TFieldEntry* FindField(std::string_view FieldName) const;
  std::vector<const TFieldEntry*> AllFields() const;
  const TMethodEntry* FindMethod(std::string_view MethodName) const;
};

// The class registry: components that a form description may create, by class name.
void RegisterClass(const TClassInfo& Class);
// The registered class of that name (compared without regard to case), or nullptr.
const TClassInfo* FindClass(std::string_view ClassName);

namespace typeinfo_detail {

template <class C, class A>
decltype(auto) Get(C& Object, A Accessor) {
  return std::invoke(Accessor, Object);
}

template <class C, class A, class V>
void Set(C& Object, A Accessor, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<A>) {
    Object.*Accessor = std::forward<V>(Value);
  } else {
    std::invoke(Accessor, Object, std::forward<V>(Value));
  }
}

template <class F>
struct EventTraits;

}  // namespace typeinfo_detail

// Fills a TClassInfo for class C. Accessors are pointers to data members, or getters taking no
// argument and setters taking the value.
template <class C>
class ClassInfoBuilder {
 public:
  explicit ClassInfoBuilder(TClassInfo& Info) : FInfo(Info) {}

  template <class G, class S>
  requires std::is_member_pointer_v<S>
  void Integer(std::string Name, G Get, S Set, std::optional<int64_t> Default = {},
               const TIdentMap* Idents = nullptr) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Integer);
    p.OrdDefault = Default;
    p.Idents = Idents;
    p.GetOrd = [Get](TPersistent& o) { return int64_t(typeinfo_detail::Get(Self(o), Get)); };
    p.SetOrd = [Set](TPersistent& o, int64_t v) {
      typeinfo_detail::Set(Self(o), Set, static_cast<int32_t>(v));
    };
  }
  template <class F>
  requires std::is_member_object_pointer_v<F>
  void Integer(std::string Name, F Field, std::optional<int64_t> Default = {},
               const TIdentMap* Idents = nullptr) {
    Integer(std::move(Name), Field, Field, Default, Idents);
  }

  template <class G, class S>
  void Int64(std::string Name, G Get, S Set, std::optional<int64_t> Default = {}) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Int64);
    p.OrdDefault = Default;
    p.GetOrd = [Get](TPersistent& o) { return int64_t(typeinfo_detail::Get(Self(o), Get)); };
    p.SetOrd = [Set](TPersistent& o, int64_t v) { typeinfo_detail::Set(Self(o), Set, v); };
  }

  template <class G, class S>
  void Float(std::string Name, G Get, S Set) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Float);
    p.GetFloat = [Get](TPersistent& o) { return double(typeinfo_detail::Get(Self(o), Get)); };
    p.SetFloat = [Set](TPersistent& o, double v) { typeinfo_detail::Set(Self(o), Set, v); };
  }

  template <class G, class S>
  requires std::is_member_pointer_v<S>
  void String(std::string Name, G Get, S Set, std::optional<std::string> Default = {}) {
    TPropInfo& p = Add(std::move(Name), TPropKind::String);
    p.StrDefault = std::move(Default);
    p.GetStr = [Get](TPersistent& o) { return std::string(typeinfo_detail::Get(Self(o), Get)); };
    p.SetStr = [Set](TPersistent& o, const std::string& v) {
      typeinfo_detail::Set(Self(o), Set, v);
    };
  }
  template <class F>
  requires std::is_member_object_pointer_v<F>
  void String(std::string Name, F Field, std::optional<std::string> Default = {}) {
    String(std::move(Name), Field, Field, std::move(Default));
  }

  template <class G, class S>
  requires std::is_member_pointer_v<S>
  void Boolean(std::string Name, G Get, S Set, std::optional<bool> Default = {}) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Boolean);
    if (Default) p.OrdDefault = *Default ? 1 : 0;
    p.GetOrd = [Get](TPersistent& o) { return int64_t(bool(typeinfo_detail::Get(Self(o), Get))); };
    p.SetOrd = [Set](TPersistent& o, int64_t v) { typeinfo_detail::Set(Self(o), Set, v != 0); };
  }
  template <class F>
  requires std::is_member_object_pointer_v<F>
  void Boolean(std::string Name, F Field, std::optional<bool> Default = {}) {
    Boolean(std::move(Name), Field, Field, Default);
  }

  // An enumeration property: E is the enum type, Names its value names in ordinal order.
  template <class E, class G, class S>
  void Enum(std::string Name, const TEnumInfo& Names, G Get, S Set, std::optional<E> Default = {}) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Enum);
    p.Enum = &Names;
    if (Default) p.OrdDefault = static_cast<int64_t>(*Default);
    p.GetOrd = [Get](TPersistent& o) { return int64_t(typeinfo_detail::Get(Self(o), Get)); };
    p.SetOrd = [Set](TPersistent& o, int64_t v) {
      typeinfo_detail::Set(Self(o), Set, static_cast<E>(v));
    };
  }

  // A set property held as a bit mask (bit n for the enumeration's ordinal n).
  template <class G, class S>
  void Set(std::string Name, const TEnumInfo& Names, G Get, S Set,
           std::optional<uint32_t> Default = {}) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Set);
    p.Enum = &Names;
    if (Default) p.OrdDefault = *Default;
    p.GetOrd = [Get](TPersistent& o) { return int64_t(typeinfo_detail::Get(Self(o), Get)); };
    p.SetOrd = [Set](TPersistent& o, int64_t v) {
      typeinfo_detail::Set(Self(o), Set, static_cast<uint32_t>(v));
    };
  }

  // A persistent object owned by the instance (a font, a collection). Get returns it.
  template <class G>
  void Object(std::string Name, G Get) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Object);
    p.GetObject = [Get](TPersistent& o) -> TPersistent* {
      return typeinfo_detail::Get(Self(o), Get);
    };
  }

  // An event held in a TEvent<...> data member of C or of a base class of C.
  template <class Ev, class B>
  requires std::is_base_of_v<B, C>
  void Event(std::string Name, Ev B::*Field) {
    using Fn = typename Ev::Function;
    TPropInfo& p = Add(std::move(Name), TPropKind::Method);
    p.MethodType = typeid(Fn);
    p.GetMethodName = [Field](TPersistent& o) { return (Self(o).*Field).Name; };
    p.SetMethod = [Field](TPersistent& o, const TMethodValue& m) {
      Ev& event = Self(o).*Field;
      event.Name = m.Name;
      event.Fn = m.Function.has_value() ? std::any_cast<Fn>(m.Function) : Fn{};
    };
  }

  // A reference to another component of the form (T or a class derived from it).
  template <class T, class G, class S>
  void Component(std::string Name, G Get, S Set, bool NilIsDefault = true) {
    TPropInfo& p = Add(std::move(Name), TPropKind::Component);
    p.NilIsDefault = NilIsDefault;
    p.GetComponent = [Get](TPersistent& o) -> TComponent* {
      return typeinfo_detail::Get(Self(o), Get);
    };
    p.SetComponent = [Set](TPersistent& o, TComponent* c) {
      auto* typed = dynamic_cast<T*>(c);
      if (c && !typed) throw std::bad_cast();
      typeinfo_detail::Set(Self(o), Set, typed);
    };
  }

  // A component field that the form reader fills by name; FieldClass is the field's class.
  template <class T>
  void Field(std::string Name, T* C::*Member) {
    const TClassInfo& cls = T::StaticClass();
    RegisterClass(cls);
    TFieldEntry f;
    f.Name = std::move(Name);
    f.Class = &cls;
    f.Set = [Member](TObject& o, TComponent* c) { Self(o).*Member = static_cast<T*>(c); };
    FInfo.Fields.push_back(std::move(f));
  }

  // A handler of this class that a form's events may name. Args are the event's arguments.
  template <class... Args>
  void Method(std::string Name, void (C::*Handler)(Args...)) {
    using Fn = std::function<void(Args...)>;
    TMethodEntry m;
    m.Name = std::move(Name);
    m.Type = typeid(Fn);
    m.Bind = [Handler](TObject& o) -> std::any {
      C* self = &Self(o);
      return Fn([self, Handler](Args... a) { (self->*Handler)(std::forward<Args>(a)...); });
    };
    FInfo.Methods.push_back(std::move(m));
  }

  // Restricts when the last declared property is written.
  void StoredWhen(std::function<bool(C&)> Predicate) {
    FInfo.Properties.back().Stored = [Predicate](TPersistent& o) { return Predicate(Self(o)); };
  }

  TClassInfo& Info() { return FInfo; }

 private:
  static C& Self(TPersistent& o) { return static_cast<C&>(o); }
  static C& Self(TObject& o) { return static_cast<C&>(o); }

  TPropInfo& Add(std::string Name, TPropKind Kind) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = Kind;
    FInfo.Properties.push_back(std::move(p));
    return FInfo.Properties.back();
  }

  TClassInfo& FInfo;
};

// Builds the class information of C, whose base class is Base. Components constructible from an
// owner and collection items constructible from a collection get their factories.
template <class C, class Base, class Declare>
TClassInfo BuildClassInfo(std::string Name, Declare&& Declarations) {
  TClassInfo info;
  info.Name = std::move(Name);
  if constexpr (!std::is_same_v<Base, void>) info.Parent = &Base::StaticClass();
  if constexpr (!std::is_abstract_v<C>) {
    if constexpr (std::is_constructible_v<C, TComponent*> && std::is_base_of_v<TComponent, C>) {
      info.CreateComponent = [](TComponent* Owner) -> TComponent* { return new C(Owner); };
    }
    if constexpr (std::is_constructible_v<C, TCollection&> &&
                  std::is_base_of_v<TCollectionItem, C>) {
      info.CreateItem = [](TCollection& Collection) -> TCollectionItem* {
        return new C(Collection);
      };
    }
  }
  ClassInfoBuilder<C> builder(info);
  Declarations(builder);
  return info;
}
