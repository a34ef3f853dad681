// The asset store: its items' names, figures and copies, the "StoredItem" value, the content
// loading and saving, the level changes, GetStream, and what damaged bytes do to each.
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "assets/Dane.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "tests/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Picture-like content: runs of one colour broken by noise, so that deflate has work to do.
Bytes Content(size_t Size, unsigned Seed = 1) {
  // The seed fixes the sequence, so equal arguments give equal bytes. A shorter result is also a
  // prefix of a longer one with the same seed, so a test that must tell two contents apart passes
  // different seeds.
  std::mt19937 random(Seed);
  Bytes data(Size);
  // In each run of 192 bytes the first 64 are noise and the other 128 hold i / 200. Byte 64 is
  // therefore 0 and byte 450 is 2, since 450 / 64 is 7 and 7 % 3 is not 0.
  for (size_t i = 0; i < Size; ++i)
    data[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 200);
  return data;
}

Bytes LittleEndian32(int32_t Value) {
  // Shifting the unsigned form keeps negative values well defined: -5 becomes FB FF FF FF, which
  // the damaged-size cases rely on.
  const auto v = static_cast<uint32_t>(Value);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Concat(Bytes A, const Bytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// A zlib stream made by zlib's own one-shot call, independent of the store's encoder.
Bytes Zlib(const Bytes& Data, int Level = Z_BEST_COMPRESSION) {
  // compressBound gives the worst-case length for the buffer. compress2 then overwrites size with
  // the length it really used, and the resize below trims to that.
  uLongf size = compressBound(Data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, Data.data(), Data.size(), Level), Z_OK);
  out.resize(size);
  return out;
}

// The stored form of Content at a compressing level: the 4-byte size, then the content, deflated.
Bytes Compressed(const Bytes& Content) {
  return Zlib(Concat(LittleEndian32(static_cast<int32_t>(Content.size())), Content));
}

Bytes Inflate(const Bytes& Data, size_t Expected) {
  // The 16 spare bytes let content slightly longer than Expected inflate fully and show up as a
  // difference in the caller's comparison. Anything longer still fails the Z_OK check.
  Bytes out(Expected + 16);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, Data.data(), Data.size()), Z_OK);
  out.resize(size);
  return out;
}

Bytes StreamBytes(TMemoryStream& Stream) {
  return Stream.Bytes();
}

// The "StoredItem" value that the item's writer produces.
Bytes StoredValue(TDaneItem& Item) {
  TMemoryStream out;
  Item.WriteStoredItem(out);
  return out.Bytes();
}

// The stored bytes alone (the value without its 4-byte N).
Bytes StoredBytes(TDaneItem& Item) {
  // The value must hold at least its 4-byte N, or the start of this range would lie past the end.
  const Bytes value = StoredValue(Item);
  return Bytes(value.begin() + 4, value.end());
}

void ReadValue(TDaneItem& Item, const Bytes& Value) {
  TMemoryStream in;
  in.WriteBuffer(Value.data(), static_cast<int64_t>(Value.size()));
  // Writing leaves the position at the end, and the item reads from the current position, so the
  // rewind has to come first.
  in.SetPosition(0);
  Item.ReadStoredItem(in);
}

// Gives the item's content through SaveContent, which leaves the item's level and stored bytes
// alone. GetStream would turn the item itself to clNone.
Bytes Decoded(TDaneItem& Item) {
  TMemoryStream out;
  Item.SaveContent(&out);
  return out.Bytes();
}

// A store as the form reader leaves it: each item's level recorded and its stored bytes read
// while the store was loading.
class StoreTest : public ::testing::Test {
 protected:
  // Stored must already be in the form that Level calls for: raw bytes for clNone, otherwise a
  // zlib stream of size and content. Nothing here converts it, because a level set during loading
  // is only recorded.
  TDaneItem& Add(const std::string& Name, TCompressionLevel Level = clDefault,
                 const Bytes& Stored = {}) {
    auto* item = static_cast<TDaneItem*>(Store.StoredItems()->Add());
    Store.SetState(csLoading);
    item->SetName(Name);
    item->SetCompression(Level);
    // An item without bytes skips the read, because a value whose N is 0 is refused with an
    // EReadError.
    if (!Stored.empty())
      ReadValue(*item, Concat(LittleEndian32(static_cast<int32_t>(Stored.size())), Stored));
    Store.ClearState(csLoading);
    return *item;
  }

