// The cross-built zlib, libpng and libjpeg-turbo linked statically into one Windows console
// program: each library makes a round trip through memory, and the C++ runtime the program's own
// code relies on (threads, mutexes, exceptions) works without a DLL beside the .exe.
// The Windows build makes it (vintaro_deps_smoke.exe) and scripts/build-windows.sh runs it under
// Wine before the unit tests. Prints one line per check and "N passed, N failed"; exits non-zero
// when any check fails.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <mutex>
#include <png.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

int Passed = 0;
int Failed = 0;

void Check(bool Ok, const std::string& What) {
  std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What.c_str());
  ++(Ok ? Passed : Failed);
}

// A buffer that compresses, but not to nothing: repeats with a long period.
std::vector<unsigned char> SampleBytes(size_t Size) {
  std::vector<unsigned char> Bytes(Size);
  for (size_t i = 0; i < Size; ++i)
    Bytes[i] = static_cast<unsigned char>(((i * i) >> 7) ^ (i % 61));
  return Bytes;
}

void CheckZlib() {
  const std::vector<unsigned char> Plain = SampleBytes(64 * 1024);
  uLongf PackedSize = compressBound(Plain.size());
  std::vector<unsigned char> Packed(PackedSize);
  int Result =
      compress2(Packed.data(), &PackedSize, Plain.data(), Plain.size(), Z_BEST_COMPRESSION);
  Check(Result == Z_OK && PackedSize < Plain.size(), "zlib compresses 64 KiB");

  std::vector<unsigned char> Back(Plain.size());
  uLongf BackSize = Back.size();
  Result = uncompress(Back.data(), &BackSize, Packed.data(), PackedSize);
  Check(Result == Z_OK && BackSize == Plain.size() && Back == Plain,
        "zlib gives the 64 KiB back byte for byte");
  // Headers of one zlib with the archive of another would pass the above and break elsewhere.
  Check(std::strcmp(zlibVersion(), ZLIB_VERSION) == 0,
        std::string("zlib's archive is the version its header names (") + zlibVersion() + ")");
}

// The simplified API: libpng's deflate goes through the static zlib on the way out and back.
void CheckPng() {
  // Red, half-transparent green, invisible blue and a dim colour: alpha kept apart from colour.
  const std::array<unsigned char, 16> Pixels = {255, 0, 0,   255, 0,  255, 0,  128,
                                                0,   0, 255, 0,   10, 20,  30, 40};
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = 2;
  Image.height = 2;
  Image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t Size = 0;
  bool Ok = png_image_write_to_memory(&Image, nullptr, &Size, 0, Pixels.data(), 0, nullptr);
  std::vector<unsigned char> File(Size);
  Ok = Ok && Size > 8 &&
       png_image_write_to_memory(&Image, File.data(), &Size, 0, Pixels.data(), 0, nullptr);
  Check(Ok && png_sig_cmp(File.data(), 0, 8) == 0,
        std::string("libpng writes a 2 x 2 PNG to memory") +
            (Ok ? "" : std::string(": ") + Image.message));
  png_image_free(&Image);
  if (!Ok) return;

  png_image Read{};
  Read.version = PNG_IMAGE_VERSION;
  std::array<unsigned char, 16> Back{};
  Ok = png_image_begin_read_from_memory(&Read, File.data(), Size) && Read.width == 2 &&
       Read.height == 2;
  if (Ok) {
    Read.format = PNG_FORMAT_RGBA;
    Ok = png_image_finish_read(&Read, nullptr, Back.data(), 0, nullptr);
  }
  Check(Ok && Back == Pixels, std::string("libpng reads the same 2 x 2 pixels back") +
                                  (Ok ? "" : std::string(": ") + Read.message));
  png_image_free(&Read);
}

