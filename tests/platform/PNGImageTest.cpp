/*
 * Tests TPNGObject, which loads, holds and saves 8-bit RGB and RGBA pictures, using libpng as the
 * other party. For loading, a PngSpec describes a picture, EncodeWithLibpng turns it into PNG
 * bytes, and Load reads them through a memory stream into a TPNGObject whose pixels PixelsOf lists
 * for comparison. For saving, Paint fills a blank picture with SampleOf's values and libpng's
 * simplified reader decodes the result. Broken input starts from a good file that is cut, altered
 * directly, or changed through EditChunk. The conversions and the bad inputs are tables that drive
 * parameterized tests; the remaining tests build their own pictures and streams.
 */
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "tests/TestSupport.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Test pictures written by libpng itself, in any of PNG's kinds

struct PngSpec {
  uint32_t Width = 0;
  // Must equal Rows.size(): png_write_image takes this many row pointers from the array WritePng
  // builds, so a larger value would read past its end.
  uint32_t Height = 0;
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<png_color> Palette;
  ByteVector PaletteAlpha;                    // tRNS of a palette image
  // Not owned. The colour must outlive the spec and its copies, which is why the cases below point
  // at namespace-scope constants.
  const png_color_16* TransColour = nullptr;  // tRNS of a grey or RGB image
  std::vector<ByteVector> Rows;               // packed as PNG holds them, 16-bit samples big-endian
};

// libpng's write callback. The io pointer is the ByteVector that EncodeWithLibpng registered, so
// each call appends the next piece of the file to it.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<ByteVector*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Given a null flush function, libpng falls back on its own, which treats the io pointer as a
// FILE*. Here that pointer is a ByteVector, so an empty function has to be passed.
void NoFlush(png_structp) {}

bool WritePng(png_structp png, png_infop info, const PngSpec& spec) {
  // libpng reports an error by jumping back to this point, where setjmp then returns nonzero. The
  // png and info structs belong to the caller, so they are destroyed on both outcomes.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, spec.Width, spec.Height, spec.BitDepth, spec.ColorType,
               spec.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.Palette.empty())
    png_set_PLTE(png, info, spec.Palette.data(), static_cast<int>(spec.Palette.size()));
  // A tRNS chunk has two forms: a list of alpha values for a palette image, or one transparent
  // colour for a grey or RGB image. For the second form the list is null with a count of 0.
  if (!spec.PaletteAlpha.empty() || spec.TransColour != nullptr)
    png_set_tRNS(png, info, spec.PaletteAlpha.empty() ? nullptr : spec.PaletteAlpha.data(),
                 static_cast<int>(spec.PaletteAlpha.size()), spec.TransColour);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // The cast is needed because png_write_image takes pointers to non-const rows.
  for (const ByteVector& row : spec.Rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // Handles Adam7 by itself, going over the rows once per pass, so Rows holds whole rows from top
  // to bottom for interlaced specs too.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

ByteVector EncodeWithLibpng(const PngSpec& spec) {
  ByteVector out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  // The error jump lands inside WritePng, so this function goes on normally after a failure: it
  // frees the structs, records a failed expectation and returns whatever bytes were written by
  // then.
  const bool written = WritePng(png, info, spec);
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(written);
  return out;
}

// An 8-bit RGB or RGBA picture with a sample value for every pixel that tells them apart.
uint8_t SampleOf(uint32_t x, uint32_t y, int channel) {
  // Wraps modulo 256. For x = 4, y = 3, channel 2 the sum is 124 + 51 + 142 + (12 >> 2) = 320,
  // stored as 64. Writers and checks both call this function, so the expected samples need no
  // table.
  return static_cast<uint8_t>(x * 31 + y * 17 + channel * 71 + ((x * y) >> 2));
}

PngSpec TrueColourSpec(uint32_t width, uint32_t height, bool alpha, bool interlaced = false) {
  PngSpec spec;
  spec.Width = width;
  spec.Height = height;
  spec.ColorType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  // Changes only how the file is laid out. The rows below are the same with or without
  // interlacing, so both kinds must load as the same pixels.
  spec.Interlaced = interlaced;
  const int channels = alpha ? 4 : 3;
  for (uint32_t y = 0; y < height; ++y) {
    ByteVector row;
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) row.push_back(SampleOf(x, y, c));
    spec.Rows.push_back(row);
  }
  return spec;
}