  // Records the item's events, by name, into Events.
  void Watch(TDaneItem& Item) {
    // The source must already be rewound when this handler runs, even if the caller left it at its
    // end. The handlers only append to Events, so a test that wants a fresh record clears it
    // first.
    Item.OnBeforeLoad.Fn = [this, &Item](TObject* Sender, TStream* Source) {
      EXPECT_EQ(Sender, &Item);
      EXPECT_EQ(Source->Position(), 0);
      Events.push_back("BeforeLoad");
    };
    Item.OnAfterLoad.Fn = [this](TObject*) { Events.push_back("AfterLoad"); };
    Item.OnBeforeSave.Fn = [this](TObject*, TStream* Target) {
      EXPECT_NE(Target, nullptr);
      Events.push_back("BeforeSave");
    };
    Item.OnAfterSave.Fn = [this](TObject*) { Events.push_back("AfterSave"); };
  }

  TDane Store{nullptr};
  std::vector<std::string> Events;
};

// ---------------------------------------------------------------------------------------------
// The "StoredItem" value

TEST_F(StoreTest, ARawItemIsWrittenAsNThenItsBytesAndReadBackTheSame) {
  // The size 1459 is 0x05B3, so the little-endian N starts with B3 05. A length above 255 shows
  // the byte order, which a one-byte length could not.
  const Bytes png = Content(1459);
  TDaneItem& item = Add("wskaz", clNone, png);
  const Bytes value = StoredValue(item);
  ASSERT_EQ(value.size(), 4u + 1459u);
  EXPECT_EQ(Bytes(value.begin(), value.begin() + 4), (Bytes{0xB3, 0x05, 0x00, 0x00}));
  EXPECT_EQ(Bytes(value.begin() + 4, value.end()), png);

  TDaneItem& copy = Add("copy", clNone);
  ReadValue(copy, value);
  EXPECT_EQ(copy.Size(), 1459);
  EXPECT_EQ(Decoded(copy), png);
}

TEST_F(StoreTest, ReadingACompressedItemKeepsItsBytesUntilTheFirstGetStream) {
  // The two letters make the content 5002 bytes long, and that is the Size expected once GetStream
  // has replaced the zlib bytes with the decoded ones.
  const Bytes bmp = Concat({'B', 'M'}, Content(5000));
  const Bytes zlib = Compressed(bmp);
  TDaneItem& item = Add("tlo", clMax, zlib);
  Watch(item);
  EXPECT_EQ(StoredBytes(item), zlib);  // nothing decoded or re-encoded while loading
  EXPECT_EQ(item.Size(), static_cast<int32_t>(zlib.size()));

  TMemoryStream* stream = item.GetStream();
  // Decoding is a level change to clNone: the content is saved into a temporary stream and then
  // loaded back from it. That is why both save events come before both load events.
  EXPECT_EQ(Events,
            (std::vector<std::string>{"BeforeSave", "AfterSave", "BeforeLoad", "AfterLoad"}));
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(StreamBytes(*stream), bmp);
  EXPECT_EQ(item.Compression(), clNone);
  EXPECT_EQ(item.Size(), static_cast<int32_t>(bmp.size()));

  // Later calls only rewind the same stream.
  Events.clear();
  // Moving away from the start makes the rewind visible; a position still at 0 would prove
  // nothing.
  stream->SetPosition(100);
  EXPECT_EQ(item.GetStream(), stream);
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_TRUE(Events.empty());
}

TEST_F(StoreTest, GetStreamHandsOutARawItemAsItIs) {
  const Bytes png = Content(1459);
  TDaneItem& item = Add("wskaz", clNone, png);
  Watch(item);
  // A clNone item needs no level change, so its bytes come back without a single load or save
  // event.
  EXPECT_EQ(StreamBytes(*item.GetStream()), png);
  EXPECT_TRUE(Events.empty());

  // An item that never got bytes is not an error: it is an empty stream, now at clNone.
  TDaneItem& empty = Add("pusty", clMax);
  EXPECT_EQ(empty.GetStream()->Size(), 0);
  EXPECT_EQ(empty.Compression(), clNone);
}

// Value is the complete input, N included, and Message is the exact text of the EReadError it must
// raise.
struct BadValue {
  const char* Case;
  Bytes Value;
  const char* Message;
};

