#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

// On Windows the file stream is Win32's, and its failures carry Windows' own reasons.
#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "tests/TestSupport.h"

// AddressSanitizer turns a failed allocation into an abort, so the test that provokes one is
// skipped under it. GCC and clang announce it differently.
#if defined(__SANITIZE_ADDRESS__)
#define VINTARO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VINTARO_TEST_ASAN 1
#endif
#endif
#ifndef VINTARO_TEST_ASAN
#define VINTARO_TEST_ASAN 0
#endif

namespace {

// The system's words for the reasons the file stream's failures give.
#ifdef _WIN32
const std::string kNoSuchFile = SystemErrorMessage(ERROR_FILE_NOT_FOUND);
const std::string kNoSuchFolder = SystemErrorMessage(ERROR_PATH_NOT_FOUND);
const std::string kIsAFolder = SystemErrorMessage(ERROR_ACCESS_DENIED);
const std::string kInvalidArgument = SystemErrorMessage(ERROR_INVALID_PARAMETER);
const std::string kNegativePosition = SystemErrorMessage(ERROR_NEGATIVE_SEEK);
#else
const std::string kNoSuchFile = "No such file or directory";
const std::string kNoSuchFolder = "No such file or directory";
const std::string kIsAFolder = "Is a directory";
const std::string kInvalidArgument = "Invalid argument";
const std::string kNegativePosition = "Invalid argument";
#endif

// The machine's physical memory, the most a memory stream may ever hold.
int64_t PhysicalMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  EXPECT_TRUE(::GlobalMemoryStatusEx(&status));
  return static_cast<int64_t>(status.ullTotalPhys);
#else
  return int64_t{sysconf(_SC_PHYS_PAGES)} * sysconf(_SC_PAGESIZE);
#endif
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> ReadAll(TStream& stream) {
  std::vector<uint8_t> data(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  return data;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Fills Stream with Text and puts the position back at the start.
void Fill(TMemoryStream& Stream, const std::string& Text) {
  Stream.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  Stream.SetPosition(0);
}

// A stream over a memory stream that hands out at most MaxChunk bytes per Read and keeps the
// largest Count it was asked for, as a pipe or a socket would. It does not override Size(), so
// it also runs TStream's own seek-based Size().
class TrickleStream : public TStream {
 public:
  TrickleStream(const std::string& text, int64_t maxChunk) : FMaxChunk(maxChunk) {
    FInner.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    FInner.SetPosition(0);
  }
  int64_t Read(void* Buffer, int64_t Count) override {
    LargestRead = std::max(LargestRead, Count);
    return FInner.Read(Buffer, std::min(Count, FMaxChunk));
  }
  int64_t Write(const void* Buffer, int64_t Count) override {
    return FInner.Write(Buffer, std::min(Count, FMaxChunk));
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
  const std::vector<uint8_t>& Data() const { return FInner.Bytes(); }

  int64_t LargestRead = 0;

 private:
  TMemoryStream FInner;
  int64_t FMaxChunk;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared behaviour of TStream: ReadBuffer, WriteBuffer, CopyFrom, Size and SetSize.

TEST(StreamTest, ReadBufferShortOfDataThrowsReadError) {
  TMemoryStream stream;
  Fill(stream, "abc");
  uint8_t buffer[4] = {};
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadBuffer(buffer, 4); }), "Stream read error");
}

TEST(StreamTest, ReadBufferOfNothingDoesNothingEvenAtTheEnd) {
  TMemoryStream stream;
  EXPECT_NO_THROW(stream.ReadBuffer(nullptr, 0));
  EXPECT_NO_THROW(stream.ReadBuffer(nullptr, -5));
  EXPECT_EQ(stream.Position(), 0);
}

TEST(StreamTest, ReadBufferAndWriteBufferGatherPartialTransfers) {
  TrickleStream stream("hello, world", 3);
  char text[12];
  stream.ReadBuffer(text, 12);
  EXPECT_EQ(std::string(text, 12), "hello, world");

  stream.SetPosition(0);
  stream.WriteBuffer("HELLO", 5);
  EXPECT_EQ(stream.Data(), Bytes("HELLO, world"));
}

TEST(StreamTest, DefaultSizeKeepsThePosition) {
  TrickleStream stream("0123456789", 100);
  stream.SetPosition(4);
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Position(), 4);
}

TEST(StreamTest, DefaultSetSizeIsRefused) {
  TrickleStream stream("abc", 100);
  EXPECT_THROW(stream.SetSize(1), EStreamError);
  EXPECT_EQ(stream.Data(), Bytes("abc"));
}

TEST(StreamTest, CopyFromCountZeroCopiesTheWholeSourceFromItsStart) {
  TMemoryStream source;
  Fill(source, "whole source");
  source.SetPosition(6);
  TMemoryStream dest;
  Fill(dest, ">");
  dest.Seek(0, TSeekOrigin::soEnd);
  EXPECT_EQ(dest.CopyFrom(source, 0), 12);
  EXPECT_EQ(dest.Bytes(), Bytes(">whole source"));
  EXPECT_EQ(source.Position(), 12);
}

TEST(StreamTest, CopyFromCountCopiesFromTheSourcePosition) {
  TMemoryStream source;
  Fill(source, "0123456789");
  source.SetPosition(2);
  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(source, 5), 5);
  EXPECT_EQ(dest.Bytes(), Bytes("23456"));
  EXPECT_EQ(source.Position(), 7);
}

