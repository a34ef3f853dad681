// Fuzzes the PNG reader, and through a picture it accepts, the writer and the hand's rotation.
//
// Input: one selector byte, an angle, then the PNG bytes. An even selector takes the angle
// from the next two bytes in hundredths of a degree; an odd one takes the next eight bytes as
// a double, NaN, infinities and huge values included. Bit 2 of the selector leaves the
// chunks' CRCs as they are (bit 1 is not used); otherwise they are made right first, so that
// mutated chunks get past libpng's checksum test to the code behind it.
//
// Any input may be refused with EPNGError. What the reader accepts must be a well-formed
// picture; it must save and load back the same; and its rotation must match a plain
// pixel-by-pixel rotation written here. A failure of any of these aborts, which libFuzzer
// reports as a crash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "timing/HandAngle.h"
#include "timing/HandRotation.h"

// The fuzz build links only the GUI-free library; the rotation, its fills and its angle have no
// GUI either.
#include "timing/HandAngle.cpp"
#include "timing/HandRotation.cpp"
#include "timing/HandTurnContent.cpp"

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "PNGImageFuzz: %s\n", What);
  std::abort();
}

// Recomputes the CRC of every whole chunk after the signature.
void FixChunkCrcs(std::vector<uint8_t>& Png) {
  size_t at = 8;
  while (at + 12 <= Png.size()) {
    const uint32_t length = uint32_t{Png[at]} << 24 | uint32_t{Png[at + 1]} << 16 |
                            uint32_t{Png[at + 2]} << 8 | Png[at + 3];
    if (length > Png.size() - at - 12) return;
    const uLong crc = crc32(0, &Png[at + 4], length + 4);
    for (int i = 0; i < 4; ++i)
      Png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

bool SamePixels(const TPNGObject& A, const TPNGObject& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.ColorType() != B.ColorType())
    return false;
  for (int y = 0; y < A.Height(); ++y) {
    if (std::memcmp(A.Scanline(y), B.Scanline(y), 3 * static_cast<size_t>(A.Width())) != 0)
      return false;
    if (A.ColorType() == COLOR_RGBALPHA &&
        std::memcmp(A.AlphaScanline(y), B.AlphaScanline(y), static_cast<size_t>(A.Width())) != 0)
      return false;
  }
  return true;
}

// The rotation pixel by pixel, rows by index, no shortcuts.
TPNGObject PlainTurn(const TPNGObject& Source, double Angle) {
  const double a = NormalizeAngle(Angle);
  const auto rad =
      static_cast<double>(-(static_cast<long double>(a) * 6.28318530717958647703L) / 360.0L);
  const auto s = static_cast<float>(std::sin(rad));
  const auto c = static_cast<float>(std::cos(rad));
  const int64_t W = Source.Width(), H = Source.Height();
  if (!(std::fabs(rad) * static_cast<double>(W > H ? W : H) > 1.0)) return Source;
  const auto R = [](double v) { return static_cast<int64_t>(std::nearbyint(v)); };
  const int64_t DW = std::llabs(R(H * double{s})) + std::llabs(R(W * double{c}));
  const int64_t DH = std::llabs(R(W * double{s})) + std::llabs(R(H * double{c}));
  TPNGObject dest;
  dest.CreateBlank(Source.ColorType(), 8, static_cast<int>(DW), static_cast<int>(DH));
  const bool alpha = Source.ColorType() == COLOR_RGBALPHA;
  const uint8_t* corner = Source.Scanline(static_cast<int>(H - 1));
  for (int64_t y = 0; y < DH; ++y) {
    for (int64_t x = 0; x < DW; ++x) {
      const double dx2 = static_cast<double>(2 * x + 1 - DW);
      const double dy2 = static_cast<double>(2 * y + 1 - DH);
      const int64_t sx = (R(dx2 * double{c} - dy2 * double{s}) + W - 1) / 2;
      const int64_t sy = (R(dx2 * double{s} + dy2 * double{c}) + H - 1) / 2;
      const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
      const uint8_t* from = inside ? Source.Scanline(static_cast<int>(sy)) + 3 * sx : corner;
      std::memcpy(dest.Scanline(static_cast<int>(y)) + 3 * x, from, 3);
      if (alpha)
        dest.AlphaScanline(static_cast<int>(y))[x] =
            inside ? Source.AlphaScanline(static_cast<int>(sy))[sx] : 0;
    }
  }
  return dest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t selector = Data[0];
  double angle = 0;
  size_t skip = 1;
  if ((selector & 1) == 0) {
    if (Size < 3) return 0;
    angle = (Data[1] | Data[2] << 8) / 100.0;
    skip = 3;
  } else {
    if (Size < 9) return 0;
    std::memcpy(&angle, Data + 1, 8);
    skip = 9;
  }

  std::vector<uint8_t> png(Data + skip, Data + Size);
  if ((selector & 4) == 0) FixChunkCrcs(png);
  TMemoryStream stream;
  stream.Adopt(std::move(png));
  TPNGObject picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const EPNGError&) {
    return 0;
  }

  if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > TPNGObject::MaxDimension ||
      picture.Height() > TPNGObject::MaxDimension)
    Fail("a picture was loaded with an impossible size");
  if (picture.ColorType() != COLOR_RGB && picture.ColorType() != COLOR_RGBALPHA)
    Fail("a picture was loaded with another colour type");
  if ((picture.AlphaScanline(0) != nullptr) != (picture.ColorType() == COLOR_RGBALPHA))
    Fail("alpha rows do not match the colour type");

  try {
    TMemoryStream saved;
    picture.SaveToStream(saved);
    saved.SetPosition(0);
    TPNGObject again;
    again.LoadFromStream(saved);
    if (!SamePixels(again, picture)) Fail("a saved picture loads back different");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("a loaded picture could not be saved and loaded back");
  }

  // The plain rotation is slow; big pictures are only turned, not checked pixel by pixel.
  const bool check = int64_t{picture.Width()} * picture.Height() <= 64 * 64;
  TPNGObject turned;
  try {
    RotatePngImage(picture, turned, angle);
  } catch (const EPNGError&) {
    return 0;  // a turned picture over the size limits
  }
  if (check && !SamePixels(turned, PlainTurn(picture, angle)))
    Fail("the rotation differs from the plain one");
  RotatePngImage(picture, picture, angle);
  if (!SamePixels(picture, turned)) Fail("turning a picture in place gives another result");
  return 0;
}
