// Compressing and decompressing streams over zlib (RFC 1950 streams: header, deflate data,
// Adler-32 trailer), working through 64 KiB buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Streams.h"

// The level at which bytes are compressed. clNone is zlib level 0 here; callers that want raw
// bytes simply do not compress.
enum TCompressionLevel : uint8_t { clNone, clFastest, clDefault, clMax };

// zlib's level for each TCompressionLevel: 0, 1, Z_DEFAULT_COMPRESSION (-1) and 9.
int ZLibLevel(TCompressionLevel Level);

// Accepts writes and compresses them into Dest as it goes. Finish() completes the zlib stream
// and writes its remaining bytes into Dest; the destructor finishes a stream that was not
// finished, swallowing errors, so call Finish() where a failure must be seen. Reading and
// seeking (other than asking for the position) are refused with EZCompressionError.
class TCompressionStream : public TStream {
 public:
  TCompressionStream(TCompressionLevel Level, TStream& Dest);
  ~TCompressionStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Only Seek(0, soCurrent) is allowed: it returns the count of bytes written so far.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> FState;
};

// Reads inflated bytes from a zlib stream in Source, starting at Source's position when the
// decompressing stream is created. A read that the data cannot satisfy (the compressed bytes
// end, or the zlib stream ends) returns fewer bytes; corrupt data throws
// EZDecompressionError("Error"). Writing is refused with EZDecompressionError.
class TDecompressionStream : public TStream {
 public:
  explicit TDecompressionStream(TStream& Source);
  ~TDecompressionStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Seek(0, soCurrent) returns the count of bytes inflated so far; a forward seek from the
  // current position reads and discards; anything else is refused with EZDecompressionError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 private:
  struct State;
  std::unique_ptr<State> FState;
};
