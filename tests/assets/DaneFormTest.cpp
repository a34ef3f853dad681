// The asset store in a form description: the bytes the form writer writes for it, the form
// reader building it back, and damaged values in a form. The main window's own store:
// DaneWindowTest.cpp.
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "assets/Dane.h"
#include "assets/DanePrefetch.h"
#include "platform/Exceptions.h"
#include "platform/FormReader.h"
#include "platform/FormWriter.h"
#include "platform/SysUtils.h"
#include "tests/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A window with nothing but a store.
class TStoreForm : public TComponent {
  VCL_CLASS(TStoreForm, TComponent)
 public:
  TStoreForm() : TComponent(nullptr) {}
  TDane* Grafika = nullptr;
};

const TClassInfo& TStoreForm::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TStoreForm, TComponent>(
      "TStoreForm", [](auto& c) { c.Field("Grafika", &TStoreForm::Grafika); });
  return info;
}

TDaneItem& AddItem(TDane& Store, const std::string& Name) {
  auto* item = static_cast<TDaneItem*>(Store.StoredItems()->Add());
  item->SetName(Name);
  return *item;
}

void Load(TDaneItem& Item, const std::string& Content) {
  TMemoryStream source;
  source.WriteBuffer(Content.data(), static_cast<int64_t>(Content.size()));
  Item.LoadContent(&source);
}