// Each case starts from an item holding 300 good bytes, so a reader that cleared or resized the
// item before checking N would be caught. N = 6 with 5 bytes following is short by one.
TEST_F(StoreTest, ADamagedValueIsRefusedAndTheItemKeepsWhatItHeld) {
  const BadValue cases[] = {
      {"shorter than N itself", {0x05, 0x00}, "Stream read error"},
      {"N of 0", {0, 0, 0, 0}, "Invalid size of stored item data (0)"},
      {"negative N", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, "Invalid size of stored item data (-1)"},
      {"N past the bytes that follow", {0x06, 0, 0, 0, 1, 2, 3, 4, 5}, "Stream read error"},
      // Were N trusted, this would ask for 2 GiB before finding the bytes missing.
      {"N too large to allocate", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, "Stream read error"},
  };
  const Bytes held = Content(300);
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.Case);
    // The case text doubles as the item's name, which has to differ between cases because the
    // store refuses duplicate names.
    TDaneItem& item = Add(c.Case, clNone, held);
    EXPECT_EQ(MessageOf<EReadError>([&] { ReadValue(item, c.Value); }), c.Message);
    EXPECT_EQ(StoredBytes(item), held);
  }
}

// ---------------------------------------------------------------------------------------------
// Levels

TEST_F(StoreTest, EachCompressingLevelStoresOneZlibStreamOfTheSizeAndTheContent) {
  // The top two bits of the second header byte tell the level class: 0x01 gives 0, 0x9C gives 2
  // and 0xDA gives 3. The first byte, 0x78, is the same for all three.
  struct Level {
    TCompressionLevel Value;
    uint8_t Header;  // the second byte of the zlib header
  };
  const Bytes png = Content(1078);
  for (const Level level : {Level{clFastest, 0x01}, Level{clDefault, 0x9C}, Level{clMax, 0xDA}}) {
    SCOPED_TRACE(static_cast<int>(level.Value));
    // The enum value goes into the name to keep the three items apart: min0.1, min0.2 and min0.3.
    TDaneItem& item = Add("min0." + std::to_string(level.Value), clNone, png);
    item.SetCompression(level.Value);
    const Bytes stored = StoredBytes(item);
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0x78);
    EXPECT_EQ(stored[1], level.Header);
    // The size 1078 is 0x0436, so the inflated stream must start with 36 04 00 00 and run to 1082
    // bytes in all.
    EXPECT_EQ(Inflate(stored, 4 + 1078), Concat({0x36, 0x04, 0x00, 0x00}, png));
    EXPECT_EQ(item.FileSize(), 1078);

    // Going back to clNone must drop the size prefix along with the compression, while FileSize
    // keeps the 1078 that the compressing load set.
    item.SetCompression(clNone);
    EXPECT_EQ(StoredBytes(item), png);
    EXPECT_EQ(item.FileSize(), 1078);
  }
}

TEST_F(StoreTest, SettingTheLevelItHasDoesNothingAndWhileLoadingOnlyRecords) {
  const Bytes png = Content(700);
  TDaneItem& item = Add("s0", clNone, png);
  Watch(item);
  item.SetCompression(clNone);
  EXPECT_TRUE(Events.empty());

  Store.SetState(csLoading);
  // The item now says clMax while still holding raw bytes. That mismatch is expected here: during
  // loading the level only describes bytes that the form supplies separately.
  item.SetCompression(clMax);
  Store.ClearState(csLoading);
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(item.Compression(), clMax);
  EXPECT_EQ(StoredBytes(item), png);

  // The levels run from clNone = 0 to clMax = 3, so 4 is the first value outside them. It is
  // refused before the recorded level changes.
  EXPECT_THROW(item.SetCompression(static_cast<TCompressionLevel>(4)), EConvertError);
  EXPECT_EQ(item.Compression(), clMax);
}

TEST_F(StoreTest, GetStreamDecodesEvenWhileTheStoreIsLoading) {
  // Recording clNone over compressed bytes would leave them unreadable for good.
  const Bytes png = Content(900);
  TDaneItem& item = Add("punkt", clDefault, Compressed(png));
  Store.SetState(csLoading);
  // An ordinary level change in this state would only be recorded, so GetStream has to decode
  // regardless of csLoading.
  EXPECT_EQ(StreamBytes(*item.GetStream()), png);
  Store.ClearState(csLoading);
  EXPECT_EQ(item.Compression(), clNone);
}

