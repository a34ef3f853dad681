/*
 * Builds small bitmap files in memory, decodes them and compares the pixels, or the message of the
 * exception, with what each case expects. A Bmp describes a file and its File method lays out the
 * bytes; the reading cases keep the description, so that the test can also compare width and
 * height with it. The refusal cases start mostly from one of two good files and damage a copy by
 * overwriting a field or cutting off the end. One further test decodes a real bitmap from the
 * resources directory.
 */
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/BitmapFile.h"
#include "platform/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as bitmap files store numbers: 0x07E0 becomes E0 07. Bits above the
// sixteenth are dropped. The vector is not grown, so B must already hold At + 2 bytes.
void Put16(Bytes& B, size_t At, uint32_t V) {
  B[At] = static_cast<uint8_t>(V);
  B[At + 1] = static_cast<uint8_t>(V >> 8);
}
// Same byte order over four bytes: 1000000, which is 0x000F4240, becomes 40 42 0F 00. B must
// already reach to At + 4.
void Put32(Bytes& B, size_t At, uint32_t V) {
  for (int i = 0; i < 4; ++i) B[At + i] = static_cast<uint8_t>(V >> (8 * i));
}

// A bitmap file as a writer would make it: file header, a header of HeaderSize bytes (with
// Masks at its offset 40 for the longer headers, after it for the 40-byte one), the palette
// (4 bytes an entry, 3 for the core header), then Rows as they lie in the file, each padded to
// four bytes.
struct Bmp {
  // The cases use 12 (core header), 40 and 124 (version 5). The size decides the field widths, the
  // palette entry size and whether masks need room of their own.
  uint32_t HeaderSize = 40;
  int32_t Width = 0;
  int32_t Height = 0;  // negative: top-down
  uint16_t Bits = 24;
  // 0 for plain rows, 3 when Masks say where the colours lie. File writes it as given and does not
  // compare it with Masks. The 12-byte header has no field for it.
  uint32_t Compression = 0;
  std::vector<uint32_t> Masks;
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
  std::vector<Bytes> Rows;

