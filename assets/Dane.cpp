#include "assets/Dane.h"

#include <charconv>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "assets/DanePrefetch.h"
#include "platform/Exceptions.h"
#include "platform/Filer.h"
#include "platform/StrUtils.h"
#include "platform/SysUtils.h"
#include "platform/controls/Unicode.h"

namespace {

const TEnumInfo CompressionLevels{{"clNone", "clFastest", "clDefault", "clMax"}};

constexpr const char* SInvalidStoredSize = "Invalid size of stored item data (%d)";
constexpr const char* SInvalidContentSize = "Invalid size of stored item content (%d)";
constexpr const char* SContentTooLarge = "Stored item content too large (%lld bytes)";
constexpr const char* SInvalidLevel = "Invalid compression level (%d)";
constexpr const char* SOwnStream = "A stored item cannot load its content from its own stream";
constexpr const char* SBadItemClass =
    "The items of a data store must be of class TDaneItem, not %s";

// Deflate turns one compressed byte into at most 1032 bytes (a 258-byte match coded in two
// bits), so a zlib stream of N bytes never inflates to more than 1032 * N. A content size beyond
// that cannot be what the stream holds, and is refused before anything is decoded.
constexpr uint64_t kMaxDeflateRatio = 1032;

int32_t ReadInt32(TStream& Stream) {
  uint8_t bytes[4];
  Stream.ReadBuffer(bytes, 4);
  const uint32_t value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                         uint32_t{bytes[3]} << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(TStream& Stream, int32_t Value) {
  const auto v = static_cast<uint32_t>(Value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Stream.WriteBuffer(bytes, 4);
}

// A name is "DaneItem<n>" when, with ASCII letters folded, it is "daneitem" followed by n in
// decimal without leading zeros; returns n, or 0 for any other name.
int64_t DefaultNameNumber(std::string_view Name) {
  constexpr std::string_view prefix = "DaneItem";
  if (Name.size() <= prefix.size() || Name.size() > prefix.size() + 10) return 0;
  if (!SameIdent(Name.substr(0, prefix.size()), prefix)) return 0;
  const std::string_view digits = Name.substr(prefix.size());
  if (digits[0] == '0') return 0;
  int64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

bool SameDaneName(std::string_view A, std::string_view B) {
  // Up to where the names first differ with ASCII letters folded. Names that are equal so, or
  // that differ in an ASCII character or in where they end, are equal or different under any
  // folding: only a non-ASCII character can fold to another spelling (the Kelvin sign to "k").
  // The names of a store nearly always are ASCII, so a lookup mostly needs no conversion.
  size_t i = 0;
  while (i < A.size() && i < B.size() && UpperAscii(A[i]) == UpperAscii(B[i])) ++i;
  if (i == A.size() || i == B.size()) return A.size() == B.size();
  if (static_cast<unsigned char>(A[i]) < 0x80 && static_cast<unsigned char>(B[i]) < 0x80)
    return false;
  // The rest, with every letter's case ignored; names that are not UTF-8 are the same only as
  // bytes with ASCII letters folded, which the loop has already answered.
  return SameTextIgnoringCase(A, B);
}

std::string DaneRatioText(int32_t StoredSize, int32_t FullSize) {
  if (FullSize == 0) return "100%";
  const double percent = static_cast<double>(StoredSize) / static_cast<double>(FullSize) * 100.0;
  // to_chars ignores the C locale, which Qt sets from the environment; the separator is the
  // process's own setting.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c == '.') c = FormatSettings().DecimalSeparator;
  return text + "%";
}

// ---------------------------------------------------------------------------------------------
// TDaneItems

const TClassInfo& TDaneItems::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TDaneItems, TCollection>("TDaneItems", [](auto&) {});
  return info;
}

TDaneItems::TDaneItems(TDane* AOwner, const TClassInfo& ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {
  // Items() hands out TDaneItem pointers, so no other kind of item may ever be created here.
  if (!ItemClass.InheritsFrom(TDaneItem::StaticClass()))
    throw EConvertError(Format(SBadItemClass, ItemClass.Name.c_str()));
}

TPersistent* TDaneItems::GetOwner() {
  return FOwner;
}

TDaneItem* TDaneItems::Items(int Index) const {
  return static_cast<TDaneItem*>(TCollection::Items(Index));
}

std::string TDaneItems::GetAttr(int Index) const {
  return Index == 0 ? "Name" : "";
}

std::string TDaneItems::GetItemAttr(int Index, int ItemIndex) const {
  return Index == 0 ? Items(ItemIndex)->Name() : "";
}

void TDaneItems::SetItemName(TCollectionItem* Item) {
  // The smallest n from 1 whose "DaneItem<n>" no other item carries. Marking the numbers taken
  // in one pass keeps this linear in the number of items, however many the form holds.
  std::vector<bool> taken(static_cast<size_t>(Count()) + 2);
  for (int i = 0; i < Count(); ++i) {
    TDaneItem* other = Items(i);
    if (other == Item) continue;
    const int64_t n = DefaultNameNumber(other->Name());
    if (n > 0 && n < static_cast<int64_t>(taken.size())) taken[static_cast<size_t>(n)] = true;
  }
  size_t n = 1;
  while (taken[n]) ++n;
  static_cast<TDaneItem*>(Item)->SetName("DaneItem" + std::to_string(n));
}

void TDaneItems::Update(TCollectionItem*) {}

// ---------------------------------------------------------------------------------------------
// TDaneItem

const TClassInfo& TDaneItem::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TDaneItem, TCollectionItem>("TDaneItem", [](auto& c) {
        using I = TDaneItem;
        c.Event("OnCreate", &I::OnCreate);
        c.Event("OnDestroy", &I::OnDestroy);
        c.Event("OnBeforeLoad", &I::OnBeforeLoad);
        c.Event("OnBeforeSave", &I::OnBeforeSave);
        c.Event("OnAfterLoad", &I::OnAfterLoad);
        c.Event("OnAfterSave", &I::OnAfterSave);
        c.template Enum<TCompressionLevel>("Compression", CompressionLevels, &I::Compression,
                                           &I::SetCompression, clDefault);
        c.Integer("Tag", &I::Tag, &I::SetTag);
        c.String("Name", &I::GetDisplayName, &I::SetDisplayName, std::string());
        c.String("FileName", &I::FileName, &I::SetFileName, std::string());
        c.Integer("FileSize", &I::FileSize, &I::SetFileSize);
        c.Integer("Size", &I::Size, &I::SetSize);
        c.String("Ratio", &I::Ratio, &I::SetRatio, std::string());
      });
  return info;
}

TDaneItem::TDaneItem(TCollection& Collection) : TCollectionItem(Collection) {}

TDaneItem::~TDaneItem() {
  FData.Clear();
  LeaveCollection();
  // A destructor cannot pass an exception on; a handler that fails here has nobody to tell.
  try {
    OnDestroy(this);
  } catch (...) {
  }
}

void TDaneItem::AfterConstruction() {
  OnCreate(this);
}

bool TDaneItem::StoreIsLoading() const {
  const auto* items = dynamic_cast<const TDaneItems*>(Collection());
  return items && items->Owner() && items->Owner()->IsLoading();
}

void TDaneItem::SetDisplayName(const std::string& Value) {
  if (SameDaneName(Value, FName)) return;
  if (TCollection* collection = Collection()) {
    for (int i = 0; i < collection->Count(); ++i) {
      TCollectionItem* other = collection->Items(i);
      if (other != this && SameDaneName(Value, other->GetDisplayName()))
        throw Exception(SDuplicateDaneName);
    }
  }
  FName = Value;
  Changed(false);
}

void TDaneItem::SetFileName(const std::string& Value) {
  if (StoreIsLoading()) FFileName = Value;
}

void TDaneItem::SetFileSize(int32_t Value) {
  if (StoreIsLoading()) FFileSize = Value;
}

int32_t TDaneItem::Size() const {
  return static_cast<int32_t>(FData.Bytes().size());
}

void TDaneItem::SetCompression(TCompressionLevel Value) {
  // The level is the key to the stored bytes; a value outside the enumeration would make them
  // unreadable, so it is refused before anything is recorded.
  if (Value > clMax) throw EConvertError(Format(SInvalidLevel, static_cast<int>(Value)));
  if (StoreIsLoading()) {
    FCompression = Value;
    return;
  }
  ChangeLevel(Value);
}

void TDaneItem::ChangeLevel(TCompressionLevel Value) {
  if (Value == FCompression) return;
  // The content may have been decoded ahead (DanePrefetch.h): taken only where no handler could
  // tell the difference, as the decoding below fires them all.
  if (Value == clNone && !OnBeforeSave && !OnAfterSave && !OnBeforeLoad && !OnAfterLoad) {
    if (std::optional<std::vector<uint8_t>> content = TakeDecodedAhead(FData)) {
      FCompression = clNone;
      FData.Adopt(std::move(*content));
      return;
    }
  }
  TMemoryStream content;
  // Decoding fails before anything has changed: the bytes and the level stay as they were.
  Save(&content, &content);
  FCompression = Value;
  Load(&content, &content);
}

TMemoryStream* TDaneItem::GetStream() {
  // Decode whatever the loading state: recording clNone over compressed bytes would make the
  // content unreadable.
  ChangeLevel(clNone);
  FData.SetPosition(0);
  return &FData;
}

void TDaneItem::LoadContent(TStream* Source) {
  Load(Source, nullptr);
}

void TDaneItem::Load(TStream* Source, TMemoryStream* Temporary) {
  if (Source == &FData) throw EStreamError(SOwnStream);
  if (Source) {
    // The content's size travels as a 32-bit number, in the zlib stream and in the form.
    const int64_t size = Source->Size();
    if (size > std::numeric_limits<int32_t>::max())
      throw EStreamError(Format(SContentTooLarge, static_cast<long long>(size)));
  }
  FData.Clear();
  if (!Source || Source->Size() == 0) return;
  Source->SetPosition(0);
  OnBeforeLoad(this, Source);
  try {
    if (FCompression != clNone) {
      TCompressionStream compressor(FCompression, FData);
      const auto size = static_cast<int32_t>(Source->Size());
      WriteInt32(compressor, size);
      compressor.CopyFrom(*Source, size);
      FFileSize = size;
      compressor.Finish();
    } else if (Temporary) {
      FData.Adopt(Temporary->Take());
    } else {
      FData.CopyFrom(*Source, 0);
    }
  } catch (...) {
    if (!Temporary) throw;
    // In a level change the stored bytes are gone by now, but the content is still at hand:
    // keep it, raw, so that a failed re-encoding costs the item nothing.
    FCompression = clNone;
    FData.Adopt(Temporary->Take());
    throw;
  }
  OnAfterLoad(this);
}

void TDaneItem::SaveContent(TStream* Target) {
  Save(Target, nullptr);
}

void TDaneItem::Save(TStream* Target, TMemoryStream* Temporary) {
  if (!Target) return;
  FData.SetPosition(0);
  OnBeforeSave(this, Target);
  if (FCompression != clNone && FData.Size() > 0) {
    DecodeStoredContent(FData, *Target, Temporary);
  } else {
    Target->CopyFrom(FData, 0);
  }
  OnAfterSave(this);
}

void DecodeStoredContent(TMemoryStream& Stored, TStream& Target, TMemoryStream* Reserve) {
  const uint64_t mostContent =
      static_cast<uint64_t>(Stored.Size() - Stored.Position()) * kMaxDeflateRatio;
  TDecompressionStream decompressor(Stored);
  const int32_t size = ReadInt32(decompressor);
  if (size < 0 || static_cast<uint64_t>(size) + 4 > mostContent)
    throw EReadError(Format(SInvalidContentSize, size));
  if (Reserve) Reserve->Reserve(Reserve->Position() + size);
  if (size != 0) Target.CopyFrom(decompressor, size);
}

void TDaneItem::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "StoredItem", [this](TStream& Value) { ReadStoredItem(Value); },
      [this](TStream& Output) { WriteStoredItem(Output); }, FData.Size() > 0);
}

void TDaneItem::ReadStoredItem(TStream& Value) {
  const int32_t size = ReadInt32(Value);
  // The writer never writes an empty item, so N of 0 or less is damage. N is checked against the
  // bytes that follow before the stream is sized, so a damaged N never asks for memory; until
  // then the item keeps what it held.
  if (size <= 0) throw EReadError(Format(SInvalidStoredSize, size));
  if (size > Value.Size() - Value.Position()) throw EReadError(SReadError);
  FData.Clear();
  FData.SetSize(size);
  FData.CopyFrom(Value, size);
}

void TDaneItem::WriteStoredItem(TStream& Output) {
  const int64_t size = FData.Size();
  if (size > std::numeric_limits<int32_t>::max())
    throw EWriteError(Format(SContentTooLarge, static_cast<long long>(size)));
  FData.SetPosition(0);
  WriteInt32(Output, static_cast<int32_t>(size));
  Output.CopyFrom(FData, 0);
}

void TDaneItem::AssignTo(TPersistent* Dest) {
  auto* dest = dynamic_cast<TDaneItem*>(Dest);
  if (!dest) {
    inherited::AssignTo(Dest);
    return;
  }
  // Copying an item into itself would clear the very bytes it is about to copy.
  if (dest == this) return;
  TCollection* collection = Collection();
  if (collection) collection->BeginUpdate();
  try {
    dest->FTag = FTag;
    dest->FData.Clear();
    dest->FData.CopyFrom(FData, 0);
    // The level, the file name and the file size describe the bytes: a copy that kept its own
    // level would hold raw bytes marked as compressed, or the other way round.
    dest->FCompression = FCompression;
    dest->FFileName = FFileName;
    dest->FFileSize = FFileSize;
  } catch (...) {
    if (collection) collection->EndUpdate();
    throw;
  }
  if (collection) collection->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TDane

const TClassInfo& TDane::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TDane, TComponent>("TDane", [](auto& c) {
    c.Integer("OriginalSize", &TDane::OriginalSize, &TDane::SetOriginalSize);
    c.String("Ratio", &TDane::Ratio, &TDane::SetRatio);
    c.Integer("Size", &TDane::Size, &TDane::SetSize);
    c.Object("StoredItems", &TDane::StoredItems);
  });
  return info;
}

TDane::TDane(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TDaneItems>(this, TDaneItem::StaticClass())) {}

TDane::~TDane() {
  // The items go first, the last first, while the store is still whole for their OnDestroy.
  FItems->Clear();
  FItems.reset();
}

TDaneItem* TDane::ItemByName(std::string_view Name) const {
  for (int i = 0; i < FItems->Count(); ++i) {
    TDaneItem* item = FItems->Items(i);
    if (SameDaneName(item->FName, Name)) return item;
  }
  return nullptr;
}

TDaneItem* TDane::ItemByIndex(int32_t Index) const {
  if (Index >= FItems->Count()) return nullptr;
  return FItems->Items(Index);
}

void TDane::SetStoredItems(TDaneItems* Value) {
  FItems->Assign(Value);
}

int32_t TDane::OriginalSize() const {
  // Summed as 32-bit numbers, wrapping as they would in the form's own 32-bit figures.
  uint32_t sum = 0;
  for (int i = 0; i < FItems->Count(); ++i)
    sum += static_cast<uint32_t>(FItems->Items(i)->FileSize());
  return static_cast<int32_t>(sum);
}

int32_t TDane::Size() const {
  uint32_t sum = 0;
  for (int i = 0; i < FItems->Count(); ++i) sum += static_cast<uint32_t>(FItems->Items(i)->Size());
  return static_cast<int32_t>(sum);
}
