#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Prefault.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

TEST(PrefaultTest, LeavesWhatTheMemoryHoldsAsItWas) {
  std::vector<uint8_t> bytes(3 * 4096 + 123);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> before = bytes;
  PrefaultForWriting(bytes.data() + 5, bytes.size() - 9);
  EXPECT_EQ(bytes, before);
  // Nothing to do: no memory, no bytes, less than a page.
  PrefaultForWriting(nullptr, 4096 * 4);
  PrefaultForWriting(bytes.data(), 0);
  PrefaultForWriting(bytes.data() + 1, 100);
  EXPECT_EQ(bytes, before);
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Pages of a fresh mapping, each present (true) or not yet.
std::vector<bool> Present(void* Mapping, size_t Pages) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> flags(Pages);
  EXPECT_EQ(mincore(Mapping, Pages * page, flags.data()), 0);
  std::vector<bool> present(Pages);
  for (size_t i = 0; i < Pages; ++i) present[i] = (flags[i] & 1) != 0;
  return present;
}

TEST(PrefaultTest, MakesPresentThePagesWhollyInsideTheRangeAndNoOthers) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  constexpr size_t kPages = 8;
  // One mapping with a page on each side that is no part of it.
  auto* whole = static_cast<uint8_t*>(
      mmap(nullptr, (kPages + 2) * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(whole, MAP_FAILED);
  uint8_t* mapping = whole + page;
  ASSERT_EQ(mprotect(mapping, kPages * page, PROT_READ | PROT_WRITE), 0);
  if (madvise(mapping + (kPages - 1) * page, page, MADV_POPULATE_WRITE) != 0) {
    munmap(whole, (kPages + 2) * page);
    GTEST_SKIP() << "this kernel does not populate on request";
  }
  struct Case {
    const char* What;
    ptrdiff_t From, To;          // bytes from the mapping's start
    std::vector<bool> Expected;  // pages 0..6 (page 7 was populated above)
  };
  const ptrdiff_t p = static_cast<ptrdiff_t>(page);
  const Case cases[] = {
      {"a page's part alone", 10, p - 10, {0, 0, 0, 0, 0, 0, 0}},
      {"from inside page 0 to inside page 2", 10, 2 * p + 10, {0, 1, 0, 0, 0, 0, 0}},
      {"pages 2 and 3 exactly", 2 * p, 4 * p, {0, 1, 1, 1, 0, 0, 0}},
      // Ends outside the mapping: the pages there are not the range's alone.
      {"from the page before it to the page after it", -100, 8 * p + 100, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    PrefaultForWriting(mapping + c.From, static_cast<size_t>(c.To - c.From));
    const std::vector<bool> present = Present(mapping, kPages);
    for (size_t i = 0; i < c.Expected.size(); ++i) EXPECT_EQ(present[i], c.Expected[i]) << i;
  }
  // Populated memory reads as the fresh memory it is.
  for (size_t i = 0; i < kPages * page; ++i) ASSERT_EQ(mapping[i], 0) << i;
  munmap(whole, (kPages + 2) * page);
}
#endif

}  // namespace
