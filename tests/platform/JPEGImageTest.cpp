#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs FILE from <cstdio> before it.
#include <jerror.h>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/JPEGImage.h"
#include "platform/Streams.h"
#include "tests/TestSupport.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// The number the too-tall export must show; the message is "JPEG error #41".
static_assert(JERR_IMAGE_TOO_BIG == 41);

// ---------------------------------------------------------------------------------------------
// Pictures to encode

// Width x Height RGB pixels of a pattern that changes in every direction and every channel, so
// that a swapped channel, a flipped row order or a wrong stride shows.
ByteVector Pattern(int Width, int Height) {
  ByteVector pixels(static_cast<size_t>(Width) * Height * 3);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * Width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, Width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, Height - 1));
      p[2] = static_cast<uint8_t>((x + y) % 2 == 0 ? 40 : 200);
    }
  return pixels;
}

// Noise that compresses badly, for output larger than the encoder's 64 KB buffer.
ByteVector Noise(int Width, int Height) {
  ByteVector pixels(static_cast<size_t>(Width) * Height * 3);
  uint32_t state = 12345;
  for (uint8_t& sample : pixels) {
    state = state * 1103515245 + 12345;
    sample = static_cast<uint8_t>(state >> 23);
  }
  return pixels;
}

ByteVector Encode(const ByteVector& Pixels, int Width, int Height, int Quality = 92) {
  return EncodeJPEG(Pixels.data(), Width, Height, static_cast<ptrdiff_t>(Width) * 3, Quality);
}

// ---------------------------------------------------------------------------------------------
// The file's markers

struct Segment {
  uint8_t Marker = 0;
  ByteVector Payload;  // after the length field
};

// Splits a JPEG file into its marker segments, skipping the entropy-coded data after SOS. SOI
// and EOI come out as segments without payload. Fails the test on anything malformed.
std::vector<Segment> Segments(const ByteVector& File) {
  std::vector<Segment> segments;
  size_t at = 0;
  while (at < File.size()) {
    if (File[at] != 0xFF || at + 1 >= File.size()) {
      ADD_FAILURE() << "no marker at offset " << at;
      return segments;
    }
    const uint8_t marker = File[at + 1];
    at += 2;
    if (marker == 0xD8 || marker == 0xD9) {
      segments.push_back({marker, {}});
      continue;
    }
    if (at + 2 > File.size()) {
      ADD_FAILURE() << "segment length cut off";
      return segments;
    }
    const size_t length = File[at] << 8 | File[at + 1];
    if (length < 2 || at + length > File.size()) {
      ADD_FAILURE() << "bad segment length " << length;
      return segments;
    }
    segments.push_back({marker, ByteVector(File.begin() + at + 2, File.begin() + at + length)});
    at += length;
    if (marker == 0xDA) {
      // Entropy-coded data ends at the first marker that is neither a stuffed 0xFF00 nor RSTn.
      while (at + 1 < File.size() &&
             !(File[at] == 0xFF && File[at + 1] != 0 && (File[at + 1] & 0xF8) != 0xD0))
        ++at;
    }
  }
  return segments;
}

std::vector<uint8_t> MarkersOf(const std::vector<Segment>& Segments) {
  std::vector<uint8_t> markers;
  for (const Segment& s : Segments) markers.push_back(s.Marker);
  return markers;
}

// ---------------------------------------------------------------------------------------------
// The standard tables of the JPEG standard's Annex K

// Natural (row by row) order.
constexpr std::array<int, 64> kLuminanceQuant = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominanceQuant = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// A table as a DQT segment holds it, in zigzag order, scaled for Quality the way libjpeg
// documents: a percentage of 5000 / Quality below 50 and 200 - 2 x Quality from there, each
// entry rounded and kept within 1 and 255 (the baseline limit).
std::array<int, 64> ScaledZigzag(const std::array<int, 64>& Table, int Quality) {
  const int scale = Quality < 50 ? 5000 / Quality : 200 - 2 * Quality;
  // The zigzag walk over the 8 x 8 block, one anti-diagonal at a time.
  std::array<int, 64> natural{};
  int n = 0;
  for (int d = 0; d < 15; ++d)
    for (int i = 0; i <= d; ++i) {
      const int row = d % 2 == 0 ? d - i : i;
      const int column = d - row;
      if (row < 8 && column < 8) natural[n++] = row * 8 + column;
    }
  std::array<int, 64> scaled{};
  for (int k = 0; k < 64; ++k)
    scaled[k] = std::clamp((Table[natural[k]] * scale + 50) / 100, 1, 255);
  return scaled;
}

