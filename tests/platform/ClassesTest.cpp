// Components, collections and assignment.
#include <gtest/gtest.h>

#include "platform/Classes.h"
#include "platform/Exceptions.h"

namespace {

// An item whose display name is a plain field and whose Value is what assignment carries over, so
// the tests can tell items apart and see what was copied.
class TNamedItem : public TCollectionItem {
  VCL_CLASS(TNamedItem, TCollectionItem)
 public:
  explicit TNamedItem(TCollection& Collection) : TCollectionItem(Collection) {}
  std::string Name;
  int Value = 0;
  std::string GetDisplayName() override { return Name; }
  // The name is stored before the change is announced, because the recording collection reads it
  // back while handling the announcement.
  void SetDisplayName(const std::string& V) override {
    Name = V;
    Changed(false);
  }
  // Announces a change of this item without changing anything, so a test can trigger the notice by
  // itself.
  void Touch() { Changed(false); }

 protected:
  // Copies Value but not Name. A destination of another class is left to the base class, and the
  // test of incompatible objects expects an EConvertError for such a pair.
  void AssignTo(TPersistent* Dest) override {
    if (auto* d = dynamic_cast<TNamedItem*>(Dest)) {
      d->Value = Value;
      return;
    }
    TCollectionItem::AssignTo(Dest);
  }
};

// Built on the first call and kept, so every caller gets the same object. The empty function means
// that the class publishes no properties of its own.
const TClassInfo& TNamedItem::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TNamedItem, TCollectionItem>("TNamedItem", [](auto&) {});
  return info;
}

// Records what the collection announces.
class TRecordingCollection : public TCollection {
 public:
  // The collection creates its items from this class information, which is why the tests may cast
  // what Add returns to TNamedItem.
  TRecordingCollection() : TCollection(TNamedItem::StaticClass()) {}
  std::vector<std::string> Log;

 protected:
  // A null Item means that the collection as a whole changed, not a single item.
  void Update(TCollectionItem* Item) override {
    Log.push_back(Item ? "update " + Item->GetDisplayName() : "update all");
  }
  void SetItemName(TCollectionItem* Item) override {
    // The new item is already counted here, so the first one is called Item1. Setting the name
    // announces a change, which puts "update Item1" in the log ahead of "named Item1".
    Item->SetDisplayName("Item" + std::to_string(Count()));
    Log.push_back("named " + Item->GetDisplayName());
  }
};

TEST(CollectionTest, AppendingNamesTheItemThenAnnouncesTheChange) {
  TRecordingCollection c;
  TCollectionItem* a = c.Add();
  TCollectionItem* b = c.Add();
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(a->Collection(), &c);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(b->GetOwner(), &c);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"update Item1", "named Item1", "update all",
                                             "update Item2", "named Item2", "update all"}));
}

// Brackets nest: the inner EndUpdate still leaves one open, so up to then only the naming of the
// new item is logged. Once the outer one is closed, a touched item is announced singly again.
TEST(CollectionTest, ChangesInsideAnUpdateBracketAreAnnouncedOnceAtTheEnd) {
  TRecordingCollection c;
  auto* item = static_cast<TNamedItem*>(c.Add());
  c.Log.clear();
  c.BeginUpdate();
  c.BeginUpdate();
  item->Touch();
  c.Add();
  c.EndUpdate();
  EXPECT_TRUE(c.Log.size() == 1 && c.Log[0] == "named Item2") << c.Log.size();
  c.EndUpdate();
  EXPECT_EQ(c.Log.back(), "update all");
  c.Log.clear();
  item->Touch();
  EXPECT_EQ(c.Log, std::vector<std::string>{"update Item1"});
}

