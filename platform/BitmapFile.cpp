/*
 * Turns the bytes of an uncompressed Windows bitmap into top-down 32-bit pixels. DecodeBitmapFile
 * brings the header kinds to one set of values, prepares a palette or channel masks from them,
 * checks that the pixel rows lie inside the input, and then converts row by row. Bounds checks
 * come before the reads they guard, so moving a read ahead of its check could run past Size. No
 * state is kept between calls, and bad input leaves through Invalid as an exception.
 */
#include "platform/BitmapFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Exceptions.h"

namespace {

constexpr size_t kFileHeader = 14;
// The headers' sizes: core (OS/2 1.x), info, info with the three or four masks (V2, V3), V4, V5.
constexpr uint32_t kCore = 12, kInfo = 40, kInfoV2 = 52, kInfoV3 = 56, kV4 = 108, kV5 = 124;
constexpr uint32_t kRgb = 0, kBitFields = 3;
// Beyond this a picture is taken for a broken header rather than a picture: 2^28 pixels are a
// gigabyte of 32-bit pixels.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

[[noreturn]] void Invalid(const std::string& Why) {
  throw EInvalidGraphic("Bitmap image is not valid: " + Why);
}

// Built from single bytes, so neither the host's byte order nor the alignment of P matters; the
// caller must have checked that both bytes exist.
uint16_t U16(const uint8_t* P) {
  return static_cast<uint16_t>(P[0] | P[1] << 8);
}
// The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as a signed int,
// would reach the sign bit.
uint32_t U32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | static_cast<uint32_t>(P[1]) << 8 |
         static_cast<uint32_t>(P[2]) << 16 | static_cast<uint32_t>(P[3]) << 24;
}

// One channel of a bit-fields pixel: its mask's bits, scaled to 0..255.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  // For mask 0x03E0 the loop stops at Shift 5 and Max becomes 31. A zero mask must return early,
  // since the loop would find no set bit to stop at.
  explicit TChannel(uint32_t AMask = 0) : Mask(AMask) {
    if (!Mask) return;
    while (!((Mask >> Shift) & 1)) ++Shift;
    Max = Mask >> Shift;
  }
  // Adding half of Max rounds to the nearest value: 16 in a five-bit channel gives (16 * 255 + 15)
  // / 31 = 132. An absent channel returns 0 before the division by its zero Max.
  uint32_t Of(uint32_t Pixel) const {
    if (!Mask) return 0;
    return (((Pixel & Mask) >> Shift) * 255 + Max / 2) / Max;
  }
};

// With the trailing zeros gone, a single run of ones plus one shares no bit with itself: 0x1F &
// 0x20 is 0, but 5 & 6 is 4, so 5 is refused. Zero passes, as it means an absent channel.
bool Contiguous(uint32_t Mask) {
  if (!Mask) return true;
  while (!(Mask & 1)) Mask >>= 1;
  return (Mask & (Mask + 1)) == 0;
}

// Each colour is scaled by A / 255 with rounding: 200 at alpha 128 becomes (25600 + 127) / 255 =
// 100. Opaque pixels skip the arithmetic, which would not change them.
uint32_t Premultiplied(uint32_t R, uint32_t G, uint32_t B, uint32_t A) {
  if (A == 255) return 0xFF000000u | R << 16 | G << 8 | B;
  auto mul = [A](uint32_t C) { return (C * A + 127) / 255; };
  return A << 24 | mul(R) << 16 | mul(G) << 8 | mul(B);
}

}  // namespace