  Bytes File() const {
    const size_t entry = HeaderSize == 12 ? 3 : 4;
    // With a longer header the masks lie inside the header and are already counted in HeaderSize;
    // adding them again would push the palette and the pixels too far back.
    const size_t masksAfter = HeaderSize == 40 ? Masks.size() * 4 : 0;
    const size_t pixelsAt = 14 + HeaderSize + masksAfter + Palette.size() * entry;
    // Bits in a row, rounded up to whole 32-bit units, then turned into bytes. Two pixels of 24
    // bits: (48 + 31) / 32 = 2 units, 8 bytes, so a row of 6 bytes is followed by 2 of padding.
    // Three pixels of 4 bits: (12 + 31) / 32 = 1 unit, 4 bytes.
    const size_t stride = (static_cast<size_t>(Width) * Bits + 31) / 32 * 4;
    // Filled with zeros, so row padding, the fourth byte of a palette entry and header fields not
    // set below need no code.
    Bytes b(pixelsAt + stride * Rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    // A reader finds the rows through this offset, so it has to count header, masks and palette.
    Put32(b, 10, static_cast<uint32_t>(pixelsAt));
    Put32(b, 14, HeaderSize);
    // The core header keeps width and height in 16 bits each, which moves the planes and the depth
    // to offsets 22 and 24.
    if (HeaderSize == 12) {
      Put16(b, 18, static_cast<uint32_t>(Width));
      Put16(b, 20, static_cast<uint32_t>(Height));
      Put16(b, 22, 1);
      Put16(b, 24, Bits);
    } else {
      Put32(b, 18, static_cast<uint32_t>(Width));
      // A negative height keeps its two's complement bits: -2 is stored as 0xFFFFFFFE.
      Put32(b, 22, static_cast<uint32_t>(Height));
      Put16(b, 26, 1);
      Put16(b, 28, Bits);
      Put32(b, 30, Compression);
      Put32(b, 46, static_cast<uint32_t>(Palette.size()));
      // Offset 54 is the first byte after a 40-byte header, but still inside a 124-byte one, which
      // reaches to 138. One formula therefore serves both.
      for (size_t i = 0; i < Masks.size(); ++i) Put32(b, 14 + 40 + 4 * i, Masks[i]);
    }
    for (size_t i = 0; i < Palette.size(); ++i) {
      // The palette follows the header and any masks outside it. An entry is stored blue, green,
      // red: 0x112233 becomes 33 22 11, then a zero unless entries have 3 bytes.
      const size_t at = 14 + HeaderSize + masksAfter + i * entry;
      b[at] = static_cast<uint8_t>(Palette[i]);
      b[at + 1] = static_cast<uint8_t>(Palette[i] >> 8);
      b[at + 2] = static_cast<uint8_t>(Palette[i] >> 16);
    }
    // Rows go in as listed, without being turned over; the sign of Height tells the reader which
    // is the top one. A row must not be longer than the stride, or it runs into the next.
    for (size_t r = 0; r < Rows.size(); ++r)
      std::copy(Rows[r].begin(), Rows[r].end(), b.begin() + pixelsAt + r * stride);
    return b;
  }
};

struct ReadCase {
  const char* Name;
  Bmp File;
  // Each value is 0xAARRGGBB, with alpha FF where the file has none: the bytes 1, 2, 3 become
  // 0xFF030201. In "rgb555" the bytes 1F 7C are 0x7C1F, five full bits of red, none of green, five
  // of blue, so 0xFFFF00FF.
  std::vector<uint32_t> Pixels;  // top row first
  // With alpha the colours are expected premultiplied: 0xFF at alpha 0x80 becomes 0x80, so the
  // pixel is 0x80808080, and at alpha 0 the colours 10, 20, 30 become 0.
  bool Alpha = false;
};

class BitmapFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(BitmapFileRead, GivesEveryPixelTopRowFirst) {
  const ReadCase& c = GetParam();
  const Bytes file = c.File.File();
  const TBitmapPixels p = DecodeBitmapFile(file.data(), file.size());
  EXPECT_EQ(p.Width, c.File.Width);
  // The sign only gives the row order in the file; the decoded height is positive either way.
  EXPECT_EQ(p.Height, c.File.Height < 0 ? -c.File.Height : c.File.Height);
  EXPECT_EQ(p.Alpha, c.Alpha);
  // Stops here on a wrong count, since the loop would otherwise read past the end of the decoded
  // pixels.
  ASSERT_EQ(p.Pixels.size(), c.Pixels.size());
  for (size_t i = 0; i < c.Pixels.size(); ++i) EXPECT_EQ(p.Pixels[i], c.Pixels[i]) << "pixel " << i;
}

// Two rows of two pixels (three for the packed depths, so that a row ends inside a byte).
INSTANTIATE_TEST_SUITE_P(
    Kinds, BitmapFileRead,
    testing::Values(
        ReadCase{"bgr24_bottom_up",
                 {40, 2, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
                 {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        ReadCase{"bgr24_top_down",
                 {40, 2, -2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
                 {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}},
        ReadCase{"bgr24_v5_header", {124, 1, 1, 24, 0, {}, {}, {{0x86, 0x30, 0xDD}}}, {0xFFDD3086}},
        ReadCase{"palette8",
                 {40, 2, 1, 8, 0, {}, {0x112233, 0x445566}, {{1, 0}}},
                 {0xFF445566, 0xFF112233}},
        ReadCase{"palette8_index_beyond_palette_is_black",
                 {40, 1, 1, 8, 0, {}, {0x112233}, {{5}}},
                 {0xFF000000}},
        ReadCase{"palette4_odd_width",
                 {40, 3, 1, 4, 0, {}, {0x000000, 0xFF0000, 0x00FF00}, {{0x12, 0x00}}},
                 {0xFFFF0000, 0xFF00FF00, 0xFF000000}},
        ReadCase{"palette1",
                 {40, 3, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, {{0xA0}}},
                 {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        ReadCase{"core_header_palette",
                 {12, 2, 1, 8, 0, {}, {0x0000FF, 0x00FF00}, {{0, 1}}},
                 {0xFF0000FF, 0xFF00FF00}},
        ReadCase{"rgb555", {40, 1, 1, 16, 0, {}, {}, {{0x1F, 0x7C}}}, {0xFFFF00FF}},
        ReadCase{"rgb565_bit_fields",
                 {40, 1, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {{0xE0, 0x07}}},
                 {0xFF00FF00}},
        ReadCase{
            "bgrx32_fourth_byte_unused", {40, 1, 1, 32, 0, {}, {}, {{1, 2, 3, 0}}}, {0xFF030201}},
        ReadCase{"bgra32_v5_alpha_premultiplied",
                 {124,
                  2,
                  1,
                  32,
                  3,
                  {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                  {},
                  {{0xFF, 0xFF, 0xFF, 0x80, 10, 20, 30, 0}}},
                 {0x80808080, 0x00000000},
                 true}),
    [](const testing::TestParamInfo<ReadCase>& Info) { return std::string(Info.param.Name); });

TEST(BitmapFileTest, ReadsTheSkinsBackground) {
  // Binary mode keeps line-end bytes inside the pixel data from being translated on platforms that
  // do so.
  std::ifstream in(std::string(VINTARO_TEST_DATA) + "/../../resources/oknon.bmp", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that cannot be opened gives an empty vector and no exception, so a wrong path shows up
  // here.
  ASSERT_FALSE(file.empty());
  const TBitmapPixels p = DecodeBitmapFile(file.data(), file.size());
  EXPECT_EQ(p.Width, 444);
  EXPECT_EQ(p.Height, 383);
  EXPECT_FALSE(p.Alpha);
  // Its corners are the window's colour key, red 221, green 48, blue 134.
  EXPECT_EQ(p.Pixels[0], 0xFFDD3086u);
  // Row 382 is the last of 383, so this index is the bottom left corner.
  EXPECT_EQ(p.Pixels[static_cast<size_t>(382 * 444)], 0xFFDD3086u);
}

struct BadCase {
  const char* Name;
  Bytes File;
  const char* Says;  // what the message names
};

class BitmapFileRefuses : public testing::TestWithParam<BadCase> {};

// An exception of another type is not caught here and fails the test as well.
TEST_P(BitmapFileRefuses, SaysWhatIsWrong) {
  const BadCase& c = GetParam();
  try {
    DecodeBitmapFile(c.File.data(), c.File.size());
    FAIL() << "read without complaint";
  } catch (const EInvalidGraphic& e) {
    // A search from the right limited to position 0 finds the text only at the very start, so this
    // checks the prefix.
    EXPECT_EQ(e.Message().rfind("Bitmap image is not valid: ", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(c.Says), std::string::npos) << e.Message();
  }
}

// Takes the bytes by value, so the shared good files stay as they are and calls can be nested to
// damage two fields. Width 2 matters for the 16-bit fields: four bytes written at 26 for the
// planes would also overwrite the depth at 28.
Bytes With(Bytes B, size_t At, uint32_t Value, int Width = 4) {
  (Width == 2 ? Put16 : Put32)(B, At, Value);
  return B;
}

// 14 + 40 bytes of headers and two rows of 8 make 70 bytes. Cutting off the last one removes only
// padding, and the file must still be refused.
const Bytes kGood =
    Bmp{40, 2, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}.File();
// Three palette entries fill bytes 54 to 65 and one padded row ends the file at 70. A palette
// count of 200 would need 800 bytes from 54 on.
const Bytes kPalette = Bmp{40, 1, 1, 8, 0, {}, {1, 2, 3}, {{0}}}.File();

// Offsets changed here: 10 start of the pixels, 14 header size, 18 width, 22 height, 26 planes, 28
// depth, 30 compression, 46 palette count. In "split_mask" 0xF0F0 has two runs of set bits with a
// gap between them, which cannot be read as one colour value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapFileRefuses,
    testing::Values(
        BadCase{"empty", {}, "0 bytes are too few"},
        BadCase{"not_bm", With(kGood, 0, 'X', 2), "does not begin with \"BM\""},
        BadCase{"unknown_header", With(kGood, 14, 64), "header of 64 bytes"},
        BadCase{"ends_in_header", Bytes(kGood.begin(), kGood.begin() + 30), "inside its header"},
        BadCase{"zero_width", With(kGood, 18, 0), "0 x 2 pixels is out of range"},
        BadCase{"huge", With(With(kGood, 18, 70000), 22, 70000), "out of range"},
        BadCase{"two_planes", With(kGood, 26, 2, 2), "2 planes"},
        BadCase{"odd_depth", With(kGood, 28, 7, 2), "7 bits per pixel"},
        BadCase{"run_length", With(kGood, 30, 1), "compression 1"},
        BadCase{"bit_fields_at_24", With(kGood, 30, 3), "compression 3 with 24 bits"},
        BadCase{"rows_cut_short", Bytes(kGood.begin(), kGood.end() - 1), "go beyond the file"},
        BadCase{"pixels_beyond_file", With(kGood, 10, 1000000), "go beyond the file"},
        BadCase{"palette_cut_short", With(kPalette, 46, 200), "inside its palette"},
        BadCase{"masks_cut_short",
                // a 40-byte header asking for bit fields, and nothing after it
                With(With(Bytes(kGood.begin(), kGood.begin() + 54), 28, 32, 2), 30, 3),
                "inside its bit fields"},
        BadCase{"split_mask",
                Bmp{124, 1, 1, 32, 3, {0xF0F0, 0xF00, 0xF, 0}, {}, {{0, 0, 0, 0}}}.File(),
                "not next to each other"}),
    [](const testing::TestParamInfo<BadCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