void Fill(TMemoryStream& stream, const ByteVector& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end, and loading starts from the current position, so the
  // stream has to be rewound.
  stream.SetPosition(0);
}

TPNGObject Load(const ByteVector& bytes) {
  TMemoryStream stream;
  Fill(stream, bytes);
  TPNGObject picture;
  picture.LoadFromStream(stream);
  return picture;
}

// The pixel (x, y) of a picture as R, G, B and, for RGBA, A.
std::vector<int> PixelOf(const TPNGObject& picture, int x, int y) {
  // Colour and alpha lie in separate rows: 3 bytes a pixel in the one, 1 byte a pixel in the
  // other. Pixel x = 4 has its colour at bytes 12 to 14 and its alpha at byte 4.
  const uint8_t* colour = picture.Scanline(y) + 3 * x;
  std::vector<int> pixel(colour, colour + 3);
  if (picture.ColorType() == COLOR_RGBALPHA) pixel.push_back(picture.AlphaScanline(y)[x]);
  return pixel;
}

// Every pixel of a picture, row by row.
std::vector<std::vector<int>> PixelsOf(const TPNGObject& picture) {
  std::vector<std::vector<int>> pixels;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) pixels.push_back(PixelOf(picture, x, y));
  return pixels;
}

// Fits only 8-bit RGB and RGBA specs. Any other colour type would be cut into 3-byte pixels, so
// the conversion cases spell out their expected pixels instead.
std::vector<std::vector<int>> PixelsOf(const PngSpec& spec) {
  std::vector<std::vector<int>> pixels;
  const int channels = spec.ColorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  for (const ByteVector& row : spec.Rows)
    for (size_t x = 0; x < spec.Width; ++x)
      pixels.emplace_back(row.begin() + x * channels, row.begin() + (x + 1) * channels);
  return pixels;
}

// Fills a picture with SampleOf's values.
void Paint(TPNGObject& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* colour = picture.Scanline(y);
    // Null for a picture without alpha, in which case channel 3 is left out.
    uint8_t* alpha = picture.AlphaScanline(y);
    for (int x = 0; x < picture.Width(); ++x) {
      for (int c = 0; c < 3; ++c) colour[3 * x + c] = SampleOf(x, y, c);
      if (alpha != nullptr) alpha[x] = SampleOf(x, y, 3);
    }
  }
}

// A PNG's bytes with chunk Type's data changed by Edit and its CRC made right again, so that
// what a test damages is the content, not the checksum.
template <typename F>
ByteVector EditChunk(ByteVector png, const char* type, F&& edit) {
  // The first chunk follows the 8-byte signature. A chunk takes 12 bytes besides its data: 4 for
  // the length, 4 for the type and 4 for the CRC. This gives both the loop's bound and its step.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    // The first byte is widened to uint32_t because shifting it left by 24 as an int could reach
    // the sign bit.
    const uint32_t length =
        (uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      // The edit may change bytes but not the data's length, since nothing is moved. Only the
      // first chunk of the type is edited, and the caller's own copy stays intact because png is
      // passed by value.
      edit(&png[at + 8], length);
      // A PNG chunk's CRC covers the type and the data but not the length field, hence the start
      // at the type and the 4 extra bytes. It is stored most significant byte first.
      const uLong crc = crc32(0, &png[at + 4], length + 4);
      for (int i = 0; i < 4; ++i)
        png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      return png;
    }
    at += 12 + length;
  }
  ADD_FAILURE() << "no chunk " << type;
  return png;
}

void PutBigEndian(uint8_t* at, uint32_t value) {
  // The shifts are 24, 16, 8 and 0, so 16385 (0x4001) becomes 00 00 40 01.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

ByteVector WithSize(uint32_t width, uint32_t height) {
  // Only the header claims the new size; the image data still holds 4 x 4 pixels. This yields
  // sizes that libpng would refuse to write and large ones without large files.
  return EditChunk(EncodeWithLibpng(TrueColourSpec(4, 4, true)), "IHDR",
                   [&](uint8_t* data, uint32_t) {
                     PutBigEndian(data, width);
                     PutBigEndian(data + 4, height);
                   });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading and saving 8-bit RGB and RGBA

TEST(PNGImageTest, StartsEmpty) {
  TPNGObject picture;
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.ColorType(), COLOR_RGB);
}

TEST(PNGImageTest, LoadsTheSamplesLibpngWrote) {
  for (const bool alpha : {false, true}) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "alpha " << alpha << " interlaced " << interlaced);
      // Neither 13 nor 9 is a multiple of Adam7's 8 x 8 block, so the interlaced files include
      // partly filled blocks at the right and bottom edges.
      const PngSpec spec = TrueColourSpec(13, 9, alpha, interlaced);
      const TPNGObject picture = Load(EncodeWithLibpng(spec));
      EXPECT_EQ(picture.Width(), 13);
      EXPECT_EQ(picture.Height(), 9);
      EXPECT_EQ(picture.ColorType(), alpha ? COLOR_RGBALPHA : COLOR_RGB);
      EXPECT_EQ(PixelsOf(picture), PixelsOf(spec));
    }
  }
}

