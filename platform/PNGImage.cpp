#include "platform/PNGImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <png.h>
#include <string>
#include <utility>

// libpng reports errors by calling our error handler, which must not return: it longjmps back
// to the setjmp in Decode() or Encode(). A C++ exception must never unwind through libpng's C
// frames, so everything that can throw inside a callback is caught there and kept, the longjmp
// happens, and the exception is thrown again only after libpng has returned. The frames the
// longjmp crosses (the callbacks, the row helpers, Decode and Encode themselves) hold nothing
// that needs destroying; the png structs and every buffer belong to a job object further up,
// which frees them on every path.

namespace {

constexpr const char* SInvalidImage = "Invalid PNG image: %s";
constexpr const char* SUnsupportedImage = "Unsupported PNG image: %s";
constexpr const char* STooLarge =
    "PNG image too large: %u x %u pixels (at most %d pixels a side and %lld in all)";
constexpr const char* STooShort =
    "Invalid PNG image: %u x %u pixels cannot be held in the %lld bytes that follow its header";
constexpr const char* STruncated = "the data ends too early";
constexpr const char* SStreamFailed = "the stream failed";
constexpr const char* SBadKind = "colour type %u with bit depth %u (only 8-bit RGB or RGBA)";
constexpr const char* SBadSize = "%d x %d pixels";
constexpr const char* SRowIndex = "PNG image row index out of range (%d)";
constexpr const char* SSaveEmpty = "Cannot save an empty PNG image";
constexpr const char* SNoMemory = "Out of memory for the PNG image";

// Ancillary chunks (text, ICC profiles) may claim at most this much memory each.
constexpr png_alloc_size_t kChunkMallocMax = 8 * 1000 * 1000;
// Deflate cannot expand its input more than 1032 times (a 258-byte match in two bits).
constexpr int64_t kMaxInflateRatio = 1032;

// The error and warning texts libpng gives us, and the stream's own exception.
struct PngIo {
  TStream* Stream = nullptr;
  std::exception_ptr StreamError;
  char Error[256] = {};
  char Warning[256] = {};
};

void CopyText(char (&To)[256], const char* Text) {
  std::snprintf(To, sizeof To, "%s", Text != nullptr ? Text : "");
}

[[noreturn]] void OnError(png_structp Png, png_const_charp Message) {
  CopyText(static_cast<PngIo*>(png_get_error_ptr(Png))->Error, Message);
  png_longjmp(Png, 1);
}

// Warnings are not shown; the last one is kept because libpng explains a bad IHDR in warnings
// and then fails with a bare "Invalid IHDR data".
void OnWarning(png_structp Png, png_const_charp Message) {
  CopyText(static_cast<PngIo*>(png_get_error_ptr(Png))->Warning, Message);
}

void ReadData(png_structp Png, png_bytep Data, size_t Length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(Png));
  bool failed = false;
  bool ended = false;
  try {
    while (Length > 0) {
      const int64_t got = io->Stream->Read(Data, static_cast<int64_t>(Length));
      if (got <= 0) {
        ended = true;
        break;
      }
      Data += got;
      Length -= static_cast<size_t>(got);
    }
  } catch (...) {
    io->StreamError = std::current_exception();
    failed = true;
  }
  if (failed) png_error(Png, SStreamFailed);
  if (ended) png_error(Png, STruncated);
}

void WriteData(png_structp Png, png_bytep Data, size_t Length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(Png));
  bool failed = false;
  try {
    io->Stream->WriteBuffer(Data, static_cast<int64_t>(Length));
  } catch (...) {
    io->StreamError = std::current_exception();
    failed = true;
  }
  if (failed) png_error(Png, SStreamFailed);
}

void FlushData(png_structp) {}

// How many bytes the stream holds after its position, or -1 when it cannot tell.
int64_t RemainingBytes(TStream& Stream) {
  try {
    return Stream.Size() - Stream.Position();
  } catch (...) {
    return -1;
  }
}

// Bytes of colour samples in one row: 3 a pixel, rounded up to a multiple of 4.
size_t ColourStride(int Width) {
  return (static_cast<size_t>(Width) * 3 + 3) & ~size_t{3};
}

}  // namespace

