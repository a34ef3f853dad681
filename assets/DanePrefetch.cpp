#include "assets/DanePrefetch.h"

#include <cstring>
#include <future>
#include <utility>

#include "assets/Dane.h"
#include "platform/FormTree.h"

namespace {

struct TDecodedItem {
  std::vector<uint8_t> Stored;  // the stored bytes decoded, to know them again
  std::vector<uint8_t> Content;
};

// The decoding under way (its thread ends before the process does: a future of std::async waits
// for it in its destructor), and then its result until it is taken.
struct TAhead {
  std::future<std::optional<TDecodedItem>> Pending;
  std::optional<TDecodedItem> Decoded;
};
TAhead& Ahead() {
  static TAhead ahead;
  return ahead;
}

const FormProperty* PropertyOf(const std::vector<FormProperty>& Properties,
                               const std::string& Name) {
  for (const FormProperty& property : Properties)
    if (property.Name == Name) return &property;
  return nullptr;
}

const FormObject* ObjectNamed(const FormObject& Object, const std::string& Name) {
  if (Object.Name == Name) return &Object;
  for (const FormObject& child : Object.Children)
    if (const FormObject* found = ObjectNamed(child, Name)) return found;
  return nullptr;
}

std::optional<TDecodedItem> Decode(const uint8_t* Form, size_t Size, const std::string& StoreName,
                                   const std::string& ItemName) {
  try {
    const FormObject root = ReadBinaryForm(Form, Size);
    const FormObject* store = ObjectNamed(root, StoreName);
    const FormProperty* items = store ? PropertyOf(store->Properties, "StoredItems") : nullptr;
    if (!items || items->Value.Type != TValueType::vaCollection) return std::nullopt;
    for (const FormCollectionItem& item : items->Value.Items) {
      const FormProperty* name = PropertyOf(item.Properties, "Name");
      if (!name || !SameDaneName(name->Value.Str, ItemName)) continue;
      // Items stored raw need no decoding; GetStream hands them out as they are.
      const FormProperty* level = PropertyOf(item.Properties, "Compression");
      if (level && level->Value.Str == "clNone") return std::nullopt;
      const FormProperty* bytes = PropertyOf(item.Properties, "StoredItem");
      if (!bytes || bytes->Value.Bytes.size() <= 4) return std::nullopt;
      // The binary property: 4 bytes of N, then the N stored bytes.
      TDecodedItem decoded;
      decoded.Stored.assign(bytes->Value.Bytes.begin() + 4, bytes->Value.Bytes.end());
      TMemoryStream stored;
      stored.Adopt(std::move(decoded.Stored));
      TMemoryStream content;
      DecodeStoredContent(stored, content, &content);
      decoded.Stored = stored.Take();
      decoded.Content = content.Take();
      return decoded;
    }
  } catch (...) {
    // Damage shows where GetStream decodes the item itself.
  }
  return std::nullopt;
}

}  // namespace

void DecodeStoredItemAhead(const uint8_t* Form, size_t Size, std::string StoreName,
                           std::string ItemName) {
  TAhead& ahead = Ahead();
  if (ahead.Pending.valid()) ahead.Pending.wait();
  ahead.Decoded.reset();
  try {
    ahead.Pending = std::async(std::launch::async, Decode, Form, Size, std::move(StoreName),
                               std::move(ItemName));
  } catch (const std::system_error&) {
    // No thread to be had: GetStream decodes the item when it is asked for.
  }
}

std::optional<std::vector<uint8_t>> TakeDecodedAhead(const TMemoryStream& Stored) {
  TAhead& ahead = Ahead();
  if (ahead.Pending.valid()) ahead.Decoded = ahead.Pending.get();
  std::optional<TDecodedItem>& decoded = ahead.Decoded;
  if (!decoded || decoded->Stored != Stored.Bytes()) return std::nullopt;
  std::vector<uint8_t> content = std::move(decoded->Content);
  decoded.reset();
  return content;
}
