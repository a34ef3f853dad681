// One read-out of the stopwatch as a timer tick computes it: two reads of the performance
// counter, the days since the start and the text, against a plain snprintf of a read-out of
// fixed numbers as the floor for producing the same twelve characters.
#include <cstdint>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/PerformanceCounter.h"
#include "timing/ElapsedTime.h"

namespace {

void BM_ReadOut(benchmark::State& State) {
  const double period = 1.0 / static_cast<double>(QueryPerformanceFrequency());
  // Started three and a half hours ago, so every field of the text has digits to write.
  const int64_t start = QueryPerformanceCounter() - int64_t{12600} * QueryPerformanceFrequency();
  char separator = ':';
  for (auto _ : State) {
    const int64_t tick = QueryPerformanceCounter();
    benchmark::DoNotOptimize(tick);
    const int64_t now = QueryPerformanceCounter();
    std::string text = FormatReadOut(ElapsedDaysBetween(start, now, period), separator);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(separator);
  }
}
BENCHMARK(BM_ReadOut);

void BM_SnprintfFloor(benchmark::State& State) {
  int hours = 3, minutes = 30, seconds = 12, millis = 345;
  char text[16];
  for (auto _ : State) {
    // Passing the numbers through DoNotOptimize keeps the compiler from formatting them once
    // at compile time.
    benchmark::DoNotOptimize(hours);
    benchmark::DoNotOptimize(minutes);
    benchmark::DoNotOptimize(seconds);
    benchmark::DoNotOptimize(millis);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hours, minutes, seconds, millis);
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnprintfFloor);

}  // namespace
