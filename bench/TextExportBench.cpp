// The text export of a 100 000-row log, from the list to the file on disk, beside its floor:
// writing the same bytes, already made, with one write() to a freshly truncated file. The
// export also reports the heap the list's rows take (rows_heap_MB), and BM_TextExportBytes
// times building the file's block alone.
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/OffscreenApplication.h"
#include "log/Export.h"

namespace {

constexpr int Rows = 100000;

// The heap the list's rows took, in bytes.
size_t RowsHeap = 0;

// A list of Rows rows as the stopwatch fills it.
TListView& FullList() {
  static TListView* list = [] {
    SetUpApplication();
    auto* view = new TListView(nullptr);
    const size_t before = mallinfo2().uordblks;
    for (const char* caption : {"#", "Time", "Action"})
      static_cast<TListColumn*>(view->Columns()->Add())->SetCaption(caption);
    for (int i = 1; i <= Rows; ++i) {
      TListItem* row = view->Items().Add();
      row->SetCaption(std::to_string(i));
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", i / 360000 % 24, i / 6000 % 60,
                    i / 100 % 60, i % 1000);
      row->AddSubItem(time);
      row->AddSubItem(i % 7 == 0 ? "Stop" : "Next");
    }
    RowsHeap = mallinfo2().uordblks - before;
    return view;
  }();
  return *list;
}

const std::string Path = "text-export-bench.txt";

void BM_TextExport(benchmark::State& state) {
  TListView& list = FullList();
  for (auto _ : state) WriteLogText(list, Path);
  state.counters["rows_heap_MB"] = static_cast<double>(RowsHeap) / 1e6;
  state.SetBytesProcessed(state.iterations() * TextExportBytes(list).size());
  std::remove(Path.c_str());
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);

// The block alone, from the list, without the file.
void BM_TextExportBytes(benchmark::State& state) {
  TListView& list = FullList();
  for (auto _ : state) benchmark::DoNotOptimize(TextExportBytes(list));
}
BENCHMARK(BM_TextExportBytes)->Unit(benchmark::kMillisecond);

void BM_OneWriteFloor(benchmark::State& state) {
  const std::string bytes = TextExportBytes(FullList());
  for (auto _ : state) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      state.SkipWithError("write failed");
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  std::remove(Path.c_str());
}
BENCHMARK(BM_OneWriteFloor)->Unit(benchmark::kMillisecond);

}  // namespace