TBitmapPixels DecodeBitmapFile(const uint8_t* Data, size_t Size) {
  // The four extra bytes are the header's own size field, which is read before the kind of header
  // is known.
  if (Size < kFileHeader + 4)
    Invalid(std::to_string(Size) + " bytes are too few for a bitmap file");
  if (Data[0] != 'B' || Data[1] != 'M') Invalid("it does not begin with \"BM\"");
  const uint32_t pixelsAt = U32(Data + 10);
  const uint32_t headerSize = U32(Data + kFileHeader);
  if (headerSize != kCore && headerSize != kInfo && headerSize != kInfoV2 &&
      headerSize != kInfoV3 && headerSize != kV4 && headerSize != kV5)
    Invalid("a header of " + std::to_string(headerSize) + " bytes is of no kind known here");
  if (Size < kFileHeader + headerSize) Invalid("the file ends inside its header");
  const uint8_t* h = Data + kFileHeader;

  int64_t width, height;
  uint32_t bits, compression = kRgb, colours = 0;
  size_t paletteEntry = 4;
  TChannel red, green, blue, alpha;
  size_t afterHeader = kFileHeader + headerSize;
  // The core header stores its sizes as unsigned 16-bit values, so such a picture is never
  // top-down.
  if (headerSize == kCore) {
    width = U16(h + 4);
    height = U16(h + 6);
    if (U16(h + 8) != 1) Invalid("it has " + std::to_string(U16(h + 8)) + " planes, not 1");
    bits = U16(h + 10);
    paletteEntry = 3;
  } else {
    width = static_cast<int32_t>(U32(h + 4));
    height = static_cast<int32_t>(U32(h + 8));
    if (U16(h + 12) != 1) Invalid("it has " + std::to_string(U16(h + 12)) + " planes, not 1");
    bits = U16(h + 14);
    compression = U32(h + 16);
    colours = U32(h + 32);
  }
  const bool topDown = height < 0;
  // A negative height marks rows stored top first. In 64 bits even the lowest 32-bit height can be
  // negated, and the product tested below stays within 2^62.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width * height > kMaxPixels)
    Invalid("a size of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is out of range");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Invalid(std::to_string(bits) + " bits per pixel is not a depth of bitmaps");
  if (compression != kRgb && !(compression == kBitFields && (bits == 16 || bits == 32)))
    Invalid("compression " + std::to_string(compression) + " with " + std::to_string(bits) +
            " bits per pixel is not read here");
  if (compression == kBitFields) {
    // The masks follow a 40-byte header; the longer headers hold them themselves.
    const uint8_t* masks = h + kInfo;
    if (headerSize == kInfo) {
      if (Size < afterHeader + 12) Invalid("the file ends inside its bit fields");
      afterHeader += 12;
    }
    red = TChannel(U32(masks));
    green = TChannel(U32(masks + 4));
    blue = TChannel(U32(masks + 8));
    // The 52-byte header ends after the blue mask; reading a fourth mask there would take bytes
    // that follow the header.
    if (headerSize >= kInfoV3) alpha = TChannel(U32(masks + 12));
    for (uint32_t mask : {red.Mask, green.Mask, blue.Mask, alpha.Mask})
      if (!Contiguous(mask)) Invalid("a colour mask's bits are not next to each other");
  }
  // A 16-bit picture without masks has five bits per channel and leaves the top bit unused.
  if (compression == kRgb && bits == 16) {
    red = TChannel(0x7C00);
    green = TChannel(0x03E0);
    blue = TChannel(0x001F);
  }

  // The palette of a picture of 8 bits or fewer.
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // Without a count (the core header has none), the palette is what lies between the header
    // and the pixels, up to the depth's number of colours.
    const uint32_t most = 1u << bits;
    uint32_t count = colours == 0 || colours > most ? most : colours;
    // Four-bit pixels that start 32 bytes after the header leave room for 32 / 4 = 8 entries
    // instead of 16. If the pixels do not start after the header, the full number stays.
    if (colours == 0 && pixelsAt > afterHeader)
      count =
          std::min<uint32_t>(count, static_cast<uint32_t>((pixelsAt - afterHeader) / paletteEntry));
    if (Size < afterHeader + count * paletteEntry) Invalid("the file ends inside its palette");
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = Data + afterHeader + i * paletteEntry;
      palette.push_back(0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0]);
    }
  }

  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes, and (120 + 31)
  // / 32 * 4 gives 16.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // The first test keeps the subtraction from wrapping. Dividing the remaining bytes by the
  // stride, instead of multiplying stride by height, leaves no product that could overflow.
  if (pixelsAt > Size || (Size - pixelsAt) / stride < static_cast<size_t>(height))
    Invalid("its " + std::to_string(height) + " rows of " + std::to_string(stride) +
            " bytes from byte " + std::to_string(pixelsAt) + " go beyond the file's " +
            std::to_string(Size) + " bytes");

  TBitmapPixels out;
  out.Width = static_cast<int32_t>(width);
  out.Height = static_cast<int32_t>(height);
  out.Alpha = alpha.Mask != 0;
  out.Pixels.resize(static_cast<size_t>(width * height));
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row =
        Data + pixelsAt + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    uint32_t* to = out.Pixels.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 2 starts at
          // bit 8 and takes the upper half of byte 1 (shift 4), and pixel 3 takes the lower half
          // (shift 0).
          const size_t bit = static_cast<size_t>(x) * bits;
          const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          // An index beyond a short palette shows black, as Windows draws it.
          to[x] = index < palette.size() ? palette[index] : 0xFF000000u;
          break;
        }
        case 24: {
          const uint8_t* p = row + 3 * x;
          to[x] = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
          break;
        }
        default: {
          const uint32_t pixel = bits == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
          if (bits == 32 && compression == kRgb) {
            // The fourth byte of a plain 32-bit bitmap is unused: every pixel is opaque.
            to[x] = 0xFF000000u | (pixel & 0xFFFFFF);
          } else {
            // Reached by 16-bit pixels and by 32-bit ones with masks. Without an alpha mask 255 is
            // passed, because Of would return 0 and make the picture transparent.
            to[x] = Premultiplied(red.Of(pixel), green.Of(pixel), blue.Of(pixel),
                                  alpha.Mask ? alpha.Of(pixel) : 255);
          }
          break;
        }
      }
    }
  }
  return out;
}