struct HuffmanTable {
  uint8_t ClassAndId;  // 0x00 DC luminance, 0x01 DC chrominance, 0x10 and 0x11 the AC ones
  std::array<uint8_t, 16> Counts;
  std::vector<uint8_t> Values;
};

std::vector<uint8_t> Iota(int Count) {
  std::vector<uint8_t> values(Count);
  for (int i = 0; i < Count; ++i) values[i] = static_cast<uint8_t>(i);
  return values;
}

const std::vector<HuffmanTable>& StandardHuffmanTables() {
  static const std::vector<HuffmanTable> tables = {
      {0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, Iota(12)},
      {0x10,
       {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
       {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
        0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
        0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
        0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
        0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
        0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
        0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
        0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
        0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
        0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
        0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
      {0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, Iota(12)},
      {0x11,
       {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
       {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
        0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
        0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
        0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
        0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
        0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
        0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
        0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
        0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
        0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
        0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
  };
  return tables;
}

// ---------------------------------------------------------------------------------------------
// The encoder's headers, for several sizes and qualities

struct HeaderCase {
  int Width;
  int Height;
  int Quality;
};

class JPEGHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JPEGHeaderTest, WritesBaselineJfifWithStandardTables) {
  const HeaderCase c = GetParam();
  const std::vector<Segment> segments =
      Segments(Encode(Pattern(c.Width, c.Height), c.Width, c.Height, c.Quality));

  // SOI, the JFIF header, one DQT per table, SOF0, the four Huffman tables, one scan, EOI; no
  // progressive or other frame, no restart interval, no comment, no other application marker.
  EXPECT_EQ(MarkersOf(segments), (std::vector<uint8_t>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4,
                                                       0xC4, 0xC4, 0xDA, 0xD9}));
  ASSERT_EQ(segments.size(), 11u);

  // JFIF 1.01, no density unit, a density of 1 x 1, no thumbnail.
  EXPECT_EQ(segments[1].Payload, (ByteVector{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));

  const std::array<int, 64> luminance = ScaledZigzag(kLuminanceQuant, c.Quality);
  const std::array<int, 64> chrominance = ScaledZigzag(kChrominanceQuant, c.Quality);
  for (int table = 0; table < 2; ++table) {
    const ByteVector& dqt = segments[2 + table].Payload;
    ASSERT_EQ(dqt.size(), 65u);
    EXPECT_EQ(dqt[0], table) << "8-bit entries, table id " << table;
    const std::array<int, 64>& expected = table == 0 ? luminance : chrominance;
    for (int k = 0; k < 64; ++k)
      EXPECT_EQ(dqt[1 + k], expected[k]) << "table " << table << " entry " << k;
  }

  // 8 bits, the size, three components: Y sampled 2 x 2 with table 0, Cb and Cr 1 x 1 with 1.
  EXPECT_EQ(segments[4].Payload,
            (ByteVector{8, static_cast<uint8_t>(c.Height >> 8), static_cast<uint8_t>(c.Height),
                        static_cast<uint8_t>(c.Width >> 8), static_cast<uint8_t>(c.Width), 3, 1,
                        0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

  for (int i = 0; i < 4; ++i) {
    const HuffmanTable& expected = StandardHuffmanTables()[i];
    ByteVector payload{expected.ClassAndId};
    payload.insert(payload.end(), expected.Counts.begin(), expected.Counts.end());
    payload.insert(payload.end(), expected.Values.begin(), expected.Values.end());
    EXPECT_EQ(segments[5 + i].Payload, payload) << "Huffman table " << i;
  }

  // One interleaved scan of all coefficients: Y with tables 0/0, Cb and Cr with 1/1.
  EXPECT_EQ(segments[9].Payload, (ByteVector{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, JPEGHeaderTest,
                         ::testing::Values(HeaderCase{560, 76, 92}, HeaderCase{1, 1, 92},
                                           HeaderCase{17, 9, 92}, HeaderCase{300, 260, 92},
                                           HeaderCase{40, 40, 50}, HeaderCase{40, 40, 10},
                                           HeaderCase{40, 40, 100}));

// ---------------------------------------------------------------------------------------------
// The pixels, read back with libjpeg's decoder

struct Decoded {
  int Width = 0;
  int Height = 0;
  ByteVector Pixels;
};

struct DecodeJob {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
};

[[noreturn]] void DecodeError(j_common_ptr Info) {
  std::longjmp(static_cast<DecodeJob*>(Info->client_data)->Jump, 1);
}

bool DecodeSteps(DecodeJob& Job, const ByteVector& File, Decoded& Out) {
  if (setjmp(Job.Jump)) return false;
  jpeg_create_decompress(&Job.Info);
  jpeg_mem_src(&Job.Info, File.data(), static_cast<unsigned long>(File.size()));
  jpeg_read_header(&Job.Info, TRUE);
  Job.Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&Job.Info);
  Out.Width = static_cast<int>(Job.Info.output_width);
  Out.Height = static_cast<int>(Job.Info.output_height);
  Out.Pixels.resize(static_cast<size_t>(Out.Width) * Out.Height * 3);
  while (Job.Info.output_scanline < Job.Info.output_height) {
    JSAMPROW row = &Out.Pixels[static_cast<size_t>(Job.Info.output_scanline) * Out.Width * 3];
    jpeg_read_scanlines(&Job.Info, &row, 1);
  }
  jpeg_finish_decompress(&Job.Info);
  return true;
}

Decoded Decode(const ByteVector& File) {
  DecodeJob job;
  job.Info.err = jpeg_std_error(&job.Errors);
  job.Errors.error_exit = DecodeError;
  job.Info.client_data = &job;
  Decoded out;
  const bool ok = DecodeSteps(job, File, out);
  jpeg_destroy_decompress(&job.Info);
  EXPECT_TRUE(ok) << "libjpeg could not read the encoder's output";
  return out;
}

TEST(JPEGEncoderTest, PixelsComeBackInPlaceWithinTheLossOfQuality92) {
  const int width = 61, height = 37;
  const ByteVector pixels = Pattern(width, height);
  // Smooth parts only: the alternating blue of the pattern is lost to chroma subsampling.
  ByteVector smooth = pixels;
  for (size_t i = 2; i < smooth.size(); i += 3) smooth[i] = 120;
  const Decoded decoded = Decode(Encode(smooth, width, height));
  ASSERT_EQ(decoded.Width, width);
  ASSERT_EQ(decoded.Height, height);
  int worst = 0;
  for (size_t i = 0; i < smooth.size(); ++i)
    worst = std::max(worst, std::abs(decoded.Pixels[i] - smooth[i]));
  EXPECT_LE(worst, 12);
}

TEST(JPEGEncoderTest, StrideSkipsPaddingAfterEachRow) {
  const int width = 20, height = 18;
  const ByteVector pixels = Pattern(width, height);
  const ptrdiff_t stride = width * 3 + 7;
  ByteVector padded(static_cast<size_t>(stride) * height, 0xAB);
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[static_cast<size_t>(y) * width * 3], width * 3, &padded[y * stride]);
  EXPECT_EQ(EncodeJPEG(padded.data(), width, height, stride, 92), Encode(pixels, width, height));
}

TEST(JPEGEncoderTest, RowsFedInAnyBatchesGiveTheSameBytes) {
  const int width = 33, height = 50;
  const ByteVector pixels = Pattern(width, height);
  const ByteVector whole = Encode(pixels, width, height);
  for (const int batch : {1, 3, 16, 50}) {
    TMemoryStream out;
    TJPEGEncoder encoder(out, width, height, 92);
    for (int y = 0; y < height; y += batch) {
      std::vector<const uint8_t*> rows;
      for (int i = y; i < std::min(height, y + batch); ++i)
        rows.push_back(&pixels[static_cast<size_t>(i) * width * 3]);
      encoder.WriteRows(rows.data(), static_cast<int>(rows.size()));
    }
    EXPECT_EQ(encoder.RowsWritten(), height);
    encoder.Finish();
    EXPECT_EQ(out.Bytes(), whole) << "batches of " << batch;
  }
}

// cjpeg, libjpeg's own command-line encoder, with the options that name our settings must write
// the very same file. Skipped where libjpeg-turbo-progs is not installed.
TEST(JPEGEncoderTest, MatchesCjpegWithFloatDctQuality92Baseline) {
  if (std::system("command -v cjpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no cjpeg";
  const int width = 123, height = 45;
  const ByteVector pixels = Noise(width, height);
  const std::string dir = ::testing::TempDir();
  const std::string ppm = dir + "/vintaro-jpeg-peer.ppm", jpg = dir + "/vintaro-jpeg-peer.jpg";
  {
    std::FILE* file = std::fopen(ppm.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::fwrite(pixels.data(), 1, pixels.size(), file);
    std::fclose(file);
  }
  const std::string command =
      "cjpeg -dct float -quality 92 -baseline -outfile '" + jpg + "' '" + ppm + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const ByteVector peer = ReadFileBytes(jpg);
  std::remove(ppm.c_str());
  std::remove(jpg.c_str());
  EXPECT_EQ(Encode(pixels, width, height), peer);
}

// ---------------------------------------------------------------------------------------------
// Failures

struct RefusedSize {
  int Width;
  int Height;
  int Code;
};

class JPEGRefusedSizeTest : public ::testing::TestWithParam<RefusedSize> {};

TEST_P(JPEGRefusedSizeTest, FailsBeforeWritingAnything) {
  const RefusedSize c = GetParam();
  TMemoryStream out;
  EXPECT_EQ(MessageOf<EJPEG>([&] { TJPEGEncoder encoder(out, c.Width, c.Height, 92); }),
            Format("JPEG error #%d", c.Code));
  EXPECT_EQ(out.Size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JPEGRefusedSizeTest,
                         ::testing::Values(RefusedSize{560, 65501, JERR_IMAGE_TOO_BIG},
                                           RefusedSize{65501, 1, JERR_IMAGE_TOO_BIG},
                                           RefusedSize{560, 0, JERR_EMPTY_IMAGE},
                                           RefusedSize{0, 12, JERR_EMPTY_IMAGE},
                                           RefusedSize{-3, 12, JERR_EMPTY_IMAGE}));

TEST(JPEGEncoderTest, TooTallIsErrorNumber41) {
  TMemoryStream out;
  EXPECT_EQ(MessageOf<EJPEG>([&] { TJPEGEncoder encoder(out, 560, 65518, 92); }), "JPEG error #41");
  // The largest height JPEG allows is taken.
  EXPECT_NO_THROW(TJPEGEncoder(out, 560, 65500, 92));
}

// Misuses end the picture with libjpeg's own error, and every later call fails the same way.
TEST(JPEGEncoderTest, RowCountsThatDoNotFitThePictureFail) {
  const int width = 8, height = 4;
  const ByteVector pixels = Pattern(width, height + 1);
  const uint8_t* rows[5];
  for (int i = 0; i < 5; ++i) rows[i] = &pixels[static_cast<size_t>(i) * width * 3];
  const std::string tooMuch = Format("JPEG error #%d", JWRN_TOO_MUCH_DATA);
  const std::string tooLittle = Format("JPEG error #%d", JERR_TOO_LITTLE_DATA);
  const std::string badState = Format("JPEG error #%d", JERR_BAD_STATE);

  TMemoryStream out;
  {
    TJPEGEncoder encoder(out, width, height, 92);
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.WriteRows(rows, 5); }), tooMuch);
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.Finish(); }), tooMuch);
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.WriteRows(rows, 1); }), tooMuch);
  }
  {
    TJPEGEncoder encoder(out, width, height, 92);
    encoder.WriteRows(rows, 3);
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.Finish(); }), tooLittle);
  }
  {
    TJPEGEncoder encoder(out, width, height, 92);
    encoder.WriteRows(rows, 4);
    encoder.Finish();
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.WriteRows(rows, 1); }), badState);
  }
  {
    TJPEGEncoder encoder(out, width, height, 92);
    encoder.WriteRows(rows, 4);
    encoder.Finish();
    EXPECT_EQ(MessageOf<EJPEG>([&] { encoder.Finish(); }), badState);
  }
}

