// The picture export of the longest log a JPEG can hold (2517 rows at 96 dpi, 560 x 65492
// pixels): the whole of EncodeLogPicture, drawing included, beside libjpeg's own cjpeg
// encoding the same raster from a PPM file with the same settings (-dct float -quality 92
// -baseline), timed as a whole process: started, run and waited for. Both are timed on the
// wall clock, in the same run.
//
// BM_ExportPeakMemory reports how far one export raises the process's peak resident memory
// above what it held just before (the kernel's high-water mark is reset through
// /proc/self/clear_refs first). It runs first, before anything here has held a whole raster.
//
// BM_WholeRasterExport is the simple way the export is held to: the whole picture drawn at
// once, then encoded. It shows what drawing band by band costs or saves.
//
// Run with --benchmark_repetitions=N and read the medians.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/OffscreenApplication.h"
#include "log/ImageExport.h"
#include "log/LogTexts.h"
#include "platform/JPEGImage.h"

extern char** environ;

namespace {

constexpr int kRows = 2517;
constexpr double kDpi = 96;

// The log's texts, and the strings they view.
struct BenchLog {
  std::vector<std::string> Strings;
  TLogTexts Texts;
};

// Rows as the stopwatch writes them: the running number, a lap time, mostly "Next".
const TLogTexts& LargestLog() {
  static const BenchLog log = [] {
    BenchLog made;
    made.Strings.reserve(2 * kRows);
    for (int i = 0; i < kRows; ++i) {
      const int ms = 1234 + i * 83'456;
      char time[32];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", ms / 3'600'000 % 100,
                    ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
      made.Strings.push_back(std::to_string(i + 1));
      made.Strings.push_back(time);
    }
    made.Texts.Captions = {"No.", "Time", "Action"};
    for (int i = 0; i < kRows; ++i)
      made.Texts.Rows.push_back({made.Strings[2 * i], made.Strings[2 * i + 1],
                                 i == 0 ? "Start" : (i == kRows - 1 ? "Stop" : "Next")});
    return made;
  }();
  return log.Texts;
}

// The kernel's figures for this process, in kB: "VmRSS" or "VmHWM".
long StatusKb(const char* Field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(Field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Resets the peak resident memory to the current one; false where the kernel does not let us.
bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  return clear.good();
}

void BM_ExportPeakMemory(benchmark::State& State) {
  SetUpApplication();
  const TLogTexts& log = LargestLog();
  double above = 0, idle = 0;
  for (auto _ : State) {
    if (!ResetPeakMemory()) {
      State.SkipWithError("cannot reset the peak memory (/proc/self/clear_refs)");
      return;
    }
    const long before = StatusKb("VmRSS");
    const std::vector<uint8_t> jpeg = EncodeLogPicture(log, kDpi);
    benchmark::DoNotOptimize(jpeg.data());
    above = static_cast<double>(StatusKb("VmHWM") - before) / 1024;
    idle = static_cast<double>(before) / 1024;
  }
  State.counters["peak_MB_above_idle"] = above;
  State.counters["idle_MB"] = idle;
}
BENCHMARK(BM_ExportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EncodeLogPicture(benchmark::State& State) {
  SetUpApplication();
  const TLogTexts& log = LargestLog();
  size_t bytes = 0;
  for (auto _ : State) {
    const std::vector<uint8_t> jpeg = EncodeLogPicture(log, kDpi);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  State.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeLogPicture)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same raster as a PPM file for cjpeg, written once and removed when the program ends.
struct PeerFiles {
  std::string Dir;
  std::string Ppm;
  std::string Jpeg;
  bool Ready = false;

  PeerFiles() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vintaro-export-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    Dir = pattern;
    Ppm = Dir + "/log.ppm";
    Jpeg = Dir + "/log.jpg";
    const TBitmap picture = DrawLogPicture(LargestLog(), kDpi);
    std::FILE* file = std::fopen(Ppm.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
      std::fwrite(picture.ScanLine(y), 1, static_cast<size_t>(picture.Width()) * 3, file);
    Ready = std::fclose(file) == 0;
  }
  ~PeerFiles() {
    if (!Ppm.empty()) std::remove(Ppm.c_str());
    if (!Jpeg.empty()) std::remove(Jpeg.c_str());
    if (!Dir.empty()) rmdir(Dir.c_str());
  }
};

const PeerFiles& Peer() {
  static const PeerFiles files;
  return files;
}

// Runs cjpeg on the PPM file, writing to Output; true when it exits with 0.
bool RunCjpeg(const std::string& Output) {
  std::vector<std::string> args = {"cjpeg",     "-dct",     "float", "-quality", "92",
                                   "-baseline", "-outfile", Output,  Peer().Ppm};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "cjpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CjpegPeer(benchmark::State& State) {
  SetUpApplication();
  if (!Peer().Ready) {
    State.SkipWithError("cannot write the PPM file");
    return;
  }
  // Like for like: cjpeg must write the very bytes the export writes.
  if (!RunCjpeg(Peer().Jpeg)) {
    State.SkipWithError("cjpeg did not run (Debian package libjpeg-turbo-progs)");
    return;
  }
  std::ifstream written(Peer().Jpeg, std::ios::binary);
  const std::vector<uint8_t> peer{std::istreambuf_iterator<char>(written), {}};
  State.counters["same_bytes"] = peer == EncodeLogPicture(LargestLog(), kDpi) ? 1 : 0;
  for (auto _ : State) {
    if (!RunCjpeg("/dev/null")) {
      State.SkipWithError("cjpeg failed");
      return;
    }
  }
}
BENCHMARK(BM_CjpegPeer)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WholeRasterExport(benchmark::State& State) {
  SetUpApplication();
  const TLogTexts& log = LargestLog();
  for (auto _ : State) {
    const TBitmap picture = DrawLogPicture(log, kDpi);
    const std::vector<uint8_t> jpeg =
        EncodeJPEG(picture.ScanLine(0), picture.Width(), picture.Height(), picture.BytesPerLine(),
                   ImageExportQuality);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_WholeRasterExport)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