// Stored leaves out the 4-byte N, which Add puts in front, so the outer value is sound and the
// damage surfaces only on decoding.
struct BadCompressed {
  const char* Case;
  Bytes Stored;
  const char* Message;
};

TEST_F(StoreTest, DamagedCompressedBytesFailAndChangeNothing) {
  const Bytes png = Content(2000);
  Bytes badHeader = Compressed(png);
  // A zlib header read as a 16-bit number must be divisible by 31. 0x78DA is, but 0x79DA leaves 8,
  // so inflating fails at once.
  badHeader[0] = 0x79;
  const Bytes whole = Compressed(png);
  // The cases fail at successive stages: the zlib header, the 4-byte size, the range of that size,
  // and the content itself. A prefix of 2100 over 2000 bytes, for instance, passes the range check
  // and then runs 100 bytes short.
  const BadCompressed cases[] = {
      {"a damaged zlib header", badHeader, "Error"},
      {"not zlib at all", Bytes(40, 0xEE), "Error"},
      {"content shorter than its size prefix", Zlib({0x01, 0x02}), "Stream read error"},
      {"a negative content size", Zlib(Concat(LittleEndian32(-5), png)),
       "Invalid size of stored item content (-5)"},
      {"a content size no zlib stream of this length can hold",
       Zlib(Concat(LittleEndian32(0x7FFFFFF0), png)),
       "Invalid size of stored item content (2147483632)"},
      {"content ending before its size", Zlib(Concat(LittleEndian32(2100), png)),
       "Stream read error"},
      {"zlib data cut short", Bytes(whole.begin(), whole.begin() + whole.size() / 2),
       "Stream read error"},
  };
  for (const BadCompressed& c : cases) {
    SCOPED_TRACE(c.Case);
    TDaneItem& item = Add(c.Case, clMax, c.Stored);
    Watch(item);
    // Events belongs to the fixture and is shared by all cases, so the previous case's entry has
    // to go.
    Events.clear();
    EXPECT_EQ(MessageOf<Exception>([&] { item.GetStream(); }), c.Message);
    EXPECT_EQ(item.Compression(), clMax);
    EXPECT_EQ(StoredBytes(item), c.Stored);
    // The save half fails before it completes, so there is no AfterSave and the load half does not
    // begin. This is what leaves the item's level and bytes untouched.
    EXPECT_EQ(Events, std::vector<std::string>{"BeforeSave"});
  }
}

TEST_F(StoreTest, ContentThatDeflatesAThousandfoldStillDecodes) {
  // 8 MiB of zeros is about as compressible as content gets: the size check must let it pass.
  const Bytes zeros(8 << 20, 0);
  TDaneItem& item = Add("zeros", clMax, Compressed(zeros));
  // Deflate shrinks data at most about 1032 times, and 8388608 / 1032 is roughly 8129 bytes. This
  // must be measured before GetStream, which replaces the stored bytes with the decoded ones.
  EXPECT_LT(item.Size(), 9000);
  EXPECT_EQ(item.GetStream()->Size(), 8 << 20);
}

// ---------------------------------------------------------------------------------------------
// LoadContent and SaveContent

TEST_F(StoreTest, LoadContentSetsFileSizeOnlyAtACompressingLevel) {
  const Bytes png = Content(2192);
  TMemoryStream source;
  source.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));  // left at its end

  TDaneItem& raw = Add("r1", clNone);
  Store.SetState(csLoading);
  // FileSize is accepted only while loading. 2233 differs from the real 2192 on purpose, so the
  // later check shows that a raw load leaves it alone: 2192 / 2233 gives 98.16%.
  raw.SetFileSize(2233);
  Store.ClearState(csLoading);
  Watch(raw);
  raw.LoadContent(&source);
  EXPECT_EQ(Events, (std::vector<std::string>{"BeforeLoad", "AfterLoad"}));
  EXPECT_EQ(StoredBytes(raw), png);
  EXPECT_EQ(raw.FileSize(), 2233);
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(raw.Ratio(), "98.16%");

  TDaneItem& packed = Add("r1z", clDefault);
  // The same source serves twice because each load starts from position 0, wherever the stream was
  // left.
  packed.LoadContent(&source);
  EXPECT_EQ(packed.FileSize(), 2192);
  EXPECT_EQ(Inflate(StoredBytes(packed), 4 + 2192), Concat(LittleEndian32(2192), png));
}