// The samples. Rows lie bottom-up: row Y starts (Height - 1 - Y) strides into each buffer.
struct TPNGObject::Storage {
  size_t Stride = 0;
  std::unique_ptr<uint8_t[]> Colour;
  std::unique_ptr<uint8_t[]> Alpha;  // Width bytes a row; RGBA only
};

namespace {

// Fresh storage for Size bytes of samples and the spare bytes after them, which are always 0;
// Zeroed clears the samples too, otherwise the caller writes every row.
std::unique_ptr<uint8_t[]> Allocate(size_t Size, bool Zeroed) {
  const size_t total = Size + TPNGObject::SpareBytes;
  std::unique_ptr<uint8_t[]> block(Zeroed ? new uint8_t[total]() : new uint8_t[total]);
  if (!Zeroed) std::memset(block.get() + Size, 0, TPNGObject::SpareBytes);
  return block;
}

// Everything one load holds; the destructor frees libpng's structs on every path.
struct ReadJob {
  PngIo Io;
  png_structp Png = nullptr;
  png_infop Info = nullptr;

  // What Decode() found and produced.
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  bool Alpha = false;
  std::string Refusal;  // set by Decode() when it refuses the image itself
  size_t Stride = 0;
  std::unique_ptr<uint8_t[]> Colour;
  std::unique_ptr<uint8_t[]> AlphaRows;
  std::unique_ptr<uint8_t[]> Interleaved;    // RGBA rows as libpng gives them
  std::unique_ptr<png_bytep[]> RowPointers;  // for interlaced images

  ~ReadJob() { png_destroy_read_struct(&Png, &Info, nullptr); }