// A stream that takes Capacity bytes and then no more, as a full disk does.
class FullStream : public TMemoryStream {
 public:
  explicit FullStream(int64_t Capacity) : FCapacity(Capacity) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    const int64_t room = std::max<int64_t>(0, FCapacity - Size());
    return TMemoryStream::Write(Buffer, std::min(Count, room));
  }

 private:
  int64_t FCapacity;
};

// The stream's own exception comes out, whether the stream fails while rows are taken (the
// noise fills the 64 KB buffer) or at the end (a small picture is written only by Finish).
TEST(JPEGEncoderTest, StreamFailurePassesTheStreamsExceptionOn) {
  for (const int height : {8, 200}) {
    SCOPED_TRACE(height);
    const int width = 300;
    const ByteVector pixels = Noise(width, height);
    std::vector<const uint8_t*> rows;
    for (int y = 0; y < height; ++y) rows.push_back(&pixels[static_cast<size_t>(y) * width * 3]);
    FullStream out(100);
    TJPEGEncoder encoder(out, width, height, 92);
    const std::string first = MessageOf<EWriteError>([&] {
      encoder.WriteRows(rows.data(), height);
      encoder.Finish();
    });
    EXPECT_EQ(first, "Stream write error");
    EXPECT_EQ(MessageOf<EWriteError>([&] { encoder.Finish(); }), "Stream write error");
  }
}

}  // namespace