TEST_F(StoreTest, LoadContentFromNothingEmptiesTheItemQuietly) {
  TMemoryStream empty;
  // A null source and a stream of length 0 must behave alike: the bytes go, but FileSize and the
  // level stay and no event fires.
  for (TStream* source : {static_cast<TStream*>(nullptr), static_cast<TStream*>(&empty)}) {
    TDaneItem& item = Add("l0." + std::to_string(source != nullptr), clNone, Content(100));
    Store.SetState(csLoading);
    item.SetFileSize(100);
    Store.ClearState(csLoading);
    Watch(item);
    Events.clear();
    item.LoadContent(source);
    EXPECT_EQ(item.Size(), 0);
    EXPECT_EQ(item.FileSize(), 100);
    EXPECT_EQ(item.Compression(), clNone);
    EXPECT_TRUE(Events.empty());
  }
}

TEST_F(StoreTest, AnItemCannotLoadFromItsOwnStream) {
  // Loading clears the stored bytes first, so this would otherwise empty the item.
  const Bytes png = Content(500);
  TDaneItem& item = Add("pa0", clNone, png);
  // For a clNone item GetStream returns the item's own storage, so source and destination are one
  // object here. The load must refuse it before clearing anything.
  EXPECT_THROW(item.LoadContent(item.GetStream()), EStreamError);
  EXPECT_EQ(StoredBytes(item), png);
}

TEST_F(StoreTest, ASourceMovedByTheLoadHandlerRunsShort) {
  const Bytes png = Content(1500);
  TMemoryStream source;
  source.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
  TDaneItem& item = Add("pb0", clMax);
  // The load still wants all 1500 bytes, but only 1490 follow position 10, so the read fails.
  item.OnBeforeLoad.Fn = [](TObject*, TStream* Source) { Source->SetPosition(10); };
  EXPECT_EQ(MessageOf<EReadError>([&] { item.LoadContent(&source); }), "Stream read error");

  // In a level change the content is still at hand, so the item keeps it, raw.
  TDaneItem& changing = Add("pb1", clNone, png);
  changing.OnBeforeLoad.Fn = [](TObject*, TStream* Source) { Source->SetPosition(10); };
  EXPECT_EQ(MessageOf<EReadError>([&] { changing.SetCompression(clMax); }), "Stream read error");
  EXPECT_EQ(changing.Compression(), clNone);
  EXPECT_EQ(StoredBytes(changing), png);
}

TEST_F(StoreTest, SaveContentWritesAtTheTargetsPosition) {
  const Bytes png = Content(600);
  TDaneItem& item = Add("pc0", clMax, Compressed(png));
  TMemoryStream target;
  target.WriteBuffer("abc", 3);
  // Writing from position 1 keeps the a and overwrites b and c, giving 601 bytes.
  target.SetPosition(1);
  item.SaveContent(&target);
  EXPECT_EQ(StreamBytes(target), Concat({'a'}, png));
  EXPECT_EQ(item.Compression(), clMax);  // saving decodes a copy, never the item

  Watch(item);
  item.SaveContent(nullptr);
  EXPECT_TRUE(Events.empty());
}