std::string Content(TDaneItem& Item) {
  const TMemoryStream& stream = *Item.GetStream();
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

std::string Property(const std::string& Name, const std::string& Value) {
  return ShortString(Name) + Value;
}
std::string Int8(int Value) {
  return std::string("\x02", 1) + static_cast<char>(Value);
}
std::string Str(const std::string& Text) {
  return "\x06" + ShortString(Text);
}
std::string Ident(const std::string& Text) {
  return "\x07" + ShortString(Text);
}

TEST(DaneFormTest, TheStoreIsWrittenAsItsPropertiesThenEachItemsStoredBytes) {
  FormatSettings().DecimalSeparator = '.';
  TStoreForm form;
  form.SetName("Okno");
  form.Grafika = new TDane(&form);
  form.Grafika->SetName("Grafika");
  TDaneItem& wskaz = AddItem(*form.Grafika, "wskaz");
  wskaz.SetCompression(clNone);
  Load(wskaz, "PNG!!");
  form.Grafika->SetState(csLoading);
  wskaz.SetFileName("ok.png");
  wskaz.SetFileSize(5);
  form.Grafika->ClearState(csLoading);
  AddItem(*form.Grafika, "pusty");  // empty: no "StoredItem"

  const std::string zero(1, '\0');
  const std::string expected =
      "TPF0" + ShortString("TStoreForm") + ShortString("Okno") + zero +  // no properties
      ShortString("TDane") + ShortString("Grafika") + Property("OriginalSize", Int8(5)) +
      Property("Ratio", Str("100.00%")) + Property("Size", Int8(5)) + ShortString("StoredItems") +
      "\x0E" +
      // The raw item: its published properties, then the name, type 10, L = N + 4, N, bytes.
      "\x01" + Property("Compression", Ident("clNone")) + Property("Tag", Int8(0)) +
      Property("Name", Str("wskaz")) + Property("FileName", Str("ok.png")) +
      Property("FileSize", Int8(5)) + Property("Size", Int8(5)) +
      Property("Ratio", Str("100.00%")) + "\x0A" + "StoredItem" + "\x0A" + LittleEndian(9, 4) +
      LittleEndian(5, 4) + "PNG!!" + zero +
      // The empty item at clDefault: no Compression, no FileName, no "StoredItem".
      "\x01" + Property("Tag", Int8(0)) + Property("Name", Str("pusty")) +
      Property("FileSize", Int8(0)) + Property("Size", Int8(0)) + Property("Ratio", Str("100%")) +
      zero + zero +  // end of the items, then of the collection
      zero + zero +  // end of the store's properties, then of its children
      zero;          // end of the window's children
  const Bytes written = WriteComponentRes(form);
  EXPECT_EQ(std::string(written.begin(), written.end()), expected);

  TStoreForm again;
  ReadComponentRes(again, written.data(), written.size());
  ASSERT_NE(again.Grafika, nullptr);
  ASSERT_EQ(again.Grafika->StoredItems()->Count(), 2);
  TDaneItem& wskazAgain = *again.Grafika->ItemByName("WSKAZ");
  EXPECT_EQ(wskazAgain.Compression(), clNone);
  EXPECT_EQ(wskazAgain.FileName(), "ok.png");
  EXPECT_EQ(wskazAgain.FileSize(), 5);
  EXPECT_EQ(Content(wskazAgain), "PNG!!");
  TDaneItem& pusty = *again.Grafika->ItemByIndex(1);
  EXPECT_EQ(pusty.Name(), "pusty");
  EXPECT_EQ(pusty.Compression(), clDefault);
  EXPECT_EQ(pusty.Size(), 0);
  EXPECT_FALSE(again.Grafika->IsLoading());
  EXPECT_EQ(WriteComponentRes(again), written);
}

TEST(DaneFormTest, ACompressedItemTravelsInItsStoredForm) {
  const std::string bmp = "BM" + std::string(20000, 'x') + "end";
  TStoreForm form;
  form.Grafika = new TDane(&form);
  form.Grafika->SetName("Grafika");
  TDaneItem& tlo = AddItem(*form.Grafika, "tlo");
  tlo.SetCompression(clMax);
  Load(tlo, bmp);
  const int32_t stored = tlo.Size();
  const Bytes written = WriteComponentRes(form);

  // The reader takes the zlib bytes as they are, whatever order the level and bytes come in.
  TStoreForm again;
  ReadComponentRes(again, written.data(), written.size());
  TDaneItem& read = *again.Grafika->ItemByName("tlo");
  EXPECT_EQ(read.Compression(), clMax);
  EXPECT_EQ(read.Size(), stored);
  EXPECT_EQ(read.FileSize(), static_cast<int32_t>(bmp.size()));
  EXPECT_EQ(WriteComponentRes(again), written);
  EXPECT_EQ(Content(read), bmp);
  EXPECT_EQ(read.Size(), static_cast<int32_t>(bmp.size()));
}

TEST(DaneFormTest, ADamagedStoredItemStopsTheFormWithItsPlace) {
  const std::string text =
      "object Okno: TStoreForm\n"
      "  object Grafika: TDane\n"
      "    StoredItems = <\n"
      "      item\n"
      "        Name = 'tlo'\n"
      "        StoredItem = {00000000}\n"
      "      end>\n"
      "  end\n"
      "end\n";
  const Bytes bytes = TextFormToBinary(text);
  TStoreForm form;
  const std::string message =
      MessageOf<EReadError>([&] { ReadComponentRes(form, bytes.data(), bytes.size()); });
  EXPECT_NE(message.find("Grafika.StoredItems[0].StoredItem"), std::string::npos) << message;
  EXPECT_NE(message.find("Invalid size of stored item data (0)"), std::string::npos) << message;
}

// A form whose store holds the compressed item "tlo" with Content, and the plain item "wskaz".
Bytes FormWithCompressedItem(const std::string& Content) {
  TStoreForm form;
  form.Grafika = new TDane(&form);
  form.Grafika->SetName("Grafika");
  TDaneItem& tlo = AddItem(*form.Grafika, "tlo");
  tlo.SetCompression(clMax);
  Load(tlo, Content);
  TDaneItem& wskaz = AddItem(*form.Grafika, "wskaz");
  wskaz.SetCompression(clNone);
  Load(wskaz, "PNG!!");
  return WriteComponentRes(form);
}

// The content decoded ahead is taken for exactly the stored bytes decoded, once, and GetStream
// gives the same content and level with it as without it.
TEST(DaneFormTest, AnItemDecodedAheadIsTakenOnceForItsOwnBytes) {
  const std::string bmp = "BM" + std::string(30000, 'x') + "end";
  const Bytes written = FormWithCompressedItem(bmp);
  for (const bool ahead : {false, true}) {
    if (ahead) DecodeStoredItemAhead(written.data(), written.size(), "Grafika", "TLO");
    TStoreForm form;
    ReadComponentRes(form, written.data(), written.size());
    TDaneItem& tlo = *form.Grafika->ItemByName("tlo");
    EXPECT_EQ(Content(tlo), bmp) << ahead;
    EXPECT_EQ(tlo.Compression(), clNone) << ahead;
    EXPECT_EQ(tlo.Size(), static_cast<int32_t>(bmp.size())) << ahead;
    EXPECT_EQ(Content(*form.Grafika->ItemByName("wskaz")), "PNG!!") << ahead;
  }

  // Other bytes than those decoded get nothing; the same bytes get the content once.
  DecodeStoredItemAhead(written.data(), written.size(), "Grafika", "tlo");
  TStoreForm form;
  ReadComponentRes(form, written.data(), written.size());
  TMemoryStream other;
  other.WriteBuffer("zlib?", 5);
  EXPECT_FALSE(TakeDecodedAhead(other));
  TDaneItem& tlo = *form.Grafika->ItemByName("tlo");
  TMemoryStream property;
  tlo.WriteStoredItem(property);
  TMemoryStream same;
  same.WriteBuffer(property.Memory() + 4, property.Size() - 4);
  const std::optional<Bytes> content = TakeDecodedAhead(same);
  ASSERT_TRUE(content);
  EXPECT_EQ(std::string(content->begin(), content->end()), bmp);
  EXPECT_FALSE(TakeDecodedAhead(same));
}

// Where a handler would see the decoding, or there is nothing to decode ahead, GetStream decodes
// the item itself: its handlers fire, and damage gives its own message.
TEST(DaneFormTest, GetStreamDecodesItselfWhereNothingFitsFromAhead) {
  const std::string bmp = "BM" + std::string(30000, 'y') + "end";
  const Bytes written = FormWithCompressedItem(bmp);
  for (const char* item : {"tlo", "wskaz", "brak"}) {
    DecodeStoredItemAhead(written.data(), written.size(), "Grafika", item);
    TStoreForm form;
    ReadComponentRes(form, written.data(), written.size());
    TDaneItem& tlo = *form.Grafika->ItemByName("tlo");
    int fired = 0;
    tlo.OnAfterSave.Fn = [&](TObject*) { ++fired; };
    EXPECT_EQ(Content(tlo), bmp) << item;
    EXPECT_EQ(fired, 1) << item;
  }
  for (const char* store : {"Grafika", "Inna"}) {
    DecodeStoredItemAhead(written.data(), written.size(), store, "tlo");
    EXPECT_FALSE(TakeDecodedAhead(TMemoryStream())) << store;
  }

  // Bytes that do not inflate: nothing decoded ahead, and GetStream's own error.
  const std::string text =
      "object Okno: TStoreForm\n"
      "  object Grafika: TDane\n"
      "    StoredItems = <\n"
      "      item\n"
      "        Compression = clMax\n"
      "        Name = 'tlo'\n"
      "        StoredItem = {0400000078DA0102}\n"
      "      end>\n"
      "  end\n"
      "end\n";
  const Bytes bytes = TextFormToBinary(text);
  DecodeStoredItemAhead(bytes.data(), bytes.size(), "Grafika", "tlo");
  TStoreForm form;
  ReadComponentRes(form, bytes.data(), bytes.size());
  EXPECT_THROW(form.Grafika->ItemByName("tlo")->GetStream(), Exception);
  EXPECT_EQ(form.Grafika->ItemByName("tlo")->Compression(), clMax);
}

TEST(DaneFormTest, TheStoresFiguresAreReadAndDiscarded) {
  const std::string text =
      "object Okno: TStoreForm\n"
      "  object Grafika: TDane\n"
      "    OriginalSize = 533570\n"
      "    Ratio = '22,40%'\n"
      "    Size = 119507\n"
      "    StoredItems = <\n"
      "      item\n"
      "        Name = 'wskaz'\n"
      "        Size = 1459\n"
      "        Ratio = '54,81%'\n"
      "      end>\n"
      "  end\n"
      "end\n";
  const Bytes bytes = TextFormToBinary(text);
  TStoreForm form;
  ReadComponentRes(form, bytes.data(), bytes.size());
  EXPECT_EQ(form.Grafika->OriginalSize(), 0);
  EXPECT_EQ(form.Grafika->Size(), 0);
  EXPECT_EQ(form.Grafika->Ratio(), "100%");
  EXPECT_EQ(form.Grafika->ItemByIndex(0)->Ratio(), "100%");
}

}  // namespace
