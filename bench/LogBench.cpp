// The log of the real main window (built from its embedded form, shown on Qt's offscreen
// platform) as it grows to a hundred thousand rows. Every operation is a click on the window's
// own handler followed by Qt handling what it queued, painting included, as between two clicks
// of a user.
//
// - Append: one click of "Next" with the log already holding `rows` rows, with Qt's painting
//   after it (paint:1) or the handler alone (paint:0; the list and its view still take in the
//   new row). The cost must not grow with the log: compare rows:100000 with rows:0.
// - DeleteSelected: select a row of a 100 000-row log (the first, the middle, the last) and
//   click "Delete"; the row is put back, untimed.
// - Clear: click "Clear" on a 100 000-row log; the log is filled again, untimed.
// - SaveAsImage: the picture export of a 100 000-row log, far past the tallest picture JPEG
//   allows, is refused ("JPEG error #41") before anything is drawn or written.
// - The text export of 100 000 rows, beside its floor, is in TextExportBench.
#include <cstdio>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "app/ZelmorKod.h"
#include "bench/OffscreenApplication.h"
#include "log/Export.h"
#include "platform/Exceptions.h"

namespace {

TZelmorOkno& Window() {
  static TZelmorOkno* window = [] {
    SetUpApplication();
    TZelmorOkno* created = nullptr;
    Application().CreateForm(created);
    created->Show();
    QApplication::processEvents();
    return created;
  }();
  return *window;
}

// Brings the log to exactly Rows rows, appending through the handler. A log that is too long is
// cleared first: taking rows off one at a time costs Qt's hidden row header a pass over all of
// its sections each.
void FillTo(TZelmorOkno& window, int Rows) {
  TListItems& items = window.czasy->Items();
  if (items.Count() > Rows) items.Clear();
  while (items.Count() < Rows) window.NextClick(window.Next);
  QApplication::processEvents();
}

void BM_Append(benchmark::State& state) {
  TZelmorOkno& window = Window();
  const int rows = static_cast<int>(state.range(0));
  const bool paint = state.range(1) != 0;
  FillTo(window, rows);
  for (auto _ : state) {
    window.NextClick(window.Next);
    if (paint) QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Append)
    ->ArgsProduct({{0, 1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "paint"})
    ->Iterations(2000);  // the log grows by at most 2000 rows while measured

void BM_DeleteSelected(benchmark::State& state) {
  TZelmorOkno& window = Window();
  constexpr int Rows = 100000;
  const int which = static_cast<int>(state.range(0));
  FillTo(window, Rows);
  for (auto _ : state) {
    state.PauseTiming();
    FillTo(window, Rows);
    const int index = which == 0 ? 0 : which == 1 ? Rows / 2 : Rows - 1;
    window.czasy->SetSelected(window.czasy->Items().Item(index));
    QApplication::processEvents();
    state.ResumeTiming();
    window.UsunZaznaczoneClick(window.UsunZaznaczone);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_DeleteSelected)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("first/middle/last")
    ->Unit(benchmark::kMicrosecond);

void BM_Clear(benchmark::State& state) {
  TZelmorOkno& window = Window();
  constexpr int Rows = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    FillTo(window, Rows);
    state.ResumeTiming();
    window.UsunWszystkieClick(window.UsunWszystkie);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveAsImageRefused(benchmark::State& state) {
  TZelmorOkno& window = Window();
  FillTo(window, 100000);
  const char* path = "log-bench.jpg";
  for (auto _ : state) {
    try {
      WriteLogPicture(ReadLogTexts(*window.czasy), 96, path);
      state.SkipWithError("a 100 000-row picture was written");
    } catch (const Exception&) {
    }
  }
  std::remove(path);
}
BENCHMARK(BM_SaveAsImageRefused)->Unit(benchmark::kMillisecond);

}  // namespace
