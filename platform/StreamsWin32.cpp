// TFileStream on Windows: Win32 file handles, so that a failure carries the system's own reason
// (FormatMessageA) as the POSIX stream in Streams.cpp carries strerror's. The two share no code
// beyond the messages, so each has its own file; this one compiles to nothing elsewhere.
#ifdef _WIN32

#include <algorithm>
#include <windows.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// ReadFile and WriteFile take a DWORD count; a gibibyte a call keeps well inside it.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

HANDLE Handle(void* H) {
  return static_cast<HANDLE>(H);
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  const bool create = (Mode & fmCreate) == fmCreate;
  DWORD access = 0;
  if (create) {
    access = GENERIC_READ | GENERIC_WRITE;
  } else {
    switch (Mode & 0x0003) {
      case fmOpenRead:
        access = GENERIC_READ;
        break;
      case fmOpenWrite:
        access = GENERIC_WRITE;
        break;
      case fmOpenReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
      default:
        throw EFOpenError(Format(SFOpenErrorEx, FileName.c_str(),
                                 SystemErrorMessage(ERROR_INVALID_PARAMETER).c_str()));
    }
  }
  // Others may read, write, rename and delete the file meanwhile, as POSIX lets them: the stream
  // locks nothing on either system. A folder cannot be opened this way (it needs
  // FILE_FLAG_BACKUP_SEMANTICS), so it fails here with the system's reason, naming the path.
  const HANDLE handle = ::CreateFileA(
      FileName.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const std::string reason = SystemErrorMessage(::GetLastError());
    if (create) throw EFCreateError(Format(SFCreateErrorEx, FileName.c_str(), reason.c_str()));
    throw EFOpenError(Format(SFOpenErrorEx, FileName.c_str(), reason.c_str()));
  }
  FHandle = handle;
}

TFileStream::~TFileStream() {
  if (FHandle != nullptr) ::CloseHandle(Handle(FHandle));
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(Count - done, kMaxTransfer));
    // The end of the file (0 bytes) or an error: report what was read.
    if (!::ReadFile(Handle(FHandle), out + done, chunk, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min(Count - done, kMaxTransfer));
    // A full disk or a read-only handle: return the short count and let WriteBuffer turn it into
    // "Stream write error".
    if (!::WriteFile(Handle(FHandle), in + done, chunk, &put, nullptr) || put == 0) break;
    done += put;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  DWORD method = FILE_BEGIN;
  switch (Origin) {
    case TSeekOrigin::soBeginning:
      method = FILE_BEGIN;
      break;
    case TSeekOrigin::soCurrent:
      method = FILE_CURRENT;
      break;
    case TSeekOrigin::soEnd:
      method = FILE_END;
      break;
    default:
      throw EStreamError(Format(SFSeekErrorEx, FFileName.c_str(),
                                SystemErrorMessage(ERROR_INVALID_PARAMETER).c_str()));
  }
  LARGE_INTEGER distance{};
  distance.QuadPart = Offset;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(Handle(FHandle), distance, &position, method))
    throw EStreamError(
        Format(SFSeekErrorEx, FFileName.c_str(), SystemErrorMessage(::GetLastError()).c_str()));
  return static_cast<int64_t>(position.QuadPart);
}

void TFileStream::SetSize(int64_t NewSize) {
  // Windows sets a file's end at the file pointer: move it there, cut or extend, and move it
  // back, kept inside the file as a memory stream keeps its position.
  const int64_t position = Position();
  LARGE_INTEGER end{};
  end.QuadPart = NewSize;
  if (!::SetFilePointerEx(Handle(FHandle), end, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(Handle(FHandle))) {
    const std::string reason = SystemErrorMessage(::GetLastError());
    Seek(position, TSeekOrigin::soBeginning);
    throw EStreamError(Format(SFSetSizeErrorEx, FFileName.c_str(), reason.c_str()));
  }
  Seek(std::min(position, NewSize), TSeekOrigin::soBeginning);
}

#endif  // _WIN32
