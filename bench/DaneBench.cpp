// The asset store's figures, each against a floor measured in the same run:
//
// - the first GetStream of the background picture (510 210 bytes stored at clMax), against
//   zlib's own one-shot uncompress() of the same zlib stream into fresh memory;
// - ItemByName among the nineteen skin items, against a plain case-insensitive scan of the
//   same names.
//
//   build/DaneBench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <strings.h>
#include <vector>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include "assets/Dane.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A stand-in for the background picture: a 444 x 383 Windows bitmap of 24 bits per pixel
// (510 210 bytes with its headers), drawn as the skin is: a flat colour key all around, a shaded
// dial, a panel with a vertical gradient and a figure, with noise on about three in ten of the
// drawn pixels. Deflate at level 9 keeps about a fifth of it, as it does of the real picture.
Bytes BackgroundPicture() {
  constexpr int W = 444, H = 383, Row = W * 3;
  Bytes bmp;
  auto put16 = [&](uint32_t v) {
    bmp.push_back(static_cast<uint8_t>(v));
    bmp.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  bmp.push_back('B');
  bmp.push_back('M');
  put32(54 + Row * H), put32(0), put32(54);
  put32(40), put32(W), put32(H), put16(1), put16(24), put32(0), put32(Row * H), put32(2835),
      put32(2835), put32(0), put32(0);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-12, 12);
  std::bernoulli_distribution noisy(0.29);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int b = 134, g = 48, r = 221;  // the colour key, stored blue first
      const double dx = (x - 108) / 100.0, dy = (y - 275) / 100.0;
      bool drawn = true;
      if (dx * dx + dy * dy < 1.0) {
        r = 200 + (x / 6) % 40, g = 200 + (y / 6) % 40, b = 180;
      } else if (x >= 225 && x <= 440 && y >= 150 && y <= 380) {
        r = 40, g = 80 + y / 3, b = 160;
      } else if ((x - 130) * (x - 130) / 8100.0 + (y - 120) * (y - 120) / 12100.0 < 1.0) {
        r = 30 + (x + y) / 8 % 60, g = 120, b = 60;
      } else {
        drawn = false;
      }
      if (drawn && noisy(random)) {
        const int n = noise(random);
        r = std::clamp(r + n, 0, 255), g = std::clamp(g + n, 0, 255), b = std::clamp(b + n, 0, 255);
      }
      bmp.push_back(static_cast<uint8_t>(b));
      bmp.push_back(static_cast<uint8_t>(g));
      bmp.push_back(static_cast<uint8_t>(r));
    }
  }
  return bmp;
}

// The "StoredItem" value of the picture at clMax, as the form description carries it.
struct StoredPicture {
  StoredPicture() {
    TDane store(nullptr);
    auto* item = static_cast<TDaneItem*>(store.StoredItems()->Add());
    item->SetCompression(clMax);
    TMemoryStream source;
    source.WriteBuffer(Content.data(), static_cast<int64_t>(Content.size()));
    item->LoadContent(&source);
    TMemoryStream value;
    item->WriteStoredItem(value);
    Value = value.Bytes();
    Zlib.assign(Value.begin() + 4, Value.end());
  }
  Bytes Content = BackgroundPicture();
  Bytes Value;  // N, then the zlib stream
  Bytes Zlib;   // the zlib stream alone
};

const StoredPicture& Picture() {
  static const StoredPicture picture;
  return picture;
}

// Each iteration starts from what the form reader leaves: the level recorded and the zlib bytes
// read while the store is loading. That set-up is outside the timed region (PauseTiming costs
// well under a microsecond, against milliseconds of inflating), so the time is GetStream's alone:
// inflating into a temporary stream, then taking the content as the item's bytes.
void BM_FirstGetStream(benchmark::State& state) {
  const StoredPicture& picture = Picture();
  TDane store(nullptr);
  auto* item = static_cast<TDaneItem*>(store.StoredItems()->Add());
  TMemoryStream value;
  value.WriteBuffer(picture.Value.data(), static_cast<int64_t>(picture.Value.size()));
  for (auto _ : state) {
    state.PauseTiming();
    store.SetState(csLoading);
    item->SetCompression(clMax);
    value.SetPosition(0);
    item->ReadStoredItem(value);
    store.ClearState(csLoading);
    state.ResumeTiming();

    TMemoryStream* content = item->GetStream();
    benchmark::DoNotOptimize(content->Memory());
  }
  if (item->GetStream()->Bytes() != picture.Content) state.SkipWithError("wrong content");
  state.counters["stored %"] = 100.0 * static_cast<double>(picture.Zlib.size()) /
                               static_cast<double>(picture.Content.size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.Content.size()));
}
BENCHMARK(BM_FirstGetStream)->Unit(benchmark::kMicrosecond);

// The floor: zlib inflating the same stream in one call into memory allocated for it, as a
// decoder must; the same pause around nothing keeps the two loops alike.
void BM_ZlibUncompressPeer(benchmark::State& state) {
  const StoredPicture& picture = Picture();
  const size_t size = picture.Content.size() + 4;
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    uLongf produced = size;
    if (uncompress(out.get(), &produced, picture.Zlib.data(), picture.Zlib.size()) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.Content.size()));
}
BENCHMARK(BM_ZlibUncompressPeer)->Unit(benchmark::kMicrosecond);

// The names of the window's store, in its order, and as the lookups ask for them in capitals so
// that every comparison has to fold case.
const char* const kNames[] = {"tlo", "wskaz", "punkt", "min0", "min1", "zam1", "zam0",
                              "pa0", "pa1",   "pb0",   "pb1",  "pc0",  "pc1",  "s0",
                              "s1",  "r0",    "r1",    "l0",   "l1"};

std::vector<std::string> SoughtNames() {
  std::vector<std::string> sought;
  for (const char* name : kNames) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    sought.push_back(upper);
  }
  return sought;
}

// One iteration looks up each of the nineteen names once.
void BM_ItemByName(benchmark::State& state) {
  TDane store(nullptr);
  for (const char* name : kNames)
    static_cast<TDaneItem*>(store.StoredItems()->Add())->SetName(name);
  const std::vector<std::string> sought = SoughtNames();
  for (auto _ : state)
    for (const std::string& name : sought) benchmark::DoNotOptimize(store.ItemByName(name));
  state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_ItemByName);

// The floor: a scan of the same names in a vector with strcasecmp.
void BM_StrcasecmpScanPeer(benchmark::State& state) {
  const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  const std::vector<std::string> sought = SoughtNames();
  for (auto _ : state) {
    for (const std::string& name : sought) {
      const std::string* found = nullptr;
      for (const std::string& n : names) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
          found = &n;
          break;
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_StrcasecmpScanPeer);

// A name with Polish letters that no item carries: every comparison goes through Unicode case
// folding, the most a lookup can cost.
void BM_ItemByNameUnicodeMiss(benchmark::State& state) {
  TDane store(nullptr);
  for (const char* name : kNames)
    static_cast<TDaneItem*>(store.StoredItems()->Add())->SetName(name);
  const std::string sought = "ŻÓŁW";
  for (auto _ : state) benchmark::DoNotOptimize(store.ItemByName(sought));
}
BENCHMARK(BM_ItemByNameUnicodeMiss);

}  // namespace