// What we write is read by libpng's own simplified reader as the same samples, and by us.
TEST(PNGImageTest, SavesWhatLibpngReadsBack) {
  for (const unsigned type : {COLOR_RGB, COLOR_RGBALPHA}) {
    SCOPED_TRACE(type);
    TPNGObject picture;
    picture.CreateBlank(type, 8, 13, 9);
    Paint(picture);
    TMemoryStream stream;
    picture.SaveToStream(stream);

    png_image image{};
    // The simplified reader needs the version set and the other fields zero before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, stream.Memory(),
                                                 static_cast<size_t>(stream.Size())));
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 9u);
    // After the begin call, format describes the file. It has to be checked before the next line
    // replaces it with the format wanted for the decoded pixels.
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0, type == COLOR_RGBALPHA);
    image.format = type == COLOR_RGBALPHA ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on format, so the buffer can be sized only once that is set. The row
    // stride of 0 passed below means packed rows, top row first, which the index (y * 13 + x) *
    // channels relies on.
    ByteVector decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    const int channels = type == COLOR_RGBALPHA ? 4 : 3;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x)
        for (int c = 0; c < channels; ++c)
          ASSERT_EQ(decoded[(y * 13 + x) * channels + c], SampleOf(x, y, c)) << x << "," << y;

    stream.SetPosition(0);
    TPNGObject again;
    again.LoadFromStream(stream);
    EXPECT_EQ(PixelsOf(again), PixelsOf(picture));
  }
}

// Reading starts at the stream's position and stops at the end of the image, so pictures
// stored one after another read one by one.
TEST(PNGImageTest, ReadsFromThePositionToTheEndOfTheImage) {
  const ByteVector first = EncodeWithLibpng(TrueColourSpec(3, 2, false));
  const ByteVector second = EncodeWithLibpng(TrueColourSpec(5, 4, true));
  ByteVector both = {'x', 'y'};
  both.insert(both.end(), first.begin(), first.end());
  both.insert(both.end(), second.begin(), second.end());
  TMemoryStream stream;
  Fill(stream, both);
  stream.SetPosition(2);
  TPNGObject picture;
  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Width(), 3);
  // The position must be exactly behind the first image. A loader that read ahead without stepping
  // back would make the next load start in the middle of the second one.
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(2 + first.size()));
  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(picture.ColorType(), COLOR_RGBALPHA);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(PNGImageTest, SavingAnEmptyPictureIsRefused) {
  TPNGObject picture;
  TMemoryStream stream;
  EXPECT_EQ(MessageOf<EPNGError>([&] { picture.SaveToStream(stream); }),
            "Cannot save an empty PNG image");
}

// ---------------------------------------------------------------------------------------------
// Other kinds of PNG become 8-bit RGB or RGBA

