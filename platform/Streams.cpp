#include "platform/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

// The file stream is POSIX calls from end to end; on Windows it is Win32's (StreamsWin32.cpp),
// and only the memory stream's limit below asks each system in its own way.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/Exceptions.h"

namespace {

// CopyFrom never holds more than this much of the source in memory at once, whatever the count.
constexpr int64_t kCopyBufferSize = 64 * 1024;

// A single read() or write() call moves at most this much; Linux caps a transfer at a little
// under 2 GiB anyway, and staying below it keeps every count within ssize_t on any system.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
  const int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t /*NewSize*/) {
  throw EStreamError(SSizeNotSupported);
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // Read may legitimately return less than asked (a pipe, a decompressor at a buffer boundary),
  // so keep asking until the count is met or the stream has nothing more to give.
  auto* out = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    const int64_t got = Read(out, Count);
    if (got <= 0) throw EReadError(SReadError);
    out += got;
    Count -= got;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  const auto* in = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    const int64_t put = Write(in, Count);
    if (put <= 0) throw EWriteError(SWriteError);
    in += put;
    Count -= put;
  }
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count < 0) throw EReadError(SReadError);
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // The buffer is sized by the count only up to a limit: a count far beyond what the source holds
  // must end in "Stream read error", not in an attempt to allocate it.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(Count, kCopyBufferSize)));
  for (int64_t left = Count; left > 0;) {
    const int64_t chunk = std::min(left, kCopyBufferSize);
    Source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    left -= chunk;
  }
  return Count;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

namespace {

// The most a memory stream may hold: what a vector can address, and no more than the machine's
// physical memory. A stream that big could never be used anyway, and the size usually comes from
// a length field in a file, so a damaged file must not make the program ask for it: with the
// kernel's overcommit set to "always" the allocation would succeed and zero-filling it would
// bring the OOM killer.
size_t MaxMemorySize(const std::vector<uint8_t>& Data) {
  static const uint64_t physical = [] {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0)
      return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(status.ullTotalPhys);
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
  }();
  return static_cast<size_t>(std::min<uint64_t>(Data.max_size(), physical));
}