TEST(StreamTest, CopyFromMoreThanTheCopyBufferKeepsEveryByteInOrder) {
  // 200 000 bytes take several rounds of the 64 KiB buffer; a pattern that does not repeat at
  // the buffer size shows a lost or repeated round.
  std::string text(200000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  TrickleStream source(text, 1000);
  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(source, 0), 200000);
  EXPECT_EQ(dest.Bytes(), Bytes(text));
  EXPECT_LE(source.LargestRead, 64 * 1024);
}

TEST(StreamTest, CopyFromASourceThatRunsOutThrowsReadError) {
  struct Case {
    const char* Name;
    int64_t Count;
  };
  const Case cases[] = {
      {"one byte too many", 11},
      {"negative count", -1},
      // Must fail on reading, not by trying to allocate a buffer of a terabyte first.
      {"count far beyond the source", int64_t{1} << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream source;
    Fill(source, "0123456789");
    TMemoryStream dest;
    EXPECT_EQ(MessageOf<EReadError>([&] { dest.CopyFrom(source, c.Count); }), "Stream read error");
  }
}

// ---------------------------------------------------------------------------------------------
// The contract that memory streams and file streams keep alike

// Each test works in a folder of its own, removed afterwards.
class FolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "vintaro-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    FFolder = pattern;
  }
  void TearDown() override {
    for (const std::string& name : FCreated) std::remove(name.c_str());
    rmdir(FFolder.c_str());
  }
  // A path in the test's folder, removed at the end of the test.
  std::string PathOf(const std::string& name) {
    FCreated.push_back(FFolder + "/" + name);
    return FCreated.back();
  }

  std::string FFolder;
  std::vector<std::string> FCreated;
};

// How each kind of stream is made holding some bytes, and how each words the refusals that the
// two kinds share: a memory stream in words of its own, a file stream with the file's path and
// the system's reason.
template <class S>
struct StreamKind;

template <>
struct StreamKind<TMemoryStream> {
  static std::unique_ptr<TMemoryStream> Make(const std::string& /*Path*/, const std::string& Text) {
    auto stream = std::make_unique<TMemoryStream>();
    Fill(*stream, Text);
    return stream;
  }
  static std::string SeekError(TMemoryStream&) { return "Invalid stream position"; }
  static std::string SizeError(TMemoryStream&) { return "Invalid stream size"; }
};

template <>
struct StreamKind<TFileStream> {
  static std::unique_ptr<TFileStream> Make(const std::string& Path, const std::string& Text) {
    WriteFile(Path, Text);
    return std::make_unique<TFileStream>(Path, fmOpenReadWrite);
  }
  static std::string SeekError(TFileStream& Stream) {
    return "Cannot seek in file \"" + Stream.FileName() + "\". " + kNegativePosition;
  }
  static std::string SizeError(TFileStream& Stream) {
    return "Cannot change the size of file \"" + Stream.FileName() + "\". " + kNegativePosition;
  }
};

