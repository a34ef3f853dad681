// Fuzzes the asset store's "StoredItem" reader and the decoding behind GetStream.
//
// The first byte picks the level the form description would give the item (its value modulo
// 4); the rest is the "StoredItem" value, read while the store is loading as the form reader
// does. The reader may refuse the value and GetStream may refuse the bytes, with the library's
// exceptions; anything else thrown is a fault. Beyond that:
// - a value that is read leaves the item holding exactly its N bytes;
// - a GetStream that fails leaves the item's bytes and level as they were;
// - content that GetStream hands out, stored again at the level it came from, decodes the same.
// A failure of any of these aborts, which libFuzzer reports as a crash.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/Dane.h"
#include "platform/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "StoredItemFuzz: %s\n", What);
  std::abort();
}

// The item's stored bytes, as its writer writes them after N.
Bytes Stored(TDaneItem& Item) {
  TMemoryStream out;
  Item.WriteStoredItem(out);
  return Bytes(out.Bytes().begin() + 4, out.Bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const auto level = static_cast<TCompressionLevel>(Data[0] % 4);
  TDane store(nullptr);
  auto* item = static_cast<TDaneItem*>(store.StoredItems()->Add());

  TMemoryStream value;
  value.WriteBuffer(Data + 1, static_cast<int64_t>(Size - 1));
  value.SetPosition(0);
  store.SetState(csLoading);
  try {
    item->SetCompression(level);
    item->ReadStoredItem(value);
  } catch (const Exception&) {
    return 0;
  }
  store.ClearState(csLoading);

  const Bytes stored = Stored(*item);
  if (stored.size() + 4 > Size - 1 || !std::equal(stored.begin(), stored.end(), Data + 5))
    Fail("the item does not hold the N bytes of the value");

  Bytes content;
  try {
    content = item->GetStream()->Bytes();
  } catch (const Exception&) {
    if (item->Compression() != level) Fail("a failed GetStream changed the level");
    if (Stored(*item) != stored) Fail("a failed GetStream changed the stored bytes");
    return 0;
  }
  if (item->Compression() != clNone) Fail("GetStream left the item compressed");
  if (level == clNone && content != stored) Fail("GetStream changed a raw item's bytes");

  try {
    item->SetCompression(level);
    if (item->GetStream()->Bytes() != content) Fail("the content does not survive re-encoding");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("content that was decoded could not be encoded and decoded again");
  }
  return 0;
}