  uint8_t* ColourRow(png_uint_32 Y) const { return Colour.get() + (Height - 1 - Y) * Stride; }
  uint8_t* AlphaRow(png_uint_32 Y) const { return AlphaRows.get() + (Height - 1 - Y) * Width; }
  uint8_t* InterleavedRow(png_uint_32 Y) const { return Interleaved.get() + Y * Width * 4; }
};

// Splits interleaved RGBA into the colour row and the alpha row.
void SplitRow(const uint8_t* From, uint8_t* Colour, uint8_t* Alpha, png_uint_32 Width) {
  for (png_uint_32 x = 0; x < Width; ++x) {
    Colour[0] = From[0];
    Colour[1] = From[1];
    Colour[2] = From[2];
    *Alpha++ = From[3];
    Colour += 3;
    From += 4;
  }
}

// Checks the header's size against the limits and against what the stream still holds, and
// sets Refusal when it is out of bounds. Nothing of the size has been allocated yet.
void CheckSize(ReadJob& Job, int BitDepth, int Channels) {
  if (TPNGObject::TooLarge(Job.Width, Job.Height)) {
    Job.Refusal = Format(STooLarge, Job.Width, Job.Height, TPNGObject::MaxDimension,
                         static_cast<long long>(TPNGObject::MaxPixels));
    return;
  }
  // The image data that follows must inflate to at least every pixel's bits; a header that
  // claims more than the rest of the stream could ever hold is refused before allocating.
  const int64_t remaining = RemainingBytes(*Job.Io.Stream);
  if (remaining < 0) return;
  const int64_t rawBits = int64_t{Job.Width} * Job.Height * Channels * BitDepth;
  if (rawBits / 8 > (remaining + 1) * kMaxInflateRatio)
    Job.Refusal = Format(STooShort, Job.Width, Job.Height, static_cast<long long>(remaining));
}

void AllocateRows(ReadJob& Job, bool Interlaced) {
  Job.Stride = ColourStride(static_cast<int>(Job.Width));
  Job.Colour = Allocate(Job.Stride * Job.Height, false);
  // The padding at the end of each row is never written by libpng.
  const size_t used = size_t{Job.Width} * 3;
  for (png_uint_32 y = 0; y < Job.Height; ++y)
    std::memset(Job.ColourRow(y) + used, 0, Job.Stride - used);
  if (Job.Alpha) Job.AlphaRows = Allocate(size_t{Job.Width} * Job.Height, false);
  if (Interlaced) {
    if (Job.Alpha) Job.Interleaved = Allocate(size_t{Job.Width} * Job.Height * 4, false);
    Job.RowPointers.reset(new png_bytep[Job.Height]);
    for (png_uint_32 y = 0; y < Job.Height; ++y)
      Job.RowPointers[y] = Job.Alpha ? Job.InterleavedRow(y) : Job.ColourRow(y);
  } else if (Job.Alpha) {
    Job.Interleaved = Allocate(size_t{Job.Width} * 4, false);
  }
}

void ReadRows(ReadJob& Job, bool Interlaced) {
  if (Interlaced) {
    png_read_image(Job.Png, Job.RowPointers.get());
    if (Job.Alpha)
      for (png_uint_32 y = 0; y < Job.Height; ++y)
        SplitRow(Job.InterleavedRow(y), Job.ColourRow(y), Job.AlphaRow(y), Job.Width);
    return;
  }
  for (png_uint_32 y = 0; y < Job.Height; ++y) {
    if (!Job.Alpha) {
      png_read_row(Job.Png, Job.ColourRow(y), nullptr);
    } else {
      png_read_row(Job.Png, Job.Interleaved.get(), nullptr);
      SplitRow(Job.Interleaved.get(), Job.ColourRow(y), Job.AlphaRow(y), Job.Width);
    }
  }
}

// The libpng part of a load. Returns false when libpng failed (its text is in Job.Io.Error) or
// the image was refused (Job.Refusal). Only trivially destructible locals: see the top.
bool Decode(ReadJob& Job) {
  if (setjmp(png_jmpbuf(Job.Png))) return false;
  png_read_info(Job.Png, Job.Info);

  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(Job.Png, Job.Info, &Job.Width, &Job.Height, &bitDepth, &colorType, &interlace,
               nullptr, nullptr);
  CheckSize(Job, bitDepth, png_get_channels(Job.Png, Job.Info));
  if (!Job.Refusal.empty()) return false;

  // Everything becomes 8-bit RGB, or RGBA where the image has any transparency.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Job.Png);
  if (png_get_valid(Job.Png, Job.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(Job.Png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(Job.Png);
    png_set_gray_to_rgb(Job.Png);
  }
  if (bitDepth == 16) png_set_scale_16(Job.Png);
  const bool interlaced = interlace != PNG_INTERLACE_NONE;
  if (interlaced) png_set_interlace_handling(Job.Png);
  png_read_update_info(Job.Png, Job.Info);

  const unsigned outType = png_get_color_type(Job.Png, Job.Info);
  const unsigned outDepth = png_get_bit_depth(Job.Png, Job.Info);
  if (outDepth != 8 || (outType != PNG_COLOR_TYPE_RGB && outType != PNG_COLOR_TYPE_RGBA)) {
    Job.Refusal = Format(SUnsupportedImage, Format(SBadKind, outType, outDepth).c_str());
    return false;
  }
  Job.Alpha = outType == PNG_COLOR_TYPE_RGBA;

  AllocateRows(Job, interlaced);
  ReadRows(Job, interlaced);
  // Reads up to IEND, so a file cut short after its last row is refused too.
  png_read_end(Job.Png, nullptr);
  return true;
}

// Everything one save holds.
struct WriteJob {
  PngIo Io;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::unique_ptr<uint8_t[]> Interleaved;  // one RGBA row

  ~WriteJob() { png_destroy_write_struct(&Png, &Info); }
};

void WriteRows(WriteJob& Job, const TPNGObject& Picture) {
  const int width = Picture.Width();
  for (int y = 0; y < Picture.Height(); ++y) {
    const uint8_t* colour = Picture.Scanline(y);
    if (Picture.ColorType() == COLOR_RGB) {
      png_write_row(Job.Png, colour);
      continue;
    }
    const uint8_t* alpha = Picture.AlphaScanline(y);
    uint8_t* out = Job.Interleaved.get();
    for (int x = 0; x < width; ++x, colour += 3, out += 4) {
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out[3] = alpha[x];
    }
    png_write_row(Job.Png, Job.Interleaved.get());
  }
}

bool Encode(WriteJob& Job, const TPNGObject& Picture) {
  if (setjmp(png_jmpbuf(Job.Png))) return false;
  png_set_IHDR(Job.Png, Job.Info, static_cast<png_uint_32>(Picture.Width()),
               static_cast<png_uint_32>(Picture.Height()), 8, static_cast<int>(Picture.ColorType()),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Job.Png, Job.Info);
  WriteRows(Job, Picture);
  png_write_end(Job.Png, nullptr);
  return true;
}

// The message for a failure inside libpng.
std::string LibpngFailure(const PngIo& Io) {
  std::string why = Io.Error;
  const std::string warning = Io.Warning;
  // A bad IHDR is explained in a warning just before the error.
  if (why == "Invalid IHDR data" && warning.find("IHDR") != std::string::npos) {
    if (warning.find("exceeds user limit") != std::string::npos)
      return Format("PNG image too large: %s (at most %d pixels a side)", warning.c_str(),
                    TPNGObject::MaxDimension);
    why += " (" + warning + ")";
  }
  return Format(SInvalidImage, why.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPNGObject

TPNGObject::TPNGObject() = default;
TPNGObject::~TPNGObject() = default;

TPNGObject::TPNGObject(const TPNGObject& Source)
    : FWidth(Source.FWidth), FHeight(Source.FHeight), FColorType(Source.FColorType) {
  if (!Source.FStorage) return;
  const Storage& from = *Source.FStorage;
  auto to = std::make_unique<Storage>();
  to->Stride = from.Stride;
  const size_t colourSize = from.Stride * static_cast<size_t>(FHeight);
  to->Colour = Allocate(colourSize, false);
  std::memcpy(to->Colour.get(), from.Colour.get(), colourSize);
  if (from.Alpha) {
    const size_t alphaSize = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    to->Alpha = Allocate(alphaSize, false);
    std::memcpy(to->Alpha.get(), from.Alpha.get(), alphaSize);
  }
  FStorage = std::move(to);
}

TPNGObject::TPNGObject(TPNGObject&& Source) noexcept {
  Swap(Source);
}

TPNGObject& TPNGObject::operator=(const TPNGObject& Source) {
  Assign(Source);
  return *this;
}

TPNGObject& TPNGObject::operator=(TPNGObject&& Source) noexcept {
  TPNGObject(std::move(Source)).Swap(*this);
  return *this;
}

void TPNGObject::Swap(TPNGObject& Other) noexcept {
  std::swap(FWidth, Other.FWidth);
  std::swap(FHeight, Other.FHeight);
  std::swap(FColorType, Other.FColorType);
  std::swap(FStorage, Other.FStorage);
}

void TPNGObject::Assign(const TPNGObject& Source) {
  if (&Source == this) return;
  TPNGObject(Source).Swap(*this);
}

void TPNGObject::CreateBlank(unsigned ColorType, unsigned BitDepth, int Width, int Height) {
  Create(ColorType, BitDepth, Width, Height, true);
}

void TPNGObject::CreateForWriting(unsigned ColorType, int Width, int Height) {
  Create(ColorType, 8, Width, Height, false);
}

void TPNGObject::Create(unsigned ColorType, unsigned BitDepth, int Width, int Height, bool Zeroed) {
  if ((ColorType != COLOR_RGB && ColorType != COLOR_RGBALPHA) || BitDepth != 8)
    throw EPNGError(Format(SUnsupportedImage, Format(SBadKind, ColorType, BitDepth).c_str()));
  if (Width < 0 || Height < 0 || (Width == 0) != (Height == 0))
    throw EPNGError(Format(SUnsupportedImage, Format(SBadSize, Width, Height).c_str()));
  if (TooLarge(Width, Height))
    throw EPNGError(Format(STooLarge, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                           MaxDimension, static_cast<long long>(MaxPixels)));
  TPNGObject blank;
  blank.FColorType = ColorType;
  if (Width > 0) {
    try {
      auto storage = std::make_unique<Storage>();
      storage->Stride = ColourStride(Width);
      storage->Colour = Allocate(storage->Stride * static_cast<size_t>(Height), Zeroed);
      if (ColorType == COLOR_RGBALPHA)
        storage->Alpha = Allocate(static_cast<size_t>(Width) * static_cast<size_t>(Height), Zeroed);
      // Left unzeroed, the padding at the end of each colour row is still cleared: copies
      // carry it along, and it should say the same every time.
      const size_t used = static_cast<size_t>(Width) * 3;
      if (!Zeroed && storage->Stride > used)
        for (int y = 0; y < Height; ++y)
          std::memset(storage->Colour.get() + y * storage->Stride + used, 0,
                      storage->Stride - used);
      blank.FStorage = std::move(storage);
    } catch (const std::bad_alloc&) {
      throw EPNGError(SNoMemory);
    }
    blank.FWidth = Width;
    blank.FHeight = Height;
  }
  Swap(blank);
}

void TPNGObject::LoadFromStream(TStream& Stream) {
  ReadJob job;
  job.Io.Stream = &Stream;
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.Io, OnError, OnWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  if (job.Info == nullptr) throw EPNGError(SNoMemory);
  png_set_read_fn(job.Png, &job.Io, ReadData);
  png_set_user_limits(job.Png, MaxDimension, MaxDimension);
  png_set_chunk_malloc_max(job.Png, kChunkMallocMax);
  // The chunks that describe rather than make the picture are skipped unread. libpng reads each
  // into a buffer of the size its header claims, and the size limit above only warns for them
  // (a "benign" error), so a forged sPLT header asked for 1.9 GB before the stream ran out.
  // libpng takes the names five bytes apiece, each with its terminating zero.
  static constexpr char kSkipped[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf";
  png_set_keep_unknown_chunks(job.Png, PNG_HANDLE_CHUNK_NEVER,
                              reinterpret_cast<png_const_bytep>(kSkipped), sizeof kSkipped / 5);

  bool decoded = false;
  try {
    decoded = Decode(job);
  } catch (const std::bad_alloc&) {
    throw EPNGError(SNoMemory);
  }
  if (!decoded) {
    if (job.Io.StreamError) std::rethrow_exception(job.Io.StreamError);
    if (!job.Refusal.empty()) throw EPNGError(job.Refusal);
    throw EPNGError(LibpngFailure(job.Io));
  }

  TPNGObject loaded;
  loaded.FStorage = std::make_unique<Storage>();
  loaded.FStorage->Stride = job.Stride;
  loaded.FStorage->Colour = std::move(job.Colour);
  loaded.FStorage->Alpha = std::move(job.AlphaRows);
  loaded.FWidth = static_cast<int>(job.Width);
  loaded.FHeight = static_cast<int>(job.Height);
  loaded.FColorType = job.Alpha ? COLOR_RGBALPHA : COLOR_RGB;
  Swap(loaded);
}

void TPNGObject::SaveToStream(TStream& Stream) const {
  if (Empty()) throw EPNGError(SSaveEmpty);
  WriteJob job;
  job.Io.Stream = &Stream;
  job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.Io, OnError, OnWarning);
  if (job.Png != nullptr) job.Info = png_create_info_struct(job.Png);
  if (job.Info == nullptr) throw EPNGError(SNoMemory);
  png_set_write_fn(job.Png, &job.Io, WriteData, FlushData);
  if (FColorType == COLOR_RGBALPHA)
    job.Interleaved = Allocate(static_cast<size_t>(FWidth) * 4, false);

  if (!Encode(job, *this)) {
    if (job.Io.StreamError) std::rethrow_exception(job.Io.StreamError);
    throw EPNGError(Format("Cannot write PNG image: %s", job.Io.Error));
  }
}

uint8_t* TPNGObject::Scanline(int Y) {
  return const_cast<uint8_t*>(std::as_const(*this).Scanline(Y));
}

const uint8_t* TPNGObject::Scanline(int Y) const {
  if (Y < 0 || Y >= FHeight) throw EPNGError(Format(SRowIndex, Y));
  return FStorage->Colour.get() + static_cast<size_t>(FHeight - 1 - Y) * FStorage->Stride;
}

uint8_t* TPNGObject::AlphaScanline(int Y) {
  return const_cast<uint8_t*>(std::as_const(*this).AlphaScanline(Y));
}

const uint8_t* TPNGObject::AlphaScanline(int Y) const {
  if (Y < 0 || Y >= FHeight) throw EPNGError(Format(SRowIndex, Y));
  if (!FStorage->Alpha) return nullptr;
  return FStorage->Alpha.get() + static_cast<size_t>(FHeight - 1 - Y) * static_cast<size_t>(FWidth);
}