template <class S>
class StreamContractTest : public FolderTest {
 protected:
  // A stream of this kind holding Text, at position 0; a file stream's file is new each time.
  std::unique_ptr<S> Open(const std::string& Text) {
    return StreamKind<S>::Make(PathOf("stream" + std::to_string(FCreated.size())), Text);
  }
};

// Rows named by the kind of stream rather than by a number.
struct StreamKindNames {
  template <class S>
  static std::string GetName(int) {
    return std::is_same_v<S, TMemoryStream> ? "Memory" : "File";
  }
};

using StreamKinds = testing::Types<TMemoryStream, TFileStream>;
TYPED_TEST_SUITE(StreamContractTest, StreamKinds, StreamKindNames);

TYPED_TEST(StreamContractTest, WritesAndReadsBackAtThePosition) {
  auto stream = this->Open("");
  EXPECT_EQ(stream->Write("hello world", 11), 11);
  EXPECT_EQ(stream->Position(), 11);
  EXPECT_EQ(stream->Size(), 11);

  // Overwriting inside the data keeps the size.
  stream->SetPosition(6);
  stream->WriteBuffer("WORLD", 5);
  EXPECT_EQ(stream->Size(), 11);

  // Overwriting across the end grows it by the part that sticks out.
  stream->SetPosition(9);
  stream->WriteBuffer("LD!", 3);
  EXPECT_EQ(stream->Size(), 12);

  stream->SetPosition(3);
  char text[5];
  EXPECT_EQ(stream->Read(text, 5), 5);
  EXPECT_EQ(std::string(text, 5), "lo WO");
  EXPECT_EQ(stream->Position(), 8);
  EXPECT_EQ(ReadAll(*stream), Bytes("hello WORLD!"));
}

TYPED_TEST(StreamContractTest, ReadGivesWhatIsLeftThenNothing) {
  auto stream = this->Open("abcdef");
  stream->SetPosition(4);
  char text[10] = {};
  EXPECT_EQ(stream->Read(text, 10), 2);
  EXPECT_EQ(std::string(text, 2), "ef");
  EXPECT_EQ(stream->Read(text, 10), 0);
  EXPECT_EQ(stream->Read(text, -1), 0);
  stream->SetPosition(100);
  EXPECT_EQ(stream->Read(text, 10), 0);
  EXPECT_EQ(stream->Position(), 100);

  stream->SetPosition(4);
  EXPECT_EQ(MessageOf<EReadError>([&] { stream->ReadBuffer(text, 3); }), "Stream read error");
}

TYPED_TEST(StreamContractTest, WritingPastTheEndFillsTheGapWithZeros) {
  auto stream = this->Open("ab");
  stream->SetPosition(6);
  stream->WriteBuffer("xy", 2);
  EXPECT_EQ(stream->Position(), 8);
  EXPECT_EQ(ReadAll(*stream), (std::vector<uint8_t>{'a', 'b', 0, 0, 0, 0, 'x', 'y'}));
}

TYPED_TEST(StreamContractTest, SeeksFromEachOrigin) {
  struct Case {
    int64_t Offset;
    TSeekOrigin Origin;
    int64_t Expected;
  };
  // Starting at position 5 of a 10-byte stream.
  const Case cases[] = {
      {3, TSeekOrigin::soBeginning, 3}, {0, TSeekOrigin::soBeginning, 0},
      {-2, TSeekOrigin::soCurrent, 3},  {4, TSeekOrigin::soCurrent, 9},
      {-5, TSeekOrigin::soCurrent, 0},  {0, TSeekOrigin::soEnd, 10},
      {-1, TSeekOrigin::soEnd, 9},      {5, TSeekOrigin::soEnd, 15},
      {-10, TSeekOrigin::soEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << c.Offset << " origin " << static_cast<int>(c.Origin));
    auto stream = this->Open("0123456789");
    stream->SetPosition(5);
    EXPECT_EQ(stream->Seek(c.Offset, c.Origin), c.Expected);
    EXPECT_EQ(stream->Position(), c.Expected);
    EXPECT_EQ(stream->Size(), 10);
    if (c.Expected < 10) {
      char digit;
      stream->ReadBuffer(&digit, 1);
      EXPECT_EQ(digit, '0' + c.Expected);
    }
  }
}