TEST_F(StoreTest, ALevelChangeDecodesAtTheTemporaryStreamsPositionAsHandlersLeaveIt) {
  // What a handler writes into the temporary stream before the content becomes part of it.
  const Bytes png = Content(3000);
  TDaneItem& item = Add("pc1", clMax, Compressed(png));
  // The handler runs before the content is written. Decoding then starts at position 1 and
  // overwrites y and z, and the load that follows takes the stream from its start, so x becomes
  // part of the content.
  item.OnBeforeSave.Fn = [](TObject*, TStream* Target) {
    Target->WriteBuffer("xyz", 3);
    Target->SetPosition(1);
  };
  EXPECT_EQ(StreamBytes(*item.GetStream()), Concat({'x'}, png));
}

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(StoreTest, ItemByNameIgnoresTheCaseOfEveryLetter) {
  struct Lookup {
    const char* Sought;
    const char* Found;  // nullptr: nothing
  };
#ifdef _WIN32
  // Names on Windows are in the ANSI code page (1252 under the tests' Wine): E acute, O slash.
  for (const char* name : {"tlo", "wskaz", "\xC9t\xE9", "\xD8re"}) Add(name);
  // Case is folded but accents are not stripped, so ete finds nothing. The empty string and the
  // prefix tl check that only whole names match.
  const Lookup cases[] = {
      {"TLO", "tlo"},
      {"Wskaz", "wskaz"},
      {"\xC9T\xC9", "\xC9t\xE9"},
      {"\xE9t\xE9", "\xC9t\xE9"},
      {"\xF8RE", "\xD8re"},
      {"ete", nullptr},
      {"", nullptr},
      {"tl", nullptr},
      {"punkt", nullptr},
  };
#else
  // "\u212A" is the Kelvin sign, which folds to an ASCII k.
  for (const char* name : {"tlo", "wskaz", "Łódź", "żółw", "ĄĘ", "\u212A1"}) Add(name);
  // Folding covers Polish letters in both directions, but lodz without its accents is a different
  // name. The empty string and the prefix tl check that only whole names match.
  const Lookup cases[] = {
      {"TLO", "tlo"},   {"Wskaz", "wskaz"}, {"ŁÓDŹ", "Łódź"},  {"łódź", "Łódź"},
      {"ŻÓŁW", "żółw"}, {"ąę", "ĄĘ"},       {"lodz", nullptr}, {"", nullptr},
      {"tl", nullptr},  {"punkt", nullptr}, {"k1", "\u212A1"},
  };
#endif
  for (const Lookup& c : cases) {
    SCOPED_TRACE(c.Sought);
    TDaneItem* item = Store.ItemByName(c.Sought);
    if (c.Found == nullptr) {
      EXPECT_EQ(item, nullptr);
    } else {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Name(), c.Found);
    }
  }
  // Bytes that are not UTF-8 are names of their own, not all one replacement character.
  Add("\xFF");
  EXPECT_EQ(Store.ItemByName("\xFE"), nullptr);
  // Adding a duplicate name throws, so this shows that the duplicate check, and not just the
  // lookup, tells the two bytes apart.
  EXPECT_NO_THROW(Add("\xFE"));
}

// A collection that counts its change announcements.
class CountingItems : public TDaneItems {
 public:
  using TDaneItems::TDaneItems;
  // Adding and naming items during set-up also announces changes, so the test zeroes this before
  // the step it measures.
  int Updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++Updates; }
};

TEST(DaneNamesTest, RenamingFollowsTheNameRules) {
  TDane store(nullptr);
  CountingItems items(&store, TDaneItem::StaticClass());
  auto* tlo = static_cast<TDaneItem*>(items.Add());
  auto* wskaz = static_cast<TDaneItem*>(items.Add());
  tlo->SetName("tlo");
  wskaz->SetName("Wskaz");
  items.Updates = 0;

  // Names are compared without regard to case, so the item keeps its old spelling and the
  // assignment is dropped before any announcement.
  tlo->SetName("TLO");  // the same name: not even announced
  EXPECT_EQ(tlo->Name(), "tlo");
  EXPECT_EQ(items.Updates, 0);

  // This pins the literal text of the message, and the check after the next rename ties the same
  // situation to the SDuplicateDaneName constant.
  EXPECT_EQ(MessageOf<Exception>([&] { tlo->SetName("wskaz"); }), "Taka nazwa danych już istnieje");
  EXPECT_EQ(tlo->Name(), "tlo");
  wskaz->SetName("Łza");
  EXPECT_EQ(MessageOf<Exception>([&] { tlo->SetName("ŁZA"); }), SDuplicateDaneName);

  items.Updates = 0;
  tlo->SetName("oknon");
  EXPECT_EQ(tlo->Name(), "oknon");
  EXPECT_EQ(items.Updates, 1);
  EXPECT_EQ(items.GetItemAttr(0, 0), "oknon");
}

TEST_F(StoreTest, NewItemsTakeTheSmallestDefaultNameNoOtherCarries) {
  struct Case {
    std::vector<std::string> Existing;
    const char* Next;
  };
  // Whole names are compared, not parsed numbers. DaneItem01 therefore leaves DaneItem1 free,
  // while daneitem1 occupies it because case is ignored. With 1 and 3 taken, the gap at 2 is
  // filled first.
  const Case cases[] = {
      {{}, "DaneItem1"},
      {{"daneitem1", "DaneItem3"}, "DaneItem2"},
      {{"DANEITEM1", "DaneItem2", "x"}, "DaneItem3"},
      {{"DaneItem01", "DaneItem+1", "DaneItem 1"}, "DaneItem1"},  // not the same number's name
  };
  for (const Case& c : cases) {
    TDane store(nullptr);
    for (const std::string& name : c.Existing)
      static_cast<TDaneItem*>(store.StoredItems()->Add())->SetName(name);
    EXPECT_EQ(static_cast<TDaneItem*>(store.StoredItems()->Add())->Name(), c.Next);
  }
}