namespace {

struct ConversionCase {
  const char* Name;
  PngSpec Spec;
  // RGBA whenever the source has alpha or a tRNS chunk, RGB otherwise.
  unsigned ColorType;                      // what the picture becomes
  std::vector<std::vector<int>> Expected;  // every pixel, row by row
};

const std::vector<png_color> kPalette = {{10, 20, 30}, {200, 100, 0}, {0, 255, 7}, {1, 2, 3}};
// The fields are index, red, green, blue and grey. A key is given in the file's own sample depth,
// so this 5 is a 4-bit sample, and 0x1234 below is a 16-bit one.
const png_color_16 kGreyKey = {0, 0, 0, 0, 5};
const png_color_16 kRgbKey = {0, 40, 50, 60, 0};
const png_color_16 kGrey16Key = {0, 0, 0, 0, 0x1234};

std::vector<ConversionCase> ConversionCases() {
  std::vector<ConversionCase> cases;
  // Height follows from the rows, but Width has to be set by each case: with less than 8 bits a
  // pixel, the last byte of a row may hold padding, so the byte count doesn't tell the width.
  const auto make = [](int type, int depth, std::vector<ByteVector> rows) {
    PngSpec spec;
    spec.ColorType = type;
    spec.BitDepth = depth;
    spec.Height = static_cast<uint32_t>(rows.size());
    spec.Rows = std::move(rows);
    return spec;
  };

  PngSpec palette = make(PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}, {3, 2, 1}});
  palette.Width = 3;
  palette.Palette = kPalette;
  cases.push_back(
      {"palette",
       palette,
       COLOR_RGB,
       {{10, 20, 30}, {200, 100, 0}, {0, 255, 7}, {1, 2, 3}, {0, 255, 7}, {200, 100, 0}}});

  // Two bits a pixel, and a tRNS shorter than the palette: the rest are opaque.
  PngSpec palette2 = make(PNG_COLOR_TYPE_PALETTE, 2, {{0b00011011}});
  palette2.Width = 4;
  palette2.Palette = kPalette;
  // Pixels are packed from the high bits down, so 0b00011011 is the indices 0, 1, 2, 3. The first
  // two take these alphas, and 2 and 3 become 255.
  palette2.PaletteAlpha = {0, 128};
  cases.push_back({"2-bit palette with tRNS",
                   palette2,
                   COLOR_RGBALPHA,
                   {{10, 20, 30, 0}, {200, 100, 0, 128}, {0, 255, 7, 255}, {1, 2, 3, 255}}});

  PngSpec grey = make(PNG_COLOR_TYPE_GRAY, 8, {{0, 5, 255}});
  grey.Width = 3;
  cases.push_back({"grey", grey, COLOR_RGB, {{0, 0, 0}, {5, 5, 5}, {255, 255, 255}}});

  // The top three bits are the pixels 1, 0, 1, which become 255, 0, 255; the other five are
  // padding.
  PngSpec grey1 = make(PNG_COLOR_TYPE_GRAY, 1, {{0b10100000}});
  grey1.Width = 3;
  cases.push_back({"1-bit grey", grey1, COLOR_RGB, {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}});

  // The nibbles are 5, F and 0, then one of padding. Scaling 4 bits to 8 multiplies by 17, so 5
  // becomes 0x55. The key is also 5, so it must be compared before the scaling: afterwards it
  // would no longer match.
  PngSpec greyKey = make(PNG_COLOR_TYPE_GRAY, 4, {{0x5F, 0x00}});
  greyKey.Width = 3;
  greyKey.TransColour = &kGreyKey;
  cases.push_back({"4-bit grey with tRNS",
                   greyKey,
                   COLOR_RGBALPHA,
                   {{0x55, 0x55, 0x55, 0}, {0xFF, 0xFF, 0xFF, 255}, {0, 0, 0, 255}}});

  PngSpec greyAlpha = make(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{7, 0, 99, 200}});
  greyAlpha.Width = 2;
  cases.push_back({"grey and alpha", greyAlpha, COLOR_RGBALPHA, {{7, 7, 7, 0}, {99, 99, 99, 200}}});

  // 16-bit samples are scaled to the nearest 8-bit value, v / 257 rounded.
  PngSpec rgb16 = make(PNG_COLOR_TYPE_RGB, 16,
                       {{0xFF, 0xFF, 0x00, 0x00, 0x80, 0x7F,  //
                         0x12, 0x34, 0xAB, 0xCD, 0x01, 0x80}});
  // Six bytes a pixel. 0x807F is 32895, and 32895 / 257 = 127.996 gives 128; 0x0180 is 384, and
  // 384 / 257 = 1.49 gives 1.
  rgb16.Width = 2;
  cases.push_back({"16-bit RGB", rgb16, COLOR_RGB, {{255, 0, 128}, {18, 171, 1}}});

  PngSpec rgba16 =
      make(PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0x00, 0x00, 0xFF, 0xFF, 0x12, 0x34, 0x40, 0x3F}});
  // Alpha is scaled like the colours: 0x403F is 16447, and 16447 / 257 = 63.996 gives 64.
  rgba16.Width = 1;
  cases.push_back({"16-bit RGBA", rgba16, COLOR_RGBALPHA, {{0, 255, 18, 64}}});

  // Both samples scale to 18, yet only 0x1234 equals the key. The match must therefore be made on
  // all 16 bits; made after scaling, it would turn the second pixel transparent as well.
  PngSpec grey16Key = make(PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0x12, 0x35}});
  grey16Key.Width = 2;
  grey16Key.TransColour = &kGrey16Key;
  cases.push_back(
      {"16-bit grey with tRNS", grey16Key, COLOR_RGBALPHA, {{18, 18, 18, 0}, {18, 18, 18, 255}}});

  // The second pixel differs from the key in blue alone, 61 against 60, and must stay opaque: a
  // pixel is transparent only if its three samples match.
  PngSpec rgbKey = make(PNG_COLOR_TYPE_RGB, 8, {{40, 50, 60, 40, 50, 61}});
  rgbKey.Width = 2;
  rgbKey.TransColour = &kRgbKey;
  cases.push_back({"RGB with tRNS", rgbKey, COLOR_RGBALPHA, {{40, 50, 60, 0}, {40, 50, 61, 255}}});

  // Interlaced and paletted at once: 9 x 9 fills every pass of Adam7.
  PngSpec interlaced = make(PNG_COLOR_TYPE_PALETTE, 8, {});
  // With no rows passed to make, Height came out as 0, so it is set here and the rows are added in
  // the loop.
  interlaced.Width = interlaced.Height = 9;
  interlaced.Palette = kPalette;
  interlaced.Interlaced = true;
  std::vector<std::vector<int>> expected;
  for (uint32_t y = 0; y < 9; ++y) {
    ByteVector row;
    for (uint32_t x = 0; x < 9; ++x) {
      // The index moves on by 1 per column and by 2 per row, so row 0 starts 0, 1, 2, 3 and row 1
      // starts 2, 3, 0, 1. Expected is filled in the same loop, which keeps it in row order.
      row.push_back(static_cast<uint8_t>((x + 2 * y) % 4));
      const png_color& colour = kPalette[(x + 2 * y) % 4];
      expected.push_back({colour.red, colour.green, colour.blue});
    }
    interlaced.Rows.push_back(row);
  }
  cases.push_back({"interlaced palette", interlaced, COLOR_RGB, expected});
  return cases;
}