TEST(CollectionTest, IndexOutsideTheItemsIsAListError) {
  TRecordingCollection c;
  c.Add();
  // With one item only index 0 is valid: -1 lies before it and 1 just past the end.
  for (int index : {-1, 1, 1000}) {
    try {
      c.Items(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(CollectionTest, DeletingAnItemRemovesItAndClearDestroysTheRest) {
  TRecordingCollection c;
  for (int i = 0; i < 3; ++i) c.Add();
  // Deleting the object directly must also take it out of the collection; the third item then
  // moves up to index 1.
  delete c.Items(1);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Items(1)->GetDisplayName(), "Item3");
  c.Delete(0);
  EXPECT_EQ(c.Count(), 1);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(CollectionTest, AssigningACollectionCopiesEachItemInOrder) {
  TRecordingCollection source, target;
  for (int v : {5, 6}) static_cast<TNamedItem*>(source.Add())->Value = v;
  // The target starts with more items than the source, so the test also shows that the surplus is
  // removed.
  target.Add();
  target.Add();
  target.Add();
  target.Log.clear();
  target.Assign(&source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(static_cast<TNamedItem*>(target.Items(0))->Value, 5);
  EXPECT_EQ(static_cast<TNamedItem*>(target.Items(1))->Value, 6);
  // The copy is announced once, at the end.
  EXPECT_EQ(target.Log.back(), "update all");
  EXPECT_EQ(std::count(target.Log.begin(), target.Log.end(), "update all"), 1);
  EXPECT_EQ(source.Count(), 2);
}

TEST(PersistentTest, AssigningIncompatibleObjectsNamesBothClasses) {
  TRecordingCollection c;
  TCollectionItem* item = c.Add();
  try {
    c.Assign(item);
    FAIL();
  } catch (const EConvertError& e) {
    // The message says TCollection because TRecordingCollection declares no class information of
    // its own.
    EXPECT_EQ(e.Message(), "Cannot assign a TNamedItem to a TCollection");
  }
  try {
    item->Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TNamedItem");
  }
}

class TCountedComponent : public TComponent {
  VCL_CLASS(TCountedComponent, TComponent)
 public:
  TCountedComponent(TComponent* Owner, std::vector<std::string>* Log)
      : TComponent(Owner), FLog(Log) {}
  // Logs the name while it can still be read, which makes the order of destruction visible. The
  // log has to outlive the component, so the tests declare it first.
  ~TCountedComponent() override { FLog->push_back(Name()); }

 private:
  std::vector<std::string>* FLog;
};

const TClassInfo& TCountedComponent::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TCountedComponent, TComponent>("TCountedComponent", [](auto&) {});
  return info;
}

TEST(ComponentTest, OwnerDestroysItsComponentsLastFirst) {
  std::vector<std::string> log;
  {
    TCountedComponent owner(nullptr, &log);
    owner.SetName("owner");
    for (const char* name : {"a", "b", "c"}) (new TCountedComponent(&owner, &log))->SetName(name);
    delete owner.FindComponent("B");  // leaves its owner
    EXPECT_EQ(owner.ComponentCount(), 2);
  }
  // "b" was deleted by hand, found although the search used a capital. The owner's own destructor
  // body runs before that of its base class, so "owner" comes before the components it still
  // owned, "c" and then "a".
  EXPECT_EQ(log, (std::vector<std::string>{"b", "owner", "c", "a"}));
}

TEST(ComponentTest, NamesAreUniqueAmongAnOwnersComponents) {
  std::vector<std::string> log;
  TCountedComponent owner(nullptr, &log);
  auto* a = new TCountedComponent(&owner, &log);
  auto* b = new TCountedComponent(&owner, &log);
  a->SetName("Button");
  // Names are compared without regard to case, and a refused name leaves the old one in place,
  // here the empty one.
  EXPECT_THROW(b->SetName("BUTTON"), EComponentError);
  EXPECT_EQ(b->Name(), "");
  a->SetName("button");  // a component may change the case of its own name
  EXPECT_EQ(owner.FindComponent("BUTTON"), a);
}

}  // namespace
