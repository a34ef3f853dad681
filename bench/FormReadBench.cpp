// Reading the main window's form description: a form of about 120 KB whose asset store holds
// 19 binary items, read into live components, against a plain memcpy of the same bytes.
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

#include "platform/Filer.h"
#include "platform/FormReader.h"
#include "platform/FormWriter.h"

namespace {

// Stands in for a stored item with the same binary layout: a 4-byte count, then that many raw
// bytes. Nothing is inflated here, so the figures cover only the form streaming.
class TBenchItem : public TCollectionItem {
  VCL_CLASS(TBenchItem, TCollectionItem)
 public:
  explicit TBenchItem(TCollection& Collection) : TCollectionItem(Collection) {}
  std::string Name;
  int32_t Tag = 0;
  TMemoryStream Data;

  void DefineProperties(TFiler& Filer) override {
    // The two lambdas must mirror each other byte for byte, since the reader trusts the count the
    // writer puts first. The last argument is worked out on each call, so an item without data
    // declares nothing to write.
    Filer.DefineBinaryProperty(
        "StoredItem",
        [this](TStream& s) {
          int32_t n = 0;
          s.ReadBuffer(&n, 4);
          Data.Clear();
          // Sizing the buffer before the copy avoids growing it step by step, and position 0 makes
          // the copy fill that room instead of extending it.
          Data.SetSize(n);
          Data.SetPosition(0);
          Data.CopyFrom(s, n);
        },
        [this](TStream& s) {
          const int32_t n = static_cast<int32_t>(Data.Size());
          s.WriteBuffer(&n, 4);
          s.WriteBuffer(Data.Memory(), n);
        },
        Data.Size() > 0);
  }
};

const TClassInfo& TBenchItem::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TBenchItem, TCollectionItem>("TBenchItem", [](auto& c) {
        c.Integer("Tag", &TBenchItem::Tag);
        c.String("Name", &TBenchItem::Name, std::string());
      });
  return info;
}

class TBenchStore : public TComponent {
  VCL_CLASS(TBenchStore, TComponent)
 public:
  explicit TBenchStore(TComponent* Owner) : TComponent(Owner) {}
  // The class given here decides what Add creates; the cast to TBenchItem in SampleForm relies on
  // it.
  TCollection Items{TBenchItem::StaticClass()};
  TCollection* GetItems() { return &Items; }
};

const TClassInfo& TBenchStore::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TBenchStore, TComponent>(
      "TBenchStore", [](auto& c) { c.Object("StoredItems", &TBenchStore::GetItems); });
  return info;
}

class TBenchForm : public TComponent {
  VCL_CLASS(TBenchForm, TComponent)
 public:
  TBenchForm() : TComponent(nullptr) {}
  int32_t ClientWidth = 444, ClientHeight = 383;
  TBenchStore* Grafika = nullptr;
};

const TClassInfo& TBenchForm::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TBenchForm, TComponent>("TBenchForm", [](auto& c) {
    c.Integer("ClientWidth", &TBenchForm::ClientWidth);
    c.Integer("ClientHeight", &TBenchForm::ClientHeight);
    c.Field("Grafika", &TBenchForm::Grafika);
  });
  return info;
}

// One large compressed background and eighteen small pictures, as in the real store.
const std::vector<uint8_t>& SampleForm() {
  // Built once, on the first call. Each benchmark calls this before its loop, so generating the
  // data is never timed.
  static const std::vector<uint8_t> bytes = [] {
    TBenchForm form;
    form.SetName("ZelmorOkno");
    // The form owns the store, so there is no delete.
    auto* store = new TBenchStore(&form);
    store->SetName("Grafika");
    form.Grafika = store;
    // The fixed seed gives the same bytes in every run, which keeps results comparable.
    std::mt19937 random(42);
    for (int i = 0; i < 19; ++i) {
      auto* item = static_cast<TBenchItem*>(store->Items.Add());
      item->Name = "item" + std::to_string(i);
      // 97376 + 18 * 1200 = 118976 bytes of item data; names and framing bring the form to about
      // 120 KB.
      const int size = i == 0 ? 97376 : 1200;
      item->Data.SetSize(size);
      for (int b = 0; b < size; ++b) item->Data.Memory()[b] = static_cast<uint8_t>(random());
    }
    return WriteComponentRes(form);
  }();
  return bytes;
}

void BM_ReadFormIntoComponents(benchmark::State& state) {
  const auto& bytes = SampleForm();
  for (auto _ : state) {
    // A new form per iteration starts with no store, so the time includes creating and destroying
    // the components as well as reading.
    TBenchForm form;
    ReadComponentRes(form, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(form.Grafika);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["form_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFormIntoComponents);

void BM_ReadFormTree(benchmark::State& state) {
  const auto& bytes = SampleForm();
  // The same bytes parsed into a plain tree, without live components; the tree's destruction is
  // timed too.
  for (auto _ : state) benchmark::DoNotOptimize(ReadBinaryForm(bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadFormTree);

// The floor: copying the same bytes once.
void BM_MemcpyFloor(benchmark::State& state) {
  const auto& bytes = SampleForm();
  // Allocated and zeroed before the loop, so the floor holds neither allocation nor first-touch
  // page faults.
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpyFloor);

}  // namespace