class PNGConversionTest : public testing::TestWithParam<ConversionCase> {};

}  // namespace

TEST_P(PNGConversionTest, BecomesEightBitRGBOrRGBA) {
  const ConversionCase& c = GetParam();
  const TPNGObject picture = Load(EncodeWithLibpng(c.Spec));
  EXPECT_EQ(picture.Width(), static_cast<int>(c.Spec.Width));
  EXPECT_EQ(picture.Height(), static_cast<int>(c.Spec.Height));
  EXPECT_EQ(picture.ColorType(), c.ColorType);
  EXPECT_EQ(PixelsOf(picture), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(PNGImage, PNGConversionTest, testing::ValuesIn(ConversionCases()),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "2-bit palette with tRNS" becomes "2_bit_palette_with_tRNS". Names
                           // must still differ after this replacement, because duplicates are
                           // rejected.
                           std::string name = info.param.Name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---------------------------------------------------------------------------------------------
// Broken and oversized input

namespace {

struct BadInputCase {
  const char* Name;
  ByteVector Bytes;
  const char* Message;  // the start of the message
};

std::vector<BadInputCase> BadInputCases() {
  const ByteVector good = EncodeWithLibpng(TrueColourSpec(20, 10, true));
  std::vector<BadInputCase> cases;
  cases.push_back({"empty", {}, "Invalid PNG image: the data ends too early"});
  cases.push_back(
      {"text", ToBytes("GIF89a, not a PNG at all"), "Invalid PNG image: Not a PNG file"});
  ByteVector signature = good;
  signature[1] = 'Q';
  cases.push_back({"damaged signature", signature, "Invalid PNG image: Not a PNG file"});
  ByteVector headerCrc = good;
  // 8 bytes of signature, 8 of length and type and 13 of data come first, so offset 29 is the
  // first byte of IHDR's CRC.
  headerCrc[8 + 8 + 13] ^= 1;
  cases.push_back({"IHDR CRC", headerCrc, "Invalid PNG image: IHDR: CRC error"});
  ByteVector dataCrc = good;
  dataCrc[dataCrc.size() - 12 - 1] ^= 0x40;  // the last byte of IDAT's CRC
  cases.push_back({"IDAT CRC", dataCrc, "Invalid PNG image: IDAT: CRC error"});
  // The low four bits of the first zlib byte name the method, and 7 is not deflate's 8. With the
  // CRC made right, the chunk passes its checksum and fails in decompression. The expected text
  // stops at the prefix, so the detail after it may vary.
  cases.push_back({"IDAT zlib data",
                   EditChunk(good, "IDAT", [](uint8_t* data, uint32_t) { data[0] = 0x77; }),
                   "Invalid PNG image: "});
  // The interlace method is the last of IHDR's 13 bytes; PNG defines only 0 and 1.
  cases.push_back({"unknown interlace method",
                   EditChunk(good, "IHDR", [](uint8_t* data, uint32_t) { data[12] = 3; }),
                   "Invalid PNG image: Invalid IHDR data (Unknown interlace method in IHDR)"});
  // The 12 bytes removed are the whole IEND chunk. The pixels are complete, but the file must
  // still be refused.
  cases.push_back({"no IEND", ByteVector(good.begin(), good.end() - 12),
                   "Invalid PNG image: the data ends too early"});
  // Byte 9 of IHDR is the colour type, and PNG defines only 0, 2, 3, 4 and 6.
  cases.push_back({"bad colour type",
                   EditChunk(good, "IHDR", [](uint8_t* data, uint32_t) { data[9] = 5; }),
                   "Invalid PNG image: Invalid IHDR data (Invalid color type in IHDR)"});
  cases.push_back({"zero width", WithSize(0, 4),
                   "Invalid PNG image: Invalid IHDR data (Image width is zero in IHDR)"});
  // PNG sizes go up to 2^31 - 1, so this value is one too large for the format itself, before the
  // picture's own limits count.
  cases.push_back({"width over 2^31", WithSize(0x80000000u, 4), "Invalid PNG image: "});
  // One over the limit of 16384 a side. The 16384-wide cases below get past this check and fail on
  // other grounds.
  cases.push_back({"width over the limit", WithSize(16385, 4),
                   "PNG image too large: Image width exceeds user limit in IHDR"});
  cases.push_back({"height over the limit", WithSize(4, 1000000),
                   "PNG image too large: Image height exceeds user limit in IHDR"});
  // Each side is within its limit, but the product, 268435456 pixels, is not. The next case, with
  // 16384 x 4096 = 67108864 pixels, passes this check.
  cases.push_back(
      {"too many pixels", WithSize(16384, 16384), "PNG image too large: 16384 x 16384"});
  // Within the limits, but a few dozen bytes of data cannot inflate to 256 MB of pixels.
  cases.push_back({"more pixels than the data holds", WithSize(16384, 4096),
                   "Invalid PNG image: 16384 x 4096 pixels cannot be held in the "});
  return cases;
}

class PNGBadInputTest : public testing::TestWithParam<BadInputCase> {};

}  // namespace

TEST_P(PNGBadInputTest, IsRefusedWithAClearMessage) {
  const BadInputCase& c = GetParam();
  TPNGObject picture;
  // A small picture with one marked sample stands in for earlier content, so the checks at the end
  // can tell whether a failed load touched it.
  picture.CreateBlank(COLOR_RGB, 8, 2, 1);
  picture.Scanline(0)[0] = 42;
  const std::string message = MessageOf<EPNGError>([&] {
    TMemoryStream stream;
    Fill(stream, c.Bytes);
    picture.LoadFromStream(stream);
  });
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with the expected text.
  EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
  // A failed load leaves the picture as it was.
  EXPECT_EQ(picture.Width(), 2);
  EXPECT_EQ(picture.Scanline(0)[0], 42);
}

INSTANTIATE_TEST_SUITE_P(PNGImage, PNGBadInputTest, testing::ValuesIn(BadInputCases()),
                         [](const testing::TestParamInfo<BadInputCase>& info) {
                           std::string name = info.param.Name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Cut short anywhere, an image is refused; interlaced images too.
TEST(PNGImageTest, EveryTruncationIsRefused) {
  for (const bool interlaced : {false, true}) {
    const ByteVector good = EncodeWithLibpng(TrueColourSpec(20, 10, true, interlaced));
    // Runs from no bytes at all to one byte short of the file, so cuts inside the signature, the
    // chunk headers, the CRCs and IEND are included. The full length is left out because it loads.
    for (size_t length = 0; length < good.size(); ++length) {
      TMemoryStream stream;
      Fill(stream, ByteVector(good.begin(), good.begin() + length));
      TPNGObject picture;
      EXPECT_THROW(picture.LoadFromStream(stream), EPNGError) << length;
    }
  }
}

namespace {

// A stream that fails past its first Good bytes, as a broken file or a full disk would: reads
// throw, writes write nothing.
class FailingStream : public TMemoryStream {
 public:
  FailingStream(const ByteVector& content, int64_t good) {
    // FGood still has its initial INT64_MAX here, so the content goes in unhindered even if
    // WriteBuffer calls the Write below. The real limit must be set after this.
    WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
    SetPosition(0);
    FGood = good;
  }
  int64_t Read(void* buffer, int64_t count) override {
    // A read that would cross the limit fails as a whole; the bytes before the limit are not
    // handed out.
    if (Position() + count > FGood) throw EReadError("disk on fire");
    return TMemoryStream::Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    // Reports 0 bytes written instead of throwing. The EWriteError the test below expects has to
    // come from the code that sees the short count.
    if (Position() + count > FGood) return 0;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t FGood = INT64_MAX;
};

}  // namespace

// The stream's own exception passes through libpng to the caller as it was.
TEST(PNGImageTest, StreamErrorsReachTheCaller) {
  const ByteVector good = EncodeWithLibpng(TrueColourSpec(20, 10, false));
  // The signature and IHDR take 33 bytes, so a limit of 60 lies beyond the header.
  FailingStream reading(good, 60);
  TPNGObject picture;
  EXPECT_EQ(MessageOf<EReadError>([&] { picture.LoadFromStream(reading); }), "disk on fire");

  // The failed load left the picture empty, and saving an empty picture is refused with a
  // different exception before the stream's failure could show.
  picture.CreateBlank(COLOR_RGBALPHA, 8, 20, 10);
  // Every PNG is longer than 60 bytes: signature, IHDR, IEND and the frame of one IDAT take 57,
  // and the zlib header and checksum add 6. The save is therefore bound to reach the limit.
  FailingStream writing({}, 60);
  EXPECT_EQ(MessageOf<EWriteError>([&] { picture.SaveToStream(writing); }), SWriteError);
}

// ---------------------------------------------------------------------------------------------
// Rows, blank pictures and copies

TEST(PNGImageTest, RowsAreAddressedByIndexWithTheirOwnStep) {
  const TPNGObject picture = Load(EncodeWithLibpng(TrueColourSpec(5, 4, true)));
  const ptrdiff_t step = picture.Scanline(1) - picture.Scanline(0);
  const ptrdiff_t alphaStep = picture.AlphaScanline(1) - picture.AlphaScanline(0);
  // Rows lie bottom-up, so callers meet a negative step; a colour row holds at least 3 bytes
  // a pixel.
  EXPECT_LT(step, 0);
  // The step may be larger than the pixels need, since rows may be padded, so only a lower bound
  // is checked.
  EXPECT_GE(-step, 3 * 5);
  EXPECT_LE(alphaStep, -5);
  for (int y = 0; y < 4; ++y) {
    // The step must be the same between any two rows, because callers walk the picture by adding
    // it to a row pointer.
    EXPECT_EQ(picture.Scanline(y), picture.Scanline(0) + y * step);
    EXPECT_EQ(picture.AlphaScanline(y), picture.AlphaScanline(0) + y * alphaStep);
    // Byte 14 is the blue sample of the last pixel, x = 4.
    EXPECT_EQ(picture.Scanline(y)[3 * 4 + 2], SampleOf(4, y, 2));  // row 0 is the top
    EXPECT_EQ(picture.AlphaScanline(y)[4], SampleOf(4, y, 3));
  }
  // Valid rows are 0 to 3, so this is the first index past the end; the next check takes the one
  // before the start.
  EXPECT_EQ(MessageOf<EPNGError>([&] { picture.Scanline(4); }),
            "PNG image row index out of range (4)");
  EXPECT_THROW(picture.AlphaScanline(-1), EPNGError);
  // A picture without alpha gives null for a valid row instead of throwing, which Paint relies on.
  EXPECT_EQ(Load(EncodeWithLibpng(TrueColourSpec(5, 4, false))).AlphaScanline(0), nullptr);
}

TEST(PNGImageTest, CreateBlankMakesAZeroedPictureOfTheGivenKind) {
  TPNGObject picture;
  picture.CreateBlank(COLOR_RGBALPHA, 8, 7, 3);
  EXPECT_EQ(picture.Width(), 7);
  EXPECT_EQ(picture.Height(), 3);
  EXPECT_EQ(picture.ColorType(), COLOR_RGBALPHA);
  // Alpha is zero too, so a new RGBA picture is fully transparent.
  for (const std::vector<int>& pixel : PixelsOf(picture)) EXPECT_EQ(pixel, std::vector<int>(4, 0));

  // 0 x 0 is allowed and empties the picture, while a single zero side, such as 4 x 0 in the next
  // test, is refused.
  picture.CreateBlank(COLOR_RGB, 8, 0, 0);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.ColorType(), COLOR_RGB);
}

TEST(PNGImageTest, CreateBlankRefusesOtherKindsAndSizes) {
  struct Case {
    unsigned Type, Depth;
    int Width, Height;
    const char* Message;
  };
  // Types 2 and 6 are RGB and RGBA, 3 is palette and 0 is grey. The last case is one row over the
  // pixel limit: 16384 x 4097 = 67125248 against 67108864.
  const Case cases[] = {
      {3, 8, 4, 4,
       "Unsupported PNG image: colour type 3 with bit depth 8 (only 8-bit RGB or RGBA)"},
      {0, 8, 4, 4,
       "Unsupported PNG image: colour type 0 with bit depth 8 (only 8-bit RGB or RGBA)"},
      {2, 16, 4, 4,
       "Unsupported PNG image: colour type 2 with bit depth 16 (only 8-bit RGB or RGBA)"},
      {6, 8, -1, 4, "Unsupported PNG image: -1 x 4 pixels"},
      {6, 8, 4, 0, "Unsupported PNG image: 4 x 0 pixels"},
      {2, 8, 16385, 1, "PNG image too large: 16385 x 1 pixels"},
      {2, 8, 16384, 4097, "PNG image too large: 16384 x 4097 pixels"},
  };
  for (const Case& c : cases) {
    TPNGObject picture;
    // Gives the refused call something to preserve: the width must still be 1 afterwards.
    picture.CreateBlank(COLOR_RGB, 8, 1, 1);
    const std::string message =
        MessageOf<EPNGError>([&] { picture.CreateBlank(c.Type, c.Depth, c.Width, c.Height); });
    EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
    EXPECT_EQ(picture.Width(), 1);
  }
}

TEST(PNGImageTest, CopiesOwnTheirSamples) {
  for (const unsigned type : {COLOR_RGB, COLOR_RGBALPHA}) {
    TPNGObject original;
    original.CreateBlank(type, 8, 6, 5);
    Paint(original);

    TPNGObject assigned;
    assigned.Assign(original);
    TPNGObject constructed(original);
    TPNGObject copied;
    copied = original;
    for (TPNGObject* copy : {&assigned, &constructed, &copied}) {
      EXPECT_EQ(copy->ColorType(), type);
      EXPECT_EQ(PixelsOf(*copy), PixelsOf(original));
      // Byte 4 of a colour row is pixel 1, channel 1 (3 * 1 + 1), which is why the original is
      // compared with SampleOf(1, 2, 1), or 31 + 34 + 71 + 0 = 136.
      copy->Scanline(2)[4] ^= 0xFF;
      if (type == COLOR_RGBALPHA) copy->AlphaScanline(3)[1] ^= 0xFF;
    }
    EXPECT_EQ(original.Scanline(2)[4], SampleOf(1, 2, 1));
    if (type == COLOR_RGBALPHA) {
      EXPECT_EQ(original.AlphaScanline(3)[1], SampleOf(1, 3, 3));
    }

    // Copying an empty picture empties, and a picture assigned to itself stays as it was.
    assigned.Assign(TPNGObject());
    EXPECT_TRUE(assigned.Empty());
    // An Assign that released its own samples before copying would lose them here, where source
    // and target are one object.
    original.Assign(original);
    EXPECT_EQ(original.Scanline(2)[4], SampleOf(1, 2, 1));
  }
}
