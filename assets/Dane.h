// The asset store: a component holding named binary items inside the form description of the
// window that owns it, each stored raw or as a zlib stream, and handed out as a plain stream.
//
// TDane publishes its items as the collection StoredItems, so the form reader builds them when
// the window is read and the form writer writes them back; each item's bytes travel in the
// binary property "StoredItem". At run time the rest of the program only reads the store: it
// finds an item with ItemByName and takes its content with GetStream, which decodes a
// compressed item in place the first time and leaves it decoded.
//
// This unit does no GUI work; it needs QtCore only to compare names without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Classes.h"
#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

class TDane;
class TDaneItem;

// An event that also carries a stream: the source of a load or the target of a save.
using TDaneEvent = TEvent<TObject*, TStream*>;

// The message of a rename to a name that another item of the store already carries.
inline constexpr const char* SDuplicateDaneName = "Taka nazwa danych już istnieje";

// True when two item names are equal without regard to case, for every letter that has a case
// (Polish ones included), as the user's locale compares them.
bool SameDaneName(std::string_view A, std::string_view B);

// Writes the content that compressed stored bytes hold (the zlib stream that TDaneItem describes,
// read from Stored's position) to Target at its position. Damaged bytes throw as GetStream does.
// Reserve, when given, is made room in for the whole content once its size is known.
void DecodeStoredContent(TMemoryStream& Stored, TStream& Target, TMemoryStream* Reserve);

// The stored size as a percentage of the full size, with two decimals and the process's decimal
// separator ("19.09%"), or "100%" when the full size is 0.
std::string DaneRatioText(int32_t StoredSize, int32_t FullSize);

// The items of one store, in insertion order. Each new item gets a default name that no other
// item carries ("DaneItem1", "DaneItem2", ...).
class TDaneItems : public TCollection {
  VCL_CLASS(TDaneItems, TCollection)

 public:
  TDaneItems(TDane* AOwner, const TClassInfo& ItemClass);

  // The store that owns this collection.
  TDane* Owner() const { return FOwner; }
  TPersistent* GetOwner() override;
  // The item at Index; outside 0 to Count - 1 it throws EListError.
  TDaneItem* Items(int Index) const;

  // The columns of a collection editor: one, the item's name.
  int GetAttrCount() const { return 1; }
  std::string GetAttr(int Index) const;
  std::string GetItemAttr(int Index, int ItemIndex) const;

 protected:
  void SetItemName(TCollectionItem* Item) override;
  void Update(TCollectionItem* Item) override;

 private:
  TDane* FOwner;
};

// One named item of a store. Its bytes (FData) are in the stored form that Compression names:
// the content itself at clNone, otherwise one zlib stream of a 4-byte little-endian content size
// followed by the content.
//
// Items are created only by their collection (TCollection::Add, or the form reader).
class TDaneItem : public TCollectionItem {
  VCL_CLASS(TDaneItem, TCollectionItem)

 public:
  explicit TDaneItem(TCollection& Collection);
  // Frees the bytes, leaves the collection, then fires OnDestroy.
  ~TDaneItem() override;

  void AfterConstruction() override;

  // The level of the stored bytes. Setting it while the store is being read from a form
  // description only records it (the bytes that follow are already in that form); at any other
  // time a new level re-encodes the bytes at once. A failure to decode them changes nothing; a
  // failure to encode them at the new level leaves the content stored raw, at clNone.
  TCompressionLevel Compression() const { return FCompression; }
  void SetCompression(TCompressionLevel Value);

  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  const std::string& Name() const { return FName; }
  std::string GetDisplayName() override { return FName; }
  // Renames the item. A name equal to the current one (without regard to case) changes nothing;
  // a name that another item of the collection carries throws Exception(SDuplicateDaneName).
  void SetDisplayName(const std::string& Value) override;
  void SetName(const std::string& Value) { SetDisplayName(Value); }

  // The name of the file the content came from, and the content's size in bytes before
  // compression. Both are set only while the store is being read; other assignments are ignored.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value);
  int32_t FileSize() const { return FFileSize; }
  void SetFileSize(int32_t Value);