TYPED_TEST(StreamContractTest, SeekToAnImpossiblePositionThrowsAndKeepsThePosition) {
  struct Case {
    int64_t Offset;
    TSeekOrigin Origin;
  };
  const Case cases[] = {
      {-1, TSeekOrigin::soBeginning},
      {-6, TSeekOrigin::soCurrent},
      {-11, TSeekOrigin::soEnd},
      {std::numeric_limits<int64_t>::min(), TSeekOrigin::soCurrent},
      // Would overflow a 64-bit position.
      {std::numeric_limits<int64_t>::max(), TSeekOrigin::soCurrent},
      {std::numeric_limits<int64_t>::max(), TSeekOrigin::soEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << c.Offset << " origin " << static_cast<int>(c.Origin));
    auto stream = this->Open("0123456789");
    stream->SetPosition(5);
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream->Seek(c.Offset, c.Origin); }),
              StreamKind<TypeParam>::SeekError(*stream));
    EXPECT_EQ(stream->Position(), 5);
  }
}

TYPED_TEST(StreamContractTest, SetSizeGrowsWithZerosAndKeepsThePosition) {
  auto stream = this->Open("abc");
  stream->SetPosition(2);
  stream->SetSize(6);
  EXPECT_EQ(stream->Position(), 2);
  EXPECT_EQ(ReadAll(*stream), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0}));
}

TYPED_TEST(StreamContractTest, SetSizeShrinksAndPullsThePositionBackToTheEnd) {
  auto stream = this->Open("abcdef");
  stream->SetPosition(5);
  stream->SetSize(2);
  EXPECT_EQ(stream->Position(), 2);
  EXPECT_EQ(ReadAll(*stream), Bytes("ab"));

  // Growing again must not bring the old bytes back.
  stream->SetSize(4);
  EXPECT_EQ(ReadAll(*stream), (std::vector<uint8_t>{'a', 'b', 0, 0}));
}

TYPED_TEST(StreamContractTest, NegativeSizeIsRefused) {
  auto stream = this->Open("abc");
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream->SetSize(-1); }),
            StreamKind<TypeParam>::SizeError(*stream));
  EXPECT_EQ(ReadAll(*stream), Bytes("abc"));
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

TEST(MemoryStreamTest, ClearEmptiesTheStream) {
  TMemoryStream stream;
  Fill(stream, "abcdef");
  stream.SetPosition(3);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  stream.WriteBuffer("z", 1);
  EXPECT_EQ(stream.Bytes(), Bytes("z"));
}

TEST(MemoryStreamTest, ImpossibleSizesThrowAndLeaveTheStreamAsItWas) {
  const int64_t physical = PhysicalMemory();
  struct Case {
    const char* Name;
    int64_t Size;
  };
  // All of these are refused before any memory is asked for.
  const Case cases[] = {
      {"largest 64-bit size", std::numeric_limits<int64_t>::max()},
      {"a petabyte", int64_t{1} << 50},
      {"more than the machine has", physical + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream;
    Fill(stream, "abcdef");
    stream.SetPosition(4);
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.SetSize(c.Size); }),
              "Out of memory while expanding memory stream");
    EXPECT_EQ(stream.Bytes(), Bytes("abcdef"));
    EXPECT_EQ(stream.Position(), 4);

    // The same size reached by writing at a far position.
    stream.SetPosition(c.Size - 1);
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.WriteBuffer("xy", 2); }),
              "Out of memory while expanding memory stream");
    EXPECT_EQ(stream.Bytes(), Bytes("abcdef"));
    EXPECT_EQ(stream.Position(), c.Size - 1);
  }
}