// ---------------------------------------------------------------------------------------------
// The store

TEST_F(StoreTest, ItemByIndexGivesNothingPastTheEndAndRefusesANegativeIndex) {
  TDaneItem& first = Add("tlo");
  Add("wskaz");
  EXPECT_EQ(Store.ItemByIndex(0), &first);
  // With two items, index 2 is the first one past the end and gives nullptr, whereas a negative
  // index raises the list's own error.
  EXPECT_EQ(Store.ItemByIndex(2), nullptr);
  EXPECT_EQ(Store.ItemByIndex(1000), nullptr);
  EXPECT_EQ(MessageOf<EListError>([&] { Store.ItemByIndex(-1); }), "List index out of bounds (-1)");
}

TEST(DaneFiguresTest, RatioTextsUseTheProcesssDecimalSeparator) {
  struct Case {
    int32_t Stored, Full;
    char Separator;
    const char* Text;
  };
  // The percentage is stored over full size, rounded to two decimals: 97376 / 510210 is 0.19085,
  // so 19.09%. It may exceed 100. A full size of 0 cannot be divided by and gives a plain 100%,
  // whatever the stored size.
  const Case cases[] = {
      {97376, 510210, ',', "19,09%"}, {97376, 510210, '.', "19.09%"}, {551, 536, '.', "102.80%"},
      {1078, 1078, ',', "100,00%"},   {2192, 2233, '.', "98.16%"},    {0, 0, '.', "100%"},
      {551, 0, ',', "100%"},          {0, 5, '.', "0.00%"},
  };
  for (const Case& c : cases) {
    FormatSettings().DecimalSeparator = c.Separator;
    EXPECT_EQ(DaneRatioText(c.Stored, c.Full), c.Text);
  }
  // The separator is a process-wide setting, so it is put back to a dot for whatever runs next.
  FormatSettings().DecimalSeparator = '.';
}

TEST_F(StoreTest, TheStoreSumsItsItemsAndIgnoresAssignedFigures) {
  EXPECT_EQ(Store.Size(), 0);
  EXPECT_EQ(Store.OriginalSize(), 0);
  EXPECT_EQ(Store.Ratio(), "100%");

  TDaneItem& raw = Add("wskaz", clNone, Content(1459));
  TDaneItem& packed = Add("punkt", clDefault);
  TMemoryStream source;
  source.WriteBuffer(Content(536).data(), 536);
  packed.LoadContent(&source);
  Store.SetState(csLoading);
  raw.SetFileSize(2662);
  Store.ClearState(csLoading);

  EXPECT_EQ(Store.OriginalSize(), 2662 + 536);
  EXPECT_EQ(Store.Size(), 1459 + packed.Size());
  // The size and ratio setters accept a value and drop it, since these figures are computed from
  // the items. The raw item's 54.81% still comes from 1459 / 2662.
  Store.SetSize(5);
  Store.SetOriginalSize(5);
  Store.SetRatio("1%");
  raw.SetSize(5);
  raw.SetRatio("1%");
  EXPECT_EQ(Store.OriginalSize(), 2662 + 536);
  EXPECT_EQ(raw.Size(), 1459);
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(raw.Ratio(), "54.81%");
}

TEST_F(StoreTest, FileNameAndFileSizeAreTakenOnlyWhileLoading) {
  TDaneItem& item = Add("tlo");
  Store.SetState(csLoading);
  item.SetFileName("oknon.bmp");
  item.SetFileSize(510210);
  Store.ClearState(csLoading);
  // Outside loading both assignments are ignored without an error, so the values recorded from the
  // form stay.
  item.SetFileName("other.bmp");
  item.SetFileSize(5);
  EXPECT_EQ(item.FileName(), "oknon.bmp");
  EXPECT_EQ(item.FileSize(), 510210);
}