  // The size of the stored bytes, and its ratio to FileSize. Both setters do nothing: the figures
  // travel with the form description for a reader's information only.
  int32_t Size() const;
  void SetSize(int32_t) {}
  std::string Ratio() const { return DaneRatioText(Size(), FFileSize); }
  void SetRatio(const std::string&) {}

  // Replaces the stored bytes with the content of Source, encoded at the item's level. An absent
  // or empty Source leaves the item empty and fires nothing. At a compressing level FileSize
  // becomes the content's size. Content over 2 GiB - 1 bytes, and the item's own stream as the
  // Source, are refused (EStreamError) before anything changes.
  void LoadContent(TStream* Source);
  // Writes the content, decoded, to Target at its position. An absent Target does nothing.
  void SaveContent(TStream* Target);
  // Switches the item to clNone (decoding it in place the first time) and returns its bytes at
  // position 0. The stream belongs to the item: read it, but neither free it nor keep it.
  TMemoryStream* GetStream();

  // Declares the binary property "StoredItem": 4 bytes of N, then the N stored bytes.
  void DefineProperties(TFiler& Filer) override;
  // The "StoredItem" reader and writer, as the form streaming calls them.
  void ReadStoredItem(TStream& Value);
  void WriteStoredItem(TStream& Output);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  // Fire in LoadContent: before, with the source at its start; after, once the bytes are stored.
  TDaneEvent OnBeforeLoad;
  TNotifyEvent OnAfterLoad;
  // Fire in SaveContent: before anything is written to the target, and at the end.
  TDaneEvent OnBeforeSave;
  TNotifyEvent OnAfterSave;

 protected:
  // Copies Tag, the stored bytes and what describes them (Compression, FileName, FileSize) into
  // another item; the destination keeps its own name and handlers.
  void AssignTo(TPersistent* Dest) override;

 private:
  // True while the store that owns this item's collection is being read.
  bool StoreIsLoading() const;
  // Re-encodes the bytes at Value: decodes them into a temporary stream, then loads that.
  void ChangeLevel(TCompressionLevel Value);
  // SaveContent and LoadContent. Temporary is the stream of a level change, which the content
  // passes through: Save makes room in it once the content's size is known, and Load takes its
  // bytes rather than copying them and, should storing them at the new level fail, keeps them
  // raw instead of leaving the item without its content. Decoding the background picture into a
  // stream that doubles as it grows, then copying that into the item, would cost several times
  // the inflating itself, nearly all of it in touching fresh memory.
  void Save(TStream* Target, TMemoryStream* Temporary);
  void Load(TStream* Source, TMemoryStream* Temporary);

  friend class TDane;

  int32_t FTag = 0;
  std::string FName;
  std::string FFileName;
  int32_t FFileSize = 0;
  TMemoryStream FData;
  TCompressionLevel FCompression = clDefault;
};

// The asset store component.
class TDane : public TComponent {
  VCL_CLASS(TDane, TComponent)

 public:
  explicit TDane(TComponent* AOwner);
  // Destroys the items, the last first, then the component.
  ~TDane() override;

  // The first item whose name equals Name without regard to case, or nullptr.
  TDaneItem* ItemByName(std::string_view Name) const;
  // The item at Index, or nullptr for an index at or past the end. A negative index throws
  // EListError("List index out of bounds (%d)").
  TDaneItem* ItemByIndex(int32_t Index) const;

  TDaneItems* StoredItems() const { return FItems.get(); }
  // Makes the items copies of Value's items (see TDaneItem::AssignTo).
  void SetStoredItems(TDaneItems* Value);

  // The sum of the items' FileSize and of their Size, as 32-bit integers, and the ratio of the
  // second to the first. Assigning them does nothing.
  int32_t OriginalSize() const;
  int32_t Size() const;
  std::string Ratio() const { return DaneRatioText(Size(), OriginalSize()); }
  void SetOriginalSize(int32_t) {}
  void SetSize(int32_t) {}
  void SetRatio(const std::string&) {}

 private:
  std::unique_ptr<TDaneItems> FItems;
};
