// The main window's asset store: its nineteen skin items as the form description holds them.
#include <string>

#include <gtest/gtest.h>

#include "app/EmbeddedForm.h"
#include "assets/Dane.h"
#include "platform/FormTree.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class MainWindowStoreTest : public MainWindowTest {};

TEST_F(MainWindowStoreTest, TheWindowHoldsTheNineteenSkinItemsInCatalogueOrder) {
  struct Entry {
    const char* Name;
    const char* FileName;
    TCompressionLevel Compression;
  };
  const Entry catalogue[] = {
      {"tlo", "oknon.bmp", clMax},  {"wskaz", "ok.png", clNone},  {"punkt", "a.png", clDefault},
      {"min0", "min0.png", clNone}, {"min1", "min1.png", clNone}, {"zam1", "zam.png", clNone},
      {"zam0", "zam0.png", clNone}, {"pa0", "pa0.png", clNone},   {"pa1", "pa1.png", clNone},
      {"pb0", "pb0.png", clNone},   {"pb1", "pb1.png", clNone},   {"pc0", "pc0.png", clNone},
      {"pc1", "pc1.png", clNone},   {"s0", "s0.png", clNone},     {"s1", "s1.png", clNone},
      {"r0", "r0.png", clNone},     {"r1", "r1.png", clNone},     {"l0", "l0.png", clNone},
      {"l1", "l1.png", clNone},
  };
  TDane* store = Window->Grafika;
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Owner(), Window);
  ASSERT_EQ(store->StoredItems()->Count(), 19);
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(catalogue[i].Name);
    TDaneItem* item = store->ItemByIndex(i);
    EXPECT_EQ(item->Name(), catalogue[i].Name);
    EXPECT_EQ(item->FileName(), catalogue[i].FileName);
    EXPECT_EQ(item->Tag(), 0);
    // The window took the background and the dot at start, which left both decoded.
    const bool taken = i == 0 || i == 2;
    EXPECT_EQ(item->Compression(), taken ? clNone : catalogue[i].Compression);
  }
  // The form description itself holds each item at its catalogue level.
  const FormObject form = ReadBinaryForm(ZelmorKodForm, ZelmorKodFormSize);
  const FormObject& grafika = form.Children.back();
  ASSERT_EQ(grafika.Name, "Grafika");
  const FormValue* items = nullptr;
  for (const FormProperty& p : grafika.Properties)
    if (p.Name == "StoredItems") items = &p.Value;
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Items.size(), 19u);
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(catalogue[i].Name);
    std::string level = "clDefault";  // the declared default, left out
    for (const FormProperty& p : items->Items[i].Properties)
      if (p.Name == "Compression") level = p.Value.Str;
    const char* names[] = {"clNone", "clFastest", "clDefault", "clMax"};
    EXPECT_EQ(level, names[catalogue[i].Compression]);
  }
  EXPECT_EQ(store->ItemByName("TLO"), store->ItemByIndex(0));
  // The store is the last component the window creates.
  EXPECT_EQ(Window->Components(Window->ComponentCount() - 1), store);
}

}  // namespace