TEST_F(StoreTest, AssigningStoredItemsCopiesEveryItemWithWhatDescribesItsBytes) {
  const Bytes png = Content(1459);
  const Bytes bmp = Content(3000, 2);
  TDaneItem& raw = Add("wskaz", clNone, png);
  TDaneItem& packed = Add("tlo", clMax, Compressed(bmp));
  Store.SetState(csLoading);
  raw.SetFileName("ok.png");
  raw.SetFileSize(2662);
  Store.ClearState(csLoading);
  raw.SetTag(7);
  // Taken before any copying or decoding, so it can be compared with both the copy and the source
  // afterwards.
  const Bytes packedStored = StoredBytes(packed);

  TDane copy(nullptr);
  copy.SetStoredItems(Store.StoredItems());
  // ItemByIndex gives nullptr past the end, so the test has to stop here before dereferencing its
  // results.
  ASSERT_EQ(copy.StoredItems()->Count(), 2);
  TDaneItem& rawCopy = *copy.ItemByIndex(0);
  TDaneItem& packedCopy = *copy.ItemByIndex(1);
  // Names are not copied: each new item keeps the default name it got when it was added to the
  // target collection.
  EXPECT_EQ(rawCopy.Name(), "DaneItem1");
  EXPECT_EQ(packedCopy.Name(), "DaneItem2");
  EXPECT_EQ(rawCopy.Tag(), 7);
  EXPECT_EQ(rawCopy.FileName(), "ok.png");
  EXPECT_EQ(rawCopy.FileSize(), 2662);
  EXPECT_EQ(StoredBytes(packedCopy), packedStored);
  // The copy of a raw item is raw too, so its content reads back (kept at clDefault, it would
  // be taken for a zlib stream and fail).
  EXPECT_EQ(rawCopy.Compression(), clNone);
  EXPECT_EQ(StreamBytes(*rawCopy.GetStream()), png);
  EXPECT_EQ(StreamBytes(*packedCopy.GetStream()), bmp);

  // The source is unchanged.
  EXPECT_EQ(raw.Name(), "wskaz");
  // Decoding the copy just above turned only the copy to clNone. The source still holds its zlib
  // bytes, so the two do not share storage.
  EXPECT_EQ(packed.Compression(), clMax);
  EXPECT_EQ(StoredBytes(packed), packedStored);
}

TEST_F(StoreTest, AnItemCopiedIntoItselfKeepsItsBytes) {
  const Bytes png = Content(100);
  TDaneItem& item = Add("s1", clNone, png);
  // A copy that emptied the target before reading the source would lose the bytes, since both are
  // the same item here.
  item.Assign(&item);
  EXPECT_EQ(StoredBytes(item), png);
}

TEST_F(StoreTest, AnItemCopiesOnlyIntoAnItem) {
  TDaneItem& item = Add("s1");
  EXPECT_EQ(MessageOf<EConvertError>([&] { Store.StoredItems()->Assign(&item); }),
            "Cannot assign a TDaneItem to a TDaneItems");
}

TEST(DaneLifetimeTest, ItemsAnnounceTheirEndOnceOutsideTheCollectionLastFirst) {
  // Declared outside the block so that it outlives the store, whose destructor still runs handlers
  // that append to it.
  std::vector<std::string> ended;
  {
    TDane store(nullptr);
    for (const char* name : {"a", "b", "c"}) {
      auto* item = static_cast<TDaneItem*>(store.StoredItems()->Add());
      item->SetName(name);
      // When the handler runs, the item has left its collection and dropped its bytes, but its
      // name is still readable. The store can also still be asked for items while it is being
      // destroyed.
      item->OnDestroy.Fn = [&ended, &store](TObject* Sender) {
        auto* gone = static_cast<TDaneItem*>(Sender);
        EXPECT_EQ(gone->Collection(), nullptr);
        EXPECT_EQ(store.ItemByName(gone->Name()), nullptr);
        EXPECT_EQ(gone->Size(), 0);
        ended.push_back(gone->Name());
      };
    }
    // Deleting an item directly also takes it out of the collection, leaving a and c. Destroying
    // the store then ends them from the back, c before a.
    delete store.ItemByName("b");
    EXPECT_EQ(ended, std::vector<std::string>{"b"});
    EXPECT_EQ(store.StoredItems()->Count(), 2);
  }
  EXPECT_EQ(ended, (std::vector<std::string>{"b", "c", "a"}));
}

}  // namespace