TEST(MemoryStreamTest, AFailedAllocationThrowsAndLeavesTheStreamAsItWas) {
#if VINTARO_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer aborts on a failed allocation instead of failing it";
#endif
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no address space limit for a process to provoke the failure with";
#else
  // Limit the address space to what the process has now plus 256 MiB, so that growing to 1 GiB
  // fails in the allocator, whatever the machine's memory.
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  ASSERT_GT(pages, 0);
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
  rlimit limited = original;
  limited.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{256} << 20);
  if (original.rlim_cur != RLIM_INFINITY && original.rlim_cur < limited.rlim_cur)
    limited.rlim_cur = original.rlim_cur;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  struct Restore {
    rlimit Limit;
    ~Restore() { setrlimit(RLIMIT_AS, &Limit); }
  } restore{original};

  TMemoryStream stream;
  Fill(stream, "abcdef");
  stream.SetPosition(4);
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream.SetSize(int64_t{1} << 30); }),
            "Out of memory while expanding memory stream");
  stream.SetPosition((int64_t{1} << 30) - 1);
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream.WriteBuffer("xy", 2); }),
            "Out of memory while expanding memory stream");
  EXPECT_EQ(stream.Bytes(), Bytes("abcdef"));
  EXPECT_EQ(stream.Position(), (int64_t{1} << 30) - 1);
#endif
}

TEST(MemoryStreamTest, AppendingByteByByteReallocatesOnlyLogarithmically) {
  // Growing to exactly the needed size each time would copy the data on every byte and make
  // building a stream quadratic; the number of times the block moves shows which it is.
  TMemoryStream stream;
  int moves = 0;
  const uint8_t* memory = nullptr;
  // 64 KiB is enough to tell the two apart (17 moves against 65536) and keeps a regression from
  // turning into a test that runs for minutes.
  for (int i = 0; i < (1 << 16); ++i) {
    const auto byte = static_cast<uint8_t>(i);
    stream.WriteBuffer(&byte, 1);
    if (stream.Memory() != memory) {
      ++moves;
      memory = stream.Memory();
    }
  }
  EXPECT_EQ(stream.Size(), 1 << 16);
  EXPECT_LE(moves, 40);
  EXPECT_EQ(stream.Bytes()[30000], static_cast<uint8_t>(30000));
}

TEST(MemoryStreamTest, ReserveMakesRoomAheadAndAsksForNoImpossibleMemory) {
  TMemoryStream stream;
  Fill(stream, "ab");
  stream.Reserve(100000);
  const uint8_t* memory = stream.Memory();
  const std::vector<uint8_t> rest(99998, 7);
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer(rest.data(), static_cast<int64_t>(rest.size()));
  EXPECT_EQ(stream.Memory(), memory);
  EXPECT_EQ(stream.Size(), 100000);
  EXPECT_EQ(stream.Bytes()[1], 'b');
  EXPECT_EQ(stream.Bytes()[2], 7);

  // Room that cannot or need not be had is no error, and changes nothing.
  const int64_t physical = PhysicalMemory();
  for (const int64_t capacity :
       {int64_t{-1}, int64_t{0}, int64_t{10}, physical + 1, std::numeric_limits<int64_t>::max()}) {
    SCOPED_TRACE(capacity);
    EXPECT_NO_THROW(stream.Reserve(capacity));
    EXPECT_EQ(stream.Memory(), memory);
    EXPECT_EQ(stream.Size(), 100000);
  }
}

TEST(MemoryStreamTest, TakeAndAdoptHandTheBytesOverWithoutCopying) {
  TMemoryStream source;
  Fill(source, "content");
  source.SetPosition(3);
  const uint8_t* memory = source.Memory();
  std::vector<uint8_t> bytes = source.Take();
  EXPECT_EQ(bytes, Bytes("content"));
  EXPECT_EQ(bytes.data(), memory);
  EXPECT_EQ(source.Size(), 0);
  EXPECT_EQ(source.Position(), 0);

  TMemoryStream target;
  Fill(target, "old bytes");
  target.SetPosition(2);
  target.Adopt(std::move(bytes));
  EXPECT_EQ(target.Memory(), memory);
  EXPECT_EQ(target.Bytes(), Bytes("content"));
  EXPECT_EQ(target.Position(), 0);
}