// Makes room in Data for NewSize bytes, with geometric growth so that appending a byte at a time
// stays linear. A size past the limit or an allocation failure leaves Data exactly as it was and
// is reported as EStreamError. Within the room, resizing and appending cannot fail.
void GrowMemory(std::vector<uint8_t>& Data, int64_t NewSize) {
  const size_t limit = MaxMemorySize(Data);
  if (NewSize < 0 || static_cast<uint64_t>(NewSize) > limit)
    throw EStreamError(SMemoryStreamOutOfMemory);
  const auto wanted = static_cast<size_t>(NewSize);
  if (wanted <= Data.capacity()) return;
  try {
    // Double when that is possible; when the doubled block cannot be had, the exact size may
    // still fit, so try that before giving up.
    const size_t doubled = Data.capacity() <= limit / 2 ? Data.capacity() * 2 : limit;
    if (doubled > wanted) {
      try {
        Data.reserve(doubled);
      } catch (const std::bad_alloc&) {
        Data.reserve(wanted);
      }
    } else {
      Data.reserve(wanted);
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError(SMemoryStreamOutOfMemory);
  } catch (const std::length_error&) {
    throw EStreamError(SMemoryStreamOutOfMemory);
  }
}

}  // namespace

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const std::vector<uint8_t>& data = *FData;
  const auto size = static_cast<int64_t>(data.size());
  if (Count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, data.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (Count > std::numeric_limits<int64_t>::max() - FPosition)
    throw EStreamError(SMemoryStreamOutOfMemory);
  const int64_t end = FPosition + Count;
  Own();
  std::vector<uint8_t>& data = *FData;
  // Growing first means a failed allocation throws before anything changed.
  GrowMemory(data, end);
  // The bytes past the end are appended rather than zero-filled first and then overwritten, so
  // that a stream written from start to end touches its memory once.
  const auto* in = static_cast<const uint8_t*>(Buffer);
  const auto position = static_cast<size_t>(FPosition);
  if (position > data.size()) data.resize(position);
  const size_t overlap = std::min(static_cast<size_t>(Count), data.size() - position);
  std::memcpy(data.data() + position, in, overlap);
  data.insert(data.end(), in + overlap, in + Count);
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  switch (Origin) {
    case TSeekOrigin::soBeginning:
      base = 0;
      break;
    case TSeekOrigin::soCurrent:
      base = FPosition;
      break;
    case TSeekOrigin::soEnd:
      base = static_cast<int64_t>(FData->size());
      break;
    default:
      throw EStreamError(SInvalidPosition);
  }
  // base is never negative, so only a positive offset can overflow.
  if (Offset > 0 && base > std::numeric_limits<int64_t>::max() - Offset)
    throw EStreamError(SInvalidPosition);
  const int64_t position = base + Offset;
  if (position < 0) throw EStreamError(SInvalidPosition);
  // A position past the end is allowed: reading there gives nothing, writing fills the gap.
  FPosition = position;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError(SInvalidSize);
  Own();
  GrowMemory(*FData, NewSize);
  FData->resize(static_cast<size_t>(NewSize));
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Reserve(int64_t Capacity) {
  if (Capacity <= 0 || static_cast<uint64_t>(Capacity) > MaxMemorySize(*FData)) return;
  try {
    Own();
    FData->reserve(static_cast<size_t>(Capacity));
  } catch (const std::exception&) {
  }
}

void TMemoryStream::Clear() {
  // Give the memory back as well: a cleared stream is often kept around and reused for something
  // small. Shared bytes stay with whoever shares them.
  if (FData.use_count() == 1)
    std::vector<uint8_t>().swap(*FData);
  else
    FData = std::make_shared<std::vector<uint8_t>>();
  FPosition = 0;
}

void TMemoryStream::Adopt(std::vector<uint8_t>&& Data) {
  if (FData.use_count() == 1)
    *FData = std::move(Data);
  else
    FData = std::make_shared<std::vector<uint8_t>>(std::move(Data));
  FPosition = 0;
}

std::vector<uint8_t> TMemoryStream::Take() {
  FPosition = 0;
  if (FData.use_count() == 1) return std::move(*FData);
  std::vector<uint8_t> bytes = *FData;
  FData = std::make_shared<std::vector<uint8_t>>();
  return bytes;
}

void TMemoryStream::Own() {
  if (FData.use_count() == 1) return;
  try {
    FData = std::make_shared<std::vector<uint8_t>>(*FData);
  } catch (const std::bad_alloc&) {
    throw EStreamError(SMemoryStreamOutOfMemory);
  }
}

// ---------------------------------------------------------------------------------------------
// TFileStream

#ifndef _WIN32

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  const bool create = (Mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (Mode & 0x0003) {
      case fmOpenRead:
        flags |= O_RDONLY;
        break;
      case fmOpenWrite:
        flags |= O_WRONLY;
        break;
      case fmOpenReadWrite:
        flags |= O_RDWR;
        break;
      default:
        throw EFOpenError(Format(SFOpenErrorEx, FileName.c_str(), std::strerror(EINVAL)));
    }
  }
  do {
    FHandle = ::open(FileName.c_str(), flags, 0666);
  } while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) {
    const int error = errno;
    if (create)
      throw EFCreateError(Format(SFCreateErrorEx, FileName.c_str(), std::strerror(error)));
    throw EFOpenError(Format(SFOpenErrorEx, FileName.c_str(), std::strerror(error)));
  }
  // open() happily opens a folder for reading, and every read then fails; say so here instead,
  // where the message can name the path.
  struct stat info {};
  if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(Format(SFOpenErrorEx, FileName.c_str(), std::strerror(EISDIR)));
  }
}

TFileStream::~TFileStream() {
  // Not retried on EINTR: on Linux the descriptor is released even then, and a retry could close
  // a descriptor another thread has just been given.
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t got =
        ::read(FHandle, out + done, static_cast<size_t>(std::min(Count - done, kMaxTransfer)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of the file, or an error: report what was read
    done += got;
  }
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t put =
        ::write(FHandle, in + done, static_cast<size_t>(std::min(Count - done, kMaxTransfer)));
    if (put < 0 && errno == EINTR) continue;
    // A full disk or a read-only handle: return the short count and let WriteBuffer turn it into
    // "Stream write error". A write of 0 bytes would never progress, so it ends the loop too.
    if (put <= 0) break;
    done += put;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = SEEK_SET;
  switch (Origin) {
    case TSeekOrigin::soBeginning:
      whence = SEEK_SET;
      break;
    case TSeekOrigin::soCurrent:
      whence = SEEK_CUR;
      break;
    case TSeekOrigin::soEnd:
      whence = SEEK_END;
      break;
    default:
      throw EStreamError(Format(SFSeekErrorEx, FFileName.c_str(), std::strerror(EINVAL)));
  }
  const off_t position = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  if (position < 0)
    throw EStreamError(Format(SFSeekErrorEx, FFileName.c_str(), std::strerror(errno)));
  return static_cast<int64_t>(position);
}

void TFileStream::SetSize(int64_t NewSize) {
  int result;
  do {
    result = ::ftruncate(FHandle, static_cast<off_t>(NewSize));
  } while (result != 0 && errno == EINTR);
  if (result != 0)
    throw EStreamError(Format(SFSetSizeErrorEx, FFileName.c_str(), std::strerror(errno)));
  // Keep the position inside the file, as a memory stream does.
  if (Position() > NewSize) Seek(NewSize, TSeekOrigin::soBeginning);
}

#endif  // !_WIN32
