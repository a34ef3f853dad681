/*
 * Exercises the zlib compressing and decompressing streams through in-memory streams, with
 * /dev/full standing in for a destination that cannot take data. Helpers build repeatable input,
 * compress it, and inflate it either through the stream under test or through zlib's own one-shot
 * call, so a fault shared by both streams cannot hide. Writes go in through the compressing
 * stream, reach the destination as its buffer fills or on Finish, and come back only after the
 * destination has been rewound. The tests also pin down positions, refused operations and error
 * messages.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/ZLibStreams.h"
#include "tests/TestSupport.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// The same seed gives the same bytes on every run, because the standard fixes the output sequence
// of mt19937. Only the low eight bits of each number are kept.
ByteVector RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  ByteVector data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

// Text-like data that deflate shrinks a great deal, with enough variety to use both Huffman
// codes and back references.
ByteVector CompressibleBytes(size_t size) {
  ByteVector data(size);
  // The text has 14 characters, so i % 14 never reaches its terminating zero. Every 5000 bytes the
  // letters shift by 0, 1 or 2: at i = 5000 the index is 2, and 'o' + 1 gives 'p'.
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<uint8_t>("stopwatch lap "[i % 14] + (i / 5000) % 3);
  return data;
}

ByteVector Compress(const ByteVector& data, TCompressionLevel level = clDefault) {
  TMemoryStream dest;
  {
    TCompressionStream stream(level, dest);
    stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Finishing here rather than leaving it to the destructor lets a write failure surface as an
    // exception.
    stream.Finish();
  }
  return dest.Bytes();
}

// Inflates everything Stream gives, asking for ChunkSize bytes at a time.
ByteVector ReadToEnd(TStream& stream, size_t chunkSize = 4096) {
  ByteVector data;
  ByteVector chunk(chunkSize);
  for (;;) {
    const int64_t got = stream.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    // Zero means the end of the data, and it is the only way out of the loop besides an exception.
    // A short chunk does not end it; just the bytes received are appended.
    if (got <= 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  return data;
}

// The rewind matters because a decompressing stream starts at the source's current position.
void Fill(TMemoryStream& stream, const ByteVector& data) {
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  stream.SetPosition(0);
}

// Inflates with zlib's own one-shot call, independent of the streams under test.
ByteVector Uncompress(const ByteVector& compressed, size_t expectedSize) {
  // The spare byte makes output that is one byte too long show up as a wrong size, and it keeps
  // the buffer non-empty when nothing is expected.
  ByteVector data(expectedSize + 1);
  // Goes in as the capacity of the buffer and comes back as the number of bytes inflated. Z_OK
  // also requires a complete stream with a matching checksum.
  uLongf size = data.size();
  EXPECT_EQ(uncompress(data.data(), &size, compressed.data(), compressed.size()), Z_OK);
  data.resize(size);
  return data;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Levels and the compressing stream

TEST(ZLibLevelTest, MapsEachLevelToZLibsOwn) {
  EXPECT_EQ(ZLibLevel(clNone), 0);
  EXPECT_EQ(ZLibLevel(clFastest), 1);
  // Minus one is zlib's Z_DEFAULT_COMPRESSION, which leaves the choice of level to zlib.
  EXPECT_EQ(ZLibLevel(clDefault), -1);
  EXPECT_EQ(ZLibLevel(clMax), 9);
  // A level byte out of a damaged file.
  EXPECT_EQ(MessageOf<EZCompressionError>([] { ZLibLevel(static_cast<TCompressionLevel>(7)); }),
            "Invalid compression level");
  TMemoryStream dest;
  EXPECT_THROW(TCompressionStream(static_cast<TCompressionLevel>(7), dest), EZCompressionError);
  // The level is refused before anything is written, so the destination stays empty.
  EXPECT_EQ(dest.Size(), 0);
}

// The top two bits of the second byte hold the level class: 0x01 gives 0, 0x9C gives 2 and 0xDA
// gives 3. Levels 0 and 1 share class 0, so the header cannot tell clNone from clFastest.
TEST(CompressionStreamTest, HeaderShowsTheLevel) {
  struct Case {
    TCompressionLevel Level;
    uint8_t Second;
  };
  // zlib's header records the level class in its second byte.
  const Case cases[] = {{clNone, 0x01}, {clFastest, 0x01}, {clDefault, 0x9C}, {clMax, 0xDA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.Level));
    const ByteVector compressed = Compress(CompressibleBytes(1000), c.Level);
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(compressed[0], 0x78);
    EXPECT_EQ(compressed[1], c.Second);
  }
}

TEST(CompressionStreamTest, NothingReachesDestBeforeAFullBufferOrFinish) {
  TMemoryStream dest;
  TCompressionStream stream(clDefault, dest);
  const ByteVector data = CompressibleBytes(10000);
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  // The 10000 repetitive bytes shrink to far less than the 64 KiB output buffer, so not even the
  // header has been passed on yet. Position counts the uncompressed bytes accepted, not the bytes
  // sent to the destination.
  EXPECT_EQ(dest.Size(), 0);
  EXPECT_EQ(stream.Position(), 10000);
  stream.Finish();
  EXPECT_GT(dest.Size(), 0);
}

TEST(CompressionStreamTest, FinishTwiceAddsNothing) {
  TMemoryStream dest;
  {
    TCompressionStream stream(clMax, dest);
    stream.WriteBuffer("lap", 3);
    stream.Finish();
    const int64_t size = dest.Size();
    stream.Finish();
    EXPECT_EQ(dest.Size(), size);
  }
  // Nor does the destructor of a finished stream.
  EXPECT_EQ(Uncompress(dest.Bytes(), 3), (ByteVector{'l', 'a', 'p'}));
}

TEST(CompressionStreamTest, DestructorFinishesAnUnfinishedStream) {
  const ByteVector data = RandomBytes(100000, 7);
  TMemoryStream dest;
  {
    // No call to Finish here on purpose: the end of this scope must write the remaining output and
    // the checksum, or Uncompress below will not return Z_OK.
    TCompressionStream stream(clFastest, dest);
    stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }
  EXPECT_EQ(Uncompress(dest.Bytes(), data.size()), data);
}

TEST(CompressionStreamTest, ReadingAndMovingAreRefused) {
  TMemoryStream dest;
  TCompressionStream stream(clDefault, dest);
  stream.WriteBuffer("abc", 3);
  char buffer[4];
  EXPECT_EQ(MessageOf<EZCompressionError>([&] { stream.Read(buffer, 4); }),
            "Invalid stream operation");
  struct Case {
    int64_t Offset;
    TSeekOrigin Origin;
  };
  // With three bytes written, these cover going back to the start, one step either way and the
  // end. Even a forward step is refused, as there is no data to fill the gap.
  const Case cases[] = {{0, TSeekOrigin::soBeginning},
                        {1, TSeekOrigin::soCurrent},
                        {-1, TSeekOrigin::soCurrent},
                        {0, TSeekOrigin::soEnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << c.Offset << " origin " << static_cast<int>(c.Origin));
    EXPECT_EQ(MessageOf<EZCompressionError>([&] { stream.Seek(c.Offset, c.Origin); }),
              "Invalid stream operation");
  }
  // Size() would need a seek to the end.
  EXPECT_THROW(stream.Size(), EZCompressionError);
  // None of the refused calls has moved the position.
  EXPECT_EQ(stream.Position(), 3);
}

TEST(CompressionStreamTest, WritingAfterFinishIsRefused) {
  TMemoryStream dest;
  TCompressionStream stream(clDefault, dest);
  stream.WriteBuffer("abc", 3);
  stream.Finish();
  // A copy taken after Finish, to show that the refused write leaves the finished data byte for
  // byte the same.
  const ByteVector finished = dest.Bytes();
  EXPECT_EQ(MessageOf<EZCompressionError>([&] { stream.WriteBuffer("d", 1); }),
            "Invalid stream operation");
  EXPECT_EQ(dest.Bytes(), finished);
}

TEST(CompressionStreamTest, AFailingDestGivesStreamWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
  {
    // Random bytes do not shrink, so the 64 KiB output buffer fills during the write.
    TFileStream full("/dev/full", fmOpenWrite);
    // Declared after the file, so it is destroyed first and its last attempt to finish still has
    // an open file to write to.
    TCompressionStream stream(clDefault, full);
    const ByteVector data = RandomBytes(200000, 3);
    EXPECT_EQ(MessageOf<EWriteError>(
                  [&] { stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size())); }),
              "Stream write error");
    EXPECT_THROW(stream.Finish(), EWriteError);
    // The destructor tries to finish once more and must swallow the same failure.
  }
  {
    TFileStream full("/dev/full", fmOpenWrite);
    TCompressionStream stream(clDefault, full);
    // Five bytes stay in the output buffer, so this write succeeds and the failure appears only in
    // Finish.
    stream.WriteBuffer("small", 5);
    EXPECT_EQ(MessageOf<EWriteError>([&] { stream.Finish(); }), "Stream write error");
  }
}

// ---------------------------------------------------------------------------------------------
// Round trips through both streams

namespace {

struct RoundTripCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* Name;
  ByteVector Data;
};

std::vector<RoundTripCase> RoundTripCases() {
  return {
      {"Empty", {}},
      {"Small", {'0', '1', ':', '2', '3', '.', '4', '5'}},
      {"RandomJustOverOneBuffer", RandomBytes(64 * 1024 + 1, 1)},
      {"RandomOneMiB", RandomBytes(1 << 20, 2)},
      {"CompressibleOneMiB", CompressibleBytes(1 << 20)},
  };
}

}  // namespace

class ZLibRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ZLibRoundTripTest, EveryLevelGivesBackTheSameBytes) {
  const ByteVector& data = GetParam().Data;
  for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
    TMemoryStream compressed;
    {
      // For 65537 bytes this makes six writes of 10007 and a last one of 5495. For empty data the
      // loop never runs, and Finish alone must produce a valid stream.
      TCompressionStream stream(level, compressed);
      // Writes of an odd size make the input cross the output buffer's boundaries anywhere.
      for (size_t at = 0; at < data.size(); at += 10007) {
        const size_t n = std::min<size_t>(10007, data.size() - at);
        stream.WriteBuffer(data.data() + at, static_cast<int64_t>(n));
      }
      EXPECT_EQ(stream.Position(), static_cast<int64_t>(data.size()));
      stream.Finish();
    }
    // Plain zlib must read it as well: the bytes go into files other programs open.
    EXPECT_EQ(Uncompress(compressed.Bytes(), data.size()), data);

    // Writing left the position at the end, where the decompressing stream would find nothing to
    // read.
    compressed.SetPosition(0);
    TDecompressionStream stream(compressed);
    // The chunk size of 777 divides none of the non-empty sizes, so a short read is always part of
    // the trip.
    EXPECT_EQ(ReadToEnd(stream, 777), data);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(data.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(ZLib, ZLibRoundTripTest, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           return info.param.Name;
                         });

// ---------------------------------------------------------------------------------------------
// The decompressing stream

TEST(DecompressionStreamTest, StartsAtTheSourcePositionAndLeavesItAfterTheData) {
  const ByteVector data = CompressibleBytes(5000);
  const ByteVector compressed = Compress(data);
  TMemoryStream source;
  source.WriteBuffer("head", 4);
  source.WriteBuffer(compressed.data(), static_cast<int64_t>(compressed.size()));
  source.WriteBuffer("tail", 4);
  source.SetPosition(4);

  // The source is far smaller than one 64 KiB buffer, so the tail may be read in together with the
  // compressed data. The stream then has to move the source back over what zlib did not use.
  TDecompressionStream stream(source);
  EXPECT_EQ(ReadToEnd(stream), data);
  // What follows the compressed bytes is still there to be read from Source.
  EXPECT_EQ(source.Position(), static_cast<int64_t>(4 + compressed.size()));
  char tail[4];
  source.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(DecompressionStreamTest, ReadsSourceNoFurtherThanOneBufferAhead) {
  const ByteVector data = RandomBytes(300000, 5);
  TMemoryStream source;
  Fill(source, Compress(data));
  TDecompressionStream stream(source);
  // Constructing the stream reads nothing; the source moves only on the first read.
  EXPECT_EQ(source.Position(), 0);
  uint8_t first[10];
  stream.ReadBuffer(first, 10);
  EXPECT_EQ(ByteVector(first, first + 10), ByteVector(data.begin(), data.begin() + 10));
  // Random data keeps the compressed source well above 64 KiB, so this bound would fail if the
  // stream read everything at once.
  EXPECT_LE(source.Position(), 64 * 1024);
}

TEST(DecompressionStreamTest, ReadingAfterTheEndGivesNothing) {
  TMemoryStream source;
  Fill(source, Compress({'a', 'b', 'c'}));
  // More bytes after the zlib data must not be taken for a second stream.
  source.Seek(0, TSeekOrigin::soEnd);
  // Fill left the position at 0, so without the seek to the end these bytes would overwrite the
  // compressed data.
  source.WriteBuffer("garbage", 7);
  source.SetPosition(0);
  TDecompressionStream stream(source);
  uint8_t buffer[10];
  EXPECT_EQ(stream.Read(buffer, 10), 3);
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  // Read reports the end as a count of 0, while ReadBuffer treats any shortfall as an error.
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadBuffer(buffer, 1); }), "Stream read error");
}

TEST(DecompressionStreamTest, TruncatedDataGivesFewerBytesWithoutThrowing) {
  const ByteVector data = RandomBytes(200000, 9);
  const ByteVector compressed = Compress(data);
  struct Case {
    const char* Name;
    size_t Keep;
    bool AllData;  // whether every inflated byte can still come out
  };
  const Case cases[] = {
      {"nothing at all", 0, false},
      {"half a header", 1, false},
      {"header only", 2, false},
      {"half the data", compressed.size() / 2, false},
      // Every data byte is there, only the checksum is missing.
      {"all but the checksum", compressed.size() - 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream source;
    Fill(source,
         ByteVector(compressed.begin(), compressed.begin() + static_cast<ptrdiff_t>(c.Keep)));
    TDecompressionStream stream(source);
    // One byte more than the data, so the read has to run into the cut instead of stopping when
    // the buffer is full.
    ByteVector out(data.size() + 1);
    int64_t got = -1;
    EXPECT_NO_THROW(got = stream.Read(out.data(), static_cast<int64_t>(out.size())));
    ASSERT_GE(got, 0);
    ASSERT_LE(got, static_cast<int64_t>(data.size()));
    EXPECT_EQ(got == static_cast<int64_t>(data.size()), c.AllData) << got << " bytes";
    // What did come out is right.
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, data.begin()));
    EXPECT_EQ(stream.Read(out.data(), 10), 0);
  }
}

TEST(DecompressionStreamTest, CorruptDataThrowsError) {
  const ByteVector good = Compress(CompressibleBytes(3000));
  struct Case {
    const char* Name;
    ByteVector Data;
  };
  // Copies the good data and alters one byte, so each of these cases has a single fault.
  auto changed = [&](size_t at, uint8_t value) {
    ByteVector data = good;
    data[at] = value;
    return data;
  };
  // The first two bytes, read as a big-endian number, must be a multiple of 31: 0x789C is 31 *
  // 996, so 0x789D fails. Two 'x' characters make 0x7878, which also fails, although 0x78 alone is
  // a valid first byte.
  const Case cases[] = {
      {"not deflate", changed(0, 0x79)},
      {"header check fails", changed(1, 0x9D)},
      // A valid header that asks for a preset dictionary, which nothing here can supply.
      {"preset dictionary", {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00}},
      // The first block claims the reserved block type.
      {"body", changed(2, static_cast<uint8_t>(good[2] | 0x06))},
      {"checksum", changed(good.size() - 1, static_cast<uint8_t>(good.back() ^ 0xFF))},
      {"not zlib at all", ByteVector(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream source;
    Fill(source, c.Data);
    TDecompressionStream stream(source);
    // Larger than the 3000 original bytes, so a single read goes past the data and reaches the
    // damaged checksum too.
    ByteVector out(5000);
    EXPECT_EQ(MessageOf<EZDecompressionError>(
                  [&] { stream.Read(out.data(), static_cast<int64_t>(out.size())); }),
              "Error");
    // The stream stays broken rather than producing bytes from the damaged data.
    EXPECT_THROW(stream.Read(out.data(), static_cast<int64_t>(out.size())), EZDecompressionError);
  }
}

TEST(DecompressionStreamTest, SeekingForwardSkipsBytes) {
  const ByteVector data = RandomBytes(150000, 11);
  TMemoryStream source;
  Fill(source, Compress(data));
  TDecompressionStream stream(source);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soCurrent), 0);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soBeginning), 0);
  EXPECT_EQ(stream.Seek(100000, TSeekOrigin::soCurrent), 100000);
  // An absolute target is reached from the current position: 100010 skips only ten more bytes. The
  // byte read next must then be data[100010].
  EXPECT_EQ(stream.Seek(100010, TSeekOrigin::soBeginning), 100010);
  uint8_t byte;
  stream.ReadBuffer(&byte, 1);
  EXPECT_EQ(byte, data[100010]);
  // Past the end the position stops where the data does.
  EXPECT_EQ(stream.Seek(1000000, TSeekOrigin::soCurrent), 150000);
}

TEST(DecompressionStreamTest, WritingAndMovingBackAreRefused) {
  TMemoryStream source;
  Fill(source, Compress(CompressibleBytes(1000)));
  TDecompressionStream stream(source);
  uint8_t buffer[100];
  stream.ReadBuffer(buffer, 100);
  EXPECT_EQ(MessageOf<EZDecompressionError>([&] { stream.Write("x", 1); }),
            "Invalid stream operation");
  EXPECT_THROW(stream.WriteBuffer("x", 1), EZDecompressionError);
  struct Case {
    int64_t Offset;
    TSeekOrigin Origin;
  };
  // From position 100, the first two would step back to 99. The last two point forward, to 1000
  // and 990, and are still refused because they count from the end.
  const Case cases[] = {{-1, TSeekOrigin::soCurrent},
                        {99, TSeekOrigin::soBeginning},
                        {0, TSeekOrigin::soEnd},
                        {-10, TSeekOrigin::soEnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << c.Offset << " origin " << static_cast<int>(c.Origin));
    EXPECT_EQ(MessageOf<EZDecompressionError>([&] { stream.Seek(c.Offset, c.Origin); }),
              "Invalid stream operation");
  }
  // Neither the refused writes nor the refused seeks have consumed any data.
  EXPECT_EQ(stream.Position(), 100);
}