// Shared bytes stay as they were whatever the stream does next, and the stream goes on as if it
// had never shared them; bytes no longer shared are the stream's own again and change in place.
TEST(MemoryStreamTest, SharedBytesStayAsTheyWereWhateverTheStreamDoes) {
  const struct {
    const char* Name;
    void (*Change)(TMemoryStream&);
    const char* After;
  } cases[] = {
      {"Write", [](TMemoryStream& s) { s.SetPosition(1), s.WriteBuffer("XY", 2); }, "cXYtent"},
      {"WritePastTheEnd",
       [](TMemoryStream& s) { s.Seek(0, TSeekOrigin::soEnd), s.WriteBuffer("!", 1); }, "content!"},
      {"SetSize", [](TMemoryStream& s) { s.SetSize(3); }, "con"},
      {"Reserve", [](TMemoryStream& s) { s.Reserve(4096); }, "content"},
      {"Clear", [](TMemoryStream& s) { s.Clear(); }, ""},
      {"Adopt", [](TMemoryStream& s) { s.Adopt(Bytes("new")); }, "new"},
      {"Take", [](TMemoryStream& s) { EXPECT_EQ(s.Take(), Bytes("content")); }, ""},
      {"WriteInPlace", [](TMemoryStream& s) { s.Memory()[0] = 'K'; }, "Kontent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream;
    Fill(stream, "content");
    const std::shared_ptr<const std::vector<uint8_t>> shared = stream.Share();
    const uint8_t* memory = shared->data();
    EXPECT_EQ(std::as_const(stream).Memory(), memory);  // reading copies nothing
    c.Change(stream);
    EXPECT_EQ(*shared, Bytes("content"));
    EXPECT_EQ(shared->data(), memory);
    EXPECT_EQ(stream.Bytes(), Bytes(c.After));
    if (!stream.Bytes().empty()) {
      EXPECT_NE(std::as_const(stream).Memory(), memory);
    }

    // The stream's bytes are its own again: changed in place.
    if (!stream.Bytes().empty()) {
      const uint8_t* own = std::as_const(stream).Memory();
      stream.Memory()[0] = 'z';
      EXPECT_EQ(std::as_const(stream).Memory(), own);
    }
  }

  // A share let go leaves the bytes to the stream alone: nothing is copied.
  TMemoryStream stream;
  Fill(stream, "content");
  const uint8_t* memory = std::as_const(stream).Memory();
  stream.Share().reset();
  stream.Memory()[0] = 'K';
  stream.SetPosition(0);
  stream.WriteBuffer("C", 1);
  EXPECT_EQ(std::as_const(stream).Memory(), memory);
  EXPECT_EQ(stream.Bytes(), Bytes("Content"));
}

// ---------------------------------------------------------------------------------------------
// TFileStream

class FileStreamTest : public FolderTest {};

#ifndef _WIN32
namespace {

// The descriptors this process has open, from /proc/self/fd.
std::set<int> OpenDescriptors() {
  std::set<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') fds.insert(std::atoi(entry->d_name));
    }
    closedir(dir);
  }
  return fds;
}

}  // namespace
#endif

TEST_F(FileStreamTest, CreateMakesANewFileWithTheBytesWritten) {
  const std::string path = PathOf("new.bin");
  {
    TFileStream stream(path, fmCreate);
    EXPECT_EQ(stream.FileName(), path);
    stream.WriteBuffer("hello", 5);
    EXPECT_EQ(stream.Size(), 5);
    // A created file can be read back through the same stream.
    EXPECT_EQ(ReadAll(stream), Bytes("hello"));
  }
  EXPECT_EQ(ReadFile(path), "hello");
}

TEST_F(FileStreamTest, CreateOverAnExistingFileEmptiesIt) {
  const std::string path = PathOf("old.bin");
  WriteFile(path, "old contents that are longer");
  {
    TFileStream stream(path, fmCreate);
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteBuffer("new", 3);
  }
  EXPECT_EQ(ReadFile(path), "new");
}

TEST_F(FileStreamTest, CreateInAMissingFolderNamesThePathAndTheReason) {
  const std::string path = FFolder + "/missing/x.txt";
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream stream(path, fmCreate); }),
            "Cannot create file \"" + path + "\". " + kNoSuchFolder);
}

