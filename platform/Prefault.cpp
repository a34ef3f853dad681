#include "platform/Prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void PrefaultForWriting(void* Data, std::size_t Size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (!Data) return;
  const auto first = reinterpret_cast<std::uintptr_t>(Data);
  // Only the pages wholly inside: a page the range shares at either end may belong to another
  // mapping, which the call would stop at.
  const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
  const std::uintptr_t end = (first + Size) & ~(page - 1);
  if (end <= begin) return;
  // A failure (an older kernel, memory short) leaves the pages to come one fault at a time.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)Data;
  (void)Size;
#endif
}
