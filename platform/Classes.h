// Objects, persistent objects, components and collections.
//
// Ownership: a component owns the components created with it as their owner and destroys them,
// last created first, when it is destroyed; a collection owns its items. Deleting an owned
// component or an item directly is allowed: it leaves its owner or collection first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/TypeInfo.h"

class TFiler;

// An event: a handler bound to its object, or unset. Name is the handler's name as the form
// description gives it, so that the form writer can write it back.
template <class... Args>
struct TEvent {
  using Function = std::function<void(Args...)>;
  std::string Name;
  Function Fn;

  explicit operator bool() const { return static_cast<bool>(Fn); }
  void operator()(Args... A) const {
    if (Fn) Fn(std::forward<Args>(A)...);
  }
};

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual const TClassInfo& ClassType() const = 0;
  const std::string& ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const TClassInfo& Class) const { return ClassType().InheritsFrom(Class); }
};

using TNotifyEvent = TEvent<TObject*>;

// An object that can be copied into another (Assign) and streamed through its published
// properties and DefineProperties.
class TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClass();
  const TClassInfo& ClassType() const override { return StaticClass(); }

  // Copies Source into this object: Source's AssignTo decides, and without a way to copy the
  // assignment is refused with "Cannot assign a <Source's class> to a <this class>".
  virtual void Assign(TPersistent* Source);
  // The object that owns this one in the streaming sense (a collection's component, an item's
  // collection), or nullptr.
  virtual TPersistent* GetOwner() { return nullptr; }
  // Lets the form reader and writer handle properties that are not published: the class
  // declares them to the filer, which reads or writes the one it is looking for.
  virtual void DefineProperties(TFiler& Filer);

 protected:
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
};

enum TComponentStateFlag : uint32_t {
  csLoading = 1,  // the form reader is reading the component's properties
  csReading = 2,
  csWriting = 4,
  csDestroying = 8,
};

class TComponent : public TPersistent {
  VCL_CLASS(TComponent, TPersistent)

 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return FName; }
  // Renames the component. A name that another component of the same owner carries is refused
  // with "A component named %s already exists".
  virtual void SetName(const std::string& NewName);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // The owned component of that name (without regard to case), or nullptr.
  TComponent* FindComponent(std::string_view ComponentName) const;

  uint32_t ComponentState() const { return FComponentState; }
  bool IsLoading() const { return (FComponentState & csLoading) != 0; }
  void SetState(uint32_t Flags) { FComponentState |= Flags; }
  void ClearState(uint32_t Flags) { FComponentState &= ~Flags; }

  // Called by the form reader once the whole form description has been read and csLoading is
  // cleared.
  virtual void Loaded() {}
  // Called by the form reader on the component it reads a form description into (the root)
  // once the root's own properties are read, before the components inside it.
  virtual void OwnPropertiesRead() {}
  // Called by the form reader for a component nested inside another in the form description.
  virtual void SetParentComponent(TComponent* Parent) { (void)Parent; }
  // The component inside which the form writer writes this one, or nullptr for the root.
  virtual TComponent* GetParentComponent() const { return nullptr; }

 private:
  void InsertComponent(TComponent* Component);
  void RemoveComponent(TComponent* Component);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  int32_t FTag = 0;
  uint32_t FComponentState = 0;
};

class TCollection;

class TCollectionItem : public TPersistent {
  VCL_CLASS(TCollectionItem, TPersistent)

 public:
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // The position in the collection, or -1 outside one.
  int Index() const;
  int ID() const { return FID; }
  // Called by the collection once the item has joined it.
  virtual void AfterConstruction() {}
  virtual std::string GetDisplayName();
  virtual void SetDisplayName(const std::string& Value);
  TPersistent* GetOwner() override;

 protected:
  explicit TCollectionItem(TCollection& Collection) { (void)Collection; }
  // Tells the collection that this item (AllItems false) or the collection changed, unless the
  // collection is inside a BeginUpdate/EndUpdate bracket.
  void Changed(bool AllItems);
  // Leaves the collection (and joins nothing). Items that must act after leaving their
  // collection during destruction call it first.
  void LeaveCollection();

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  VCL_CLASS(TCollection, TPersistent)

 public:
  explicit TCollection(const TClassInfo& ItemClass);
  ~TCollection() override;

  const TClassInfo& ItemClass() const { return *FItemClass; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at Index; outside 0 to Count - 1 it throws EListError("List index out of bounds
  // (%d)").
  TCollectionItem* Items(int Index) const;
  // Creates an item of the item class at the end of the collection.
  TCollectionItem* Add();
  // Destroys every item, the last first.
  void Clear();
  void Delete(int Index);

  // Changes inside a bracket are announced once, when the outermost EndUpdate is reached.
  // Always call a matching EndUpdate for each BeginUpdate.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // A collection copies another collection: it is cleared, then gets one new item per source
  // item, each assigned from its source.
  void Assign(TPersistent* Source) override;

 protected:
  // The change hook: Item is the item that changed, or nullptr for the whole collection.
  virtual void Update(TCollectionItem* Item) { (void)Item; }
  // Gives a newly inserted item its name; the default does nothing.
  virtual void SetItemName(TCollectionItem* Item) { (void)Item; }
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  const TClassInfo* FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};