TEST_F(FileStreamTest, OpeningWhatCannotBeOpenedNamesThePathAndTheReason) {
  struct Case {
    const char* Name;
    std::string Path;
    uint16_t Mode;
    std::string Reason;
  };
  const Case cases[] = {
      {"missing file for reading", FFolder + "/missing.bin", fmOpenRead, kNoSuchFile},
      {"missing file for writing", FFolder + "/missing.bin", fmOpenWrite, kNoSuchFile},
      {"missing file for both", FFolder + "/missing.bin", fmOpenReadWrite, kNoSuchFile},
      // A folder opens for reading at the system level; it must still be refused up front.
      {"folder for reading", FFolder, fmOpenRead, kIsAFolder},
      {"folder for writing", FFolder, fmOpenWrite, kIsAFolder},
      {"undefined access mode", FFolder + "/missing.bin", 0x0003, kInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream stream(c.Path, c.Mode); }),
              "Cannot open file \"" + c.Path + "\". " + c.Reason);
  }
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream stream(FFolder, fmCreate); }),
            "Cannot create file \"" + FFolder + "\". " + kIsAFolder);
}

TEST_F(FileStreamTest, OpenModesAllowOnlyTheirDirection) {
  struct Case {
    const char* Name;
    uint16_t Mode;
    bool CanRead;
    bool CanWrite;
  };
  const Case cases[] = {
      {"read", fmOpenRead, true, false},
      {"write", fmOpenWrite, false, true},
      {"read and write", fmOpenReadWrite, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = PathOf(std::string("mode-") + c.Name);
    WriteFile(path, "abcdef");
    {
      TFileStream stream(path, c.Mode);
      // Opening never empties the file.
      EXPECT_EQ(stream.Size(), 6);
      char text[3] = {};
      if (c.CanRead) {
        stream.ReadBuffer(text, 3);
        EXPECT_EQ(std::string(text, 3), "abc");
      } else {
        EXPECT_EQ(stream.Read(text, 3), 0);
      }
      stream.SetPosition(3);
      if (c.CanWrite) {
        stream.WriteBuffer("XYZ", 3);
      } else {
        EXPECT_EQ(MessageOf<EWriteError>([&] { stream.WriteBuffer("XYZ", 3); }),
                  "Stream write error");
      }
    }
    EXPECT_EQ(ReadFile(path), c.CanWrite ? "abcXYZ" : "abcdef");
  }
}

TEST_F(FileStreamTest, AFullDeviceGivesStreamWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
  TFileStream stream("/dev/full", fmOpenWrite);
  EXPECT_EQ(stream.Write("x", 1), 0);
  EXPECT_EQ(MessageOf<EWriteError>([&] { stream.WriteBuffer("abc", 3); }), "Stream write error");
}

TEST_F(FileStreamTest, SetSizeThatTheFileRefusesThrows) {
  const std::string path = PathOf("readonly.bin");
  WriteFile(path, "abc");
  TFileStream stream(path, fmOpenRead);
  const std::string message = MessageOf<EStreamError>([&] { stream.SetSize(1); });
  EXPECT_EQ(message.rfind("Cannot change the size of file \"" + path + "\". ", 0), 0u) << message;
  EXPECT_EQ(ReadFile(path), "abc");
}

#ifdef _WIN32
// CreateFileA without security attributes makes a handle no child process inherits. That the
// destructor closes it shows in the file's sharing: nobody can have it to themselves while the
// stream holds it, and anybody can once the stream is gone.
TEST_F(FileStreamTest, TheFileIsClosedByTheDestructor) {
  const std::string path = PathOf("handle.bin");
  const auto openAlone = [&path] {
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::CloseHandle(handle);
    return DWORD{ERROR_SUCCESS};
  };
  {
    TFileStream stream(path, fmCreate);
    EXPECT_EQ(openAlone(), DWORD{ERROR_SHARING_VIOLATION});
  }
  EXPECT_EQ(openAlone(), DWORD{ERROR_SUCCESS});
}
#else
TEST_F(FileStreamTest, TheHandleIsCloseOnExecAndClosedByTheDestructor) {
  const std::string path = PathOf("handle.bin");
  const std::set<int> before = OpenDescriptors();
  {
    TFileStream stream(path, fmCreate);
    std::vector<int> added;
    for (int fd : OpenDescriptors())
      if (!before.count(fd)) added.push_back(fd);
    // opendir's own descriptor is closed again, so the stream's is the only new one.
    ASSERT_EQ(added.size(), 1u);
    // A child process started by the program must not inherit the file.
    EXPECT_NE(fcntl(added[0], F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}
#endif