// libjpeg's default error handler prints the message and exits with a failure code, which the
// smoke script reports; nothing here needs to recover from one.
void CheckJpeg() {
  constexpr int Side = 8;
  std::array<unsigned char, Side * Side * 3> Pixels{};
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      unsigned char* p = &Pixels[(y * Side + x) * 3];
      p[0] = static_cast<unsigned char>(40 + 20 * x);
      p[1] = static_cast<unsigned char>(40 + 20 * y);
      p[2] = static_cast<unsigned char>(200 - 10 * (x + y));
    }

  jpeg_error_mgr Errors;
  jpeg_compress_struct Compress;
  Compress.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Compress);
  unsigned char* File = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Compress, &File, &Size);
  Compress.image_width = Side;
  Compress.image_height = Side;
  Compress.input_components = 3;
  Compress.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Compress);
  jpeg_set_quality(&Compress, 95, TRUE);
  // Full-resolution chroma, so the decoded colours can be held to a close tolerance.
  Compress.comp_info[0].h_samp_factor = 1;
  Compress.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&Compress, TRUE);
  while (Compress.next_scanline < Compress.image_height) {
    JSAMPROW Row = &Pixels[Compress.next_scanline * Side * 3];
    jpeg_write_scanlines(&Compress, &Row, 1);
  }
  jpeg_finish_compress(&Compress);
  jpeg_destroy_compress(&Compress);
  Check(Size > 4 && File[0] == 0xFF && File[1] == 0xD8 && File[Size - 2] == 0xFF &&
            File[Size - 1] == 0xD9,
        "libjpeg compresses an 8 x 8 picture into memory (FF D8 ... FF D9)");

  // Decoding runs the SIMD colour conversion and inverse DCT, assembled for the Windows x64
  // calling convention: a wrong register there garbles the pixels or crashes.
  jpeg_decompress_struct Decompress;
  Decompress.err = jpeg_std_error(&Errors);
  jpeg_create_decompress(&Decompress);
  jpeg_mem_src(&Decompress, File, Size);
  jpeg_read_header(&Decompress, TRUE);
  Decompress.out_color_space = JCS_RGB;
  jpeg_start_decompress(&Decompress);
  std::array<unsigned char, Side * Side * 3> Back{};
  bool SizeOk = Decompress.output_width == Side && Decompress.output_height == Side &&
                Decompress.output_components == 3;
  while (SizeOk && Decompress.output_scanline < Decompress.output_height) {
    JSAMPROW Row = &Back[Decompress.output_scanline * Side * 3];
    jpeg_read_scanlines(&Decompress, &Row, 1);
  }
  jpeg_finish_decompress(&Decompress);
  jpeg_destroy_decompress(&Decompress);
  std::free(File);
  int Worst = 0;
  for (size_t i = 0; i < Pixels.size(); ++i)
    Worst = std::max(Worst, std::abs(int(Pixels[i]) - int(Back[i])));
  Check(SizeOk && Worst <= 6,
        "libjpeg decodes it to 8 x 8 pixels within 6 of the original (worst " +
            std::to_string(Worst) + ")");
}

// std::thread and std::mutex exist in MinGW's POSIX-threads model only; with -static,
// winpthread and the unwinder are inside the .exe.
void CheckRuntime() {
  std::mutex Lock;
  int Count = 0;
  std::vector<std::thread> Workers;
  for (int t = 0; t < 4; ++t)
    Workers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        std::lock_guard<std::mutex> Hold(Lock);
        ++Count;
      }
    });
  for (std::thread& w : Workers) w.join();
  Check(Count == 4000, "four std::threads count to 4000 under one std::mutex");

  std::string Caught;
  try {
    throw std::runtime_error("thrown");
  } catch (const std::exception& e) {
    Caught = e.what();
  }
  Check(Caught == "thrown", "a C++ exception is caught");
}

}  // namespace

int main() {
  CheckZlib();
  CheckPng();
  CheckJpeg();
  CheckRuntime();
  std::printf("%d passed, %d failed\n", Passed, Failed);
  return Failed == 0 ? 0 : 1;
}
