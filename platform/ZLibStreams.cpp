#include "platform/ZLibStreams.h"

#include <algorithm>
#include <limits>
#include <vector>
#include <zlib.h>

#include "platform/Exceptions.h"

namespace {

// Refused operations (reading a compressor, writing a decompressor, seeking either backwards).
constexpr const char* SInvalidOperation = "Invalid stream operation";
constexpr const char* SInvalidLevel = "Invalid compression level";

// Both directions work through buffers of this size: the compressor hands its output to Dest
// a full buffer at a time, the decompressor reads its input from Source a buffer at a time.
constexpr size_t kBufferSize = 64 * 1024;

// zlib counts in uInt (32 bits); larger requests are fed to it in pieces of at most this much.
constexpr int64_t kMaxZLibChunk = std::numeric_limits<uInt>::max();

}  // namespace

int ZLibLevel(TCompressionLevel Level) {
  switch (Level) {
    case clNone:
      return Z_NO_COMPRESSION;
    case clFastest:
      return Z_BEST_SPEED;
    case clDefault:
      return Z_DEFAULT_COMPRESSION;
    case clMax:
      return Z_BEST_COMPRESSION;
  }
  // A level read from a file or a setting can hold any byte.
  throw EZCompressionError(SInvalidLevel);
}

// ---------------------------------------------------------------------------------------------
// TCompressionStream

struct TCompressionStream::State {
  explicit State(TStream& dest) : Dest(dest), Output(kBufferSize) {}

  // Hands everything deflate has produced so far to Dest and makes the whole buffer free again.
  // The buffer is only marked free once Dest has taken it, so after a failed write a later
  // Write or Finish tries the same bytes again instead of losing them.
  void Flush() {
    const size_t produced = Output.size() - Z.avail_out;
    if (produced > 0) Dest.WriteBuffer(Output.data(), static_cast<int64_t>(produced));
    Z.next_out = Output.data();
    Z.avail_out = static_cast<uInt>(Output.size());
  }

  TStream& Dest;
  std::vector<uint8_t> Output;
  z_stream Z{};
  bool Finished = false;
};

TCompressionStream::TCompressionStream(TCompressionLevel Level, TStream& Dest)
    : FState(std::make_unique<State>(Dest)) {
  const int level = ZLibLevel(Level);
  if (deflateInit2(&FState->Z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EZCompressionError(SZlibError);
  FState->Z.next_out = FState->Output.data();
  FState->Z.avail_out = static_cast<uInt>(FState->Output.size());
}

TCompressionStream::~TCompressionStream() {
  // A destructor cannot report a failure, so the bytes are completed on a best-effort basis;
  // callers that must know call Finish() themselves.
  if (!FState->Finished) {
    try {
      Finish();
    } catch (...) {
    }
  }
  deflateEnd(&FState->Z);
}

int64_t TCompressionStream::Read(void* /*Buffer*/, int64_t /*Count*/) {
  throw EZCompressionError(SInvalidOperation);
}

int64_t TCompressionStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // The zlib stream is complete once finished; anything more would be silently dropped.
  if (FState->Finished) throw EZCompressionError(SInvalidOperation);
  z_stream& z = FState->Z;
  const auto* in = static_cast<const Bytef*>(Buffer);
  for (int64_t left = Count; left > 0;) {
    const int64_t chunk = std::min(left, kMaxZLibChunk);
    // zlib's API takes a non-const pointer but never writes through next_in.
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(chunk);
    while (z.avail_in > 0) {
      if (z.avail_out == 0) FState->Flush();
      if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR) throw EZCompressionError(SZlibError);
    }
    in += chunk;
    left -= chunk;
  }
  return Count;
}

int64_t TCompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == TSeekOrigin::soCurrent)
    return static_cast<int64_t>(FState->Z.total_in);
  throw EZCompressionError(SInvalidOperation);
}

void TCompressionStream::Finish() {
  if (FState->Finished) return;
  z_stream& z = FState->Z;
  for (;;) {
    if (z.avail_out == 0) FState->Flush();
    const int result = deflate(&z, Z_FINISH);
    if (result == Z_STREAM_END) break;
    // With room in the output buffer, Z_FINISH always makes progress; anything else is a fault
    // and must not turn into an endless loop.
    if (result != Z_OK && !(result == Z_BUF_ERROR && z.avail_out == 0))
      throw EZCompressionError(SZlibError);
  }
  // Once zlib has reported the end, asking it to finish again gives Z_STREAM_END at once, so if
  // this last write fails a second Finish() simply tries it again.
  FState->Flush();
  FState->Finished = true;
}

// ---------------------------------------------------------------------------------------------
// TDecompressionStream

struct TDecompressionStream::State {
  explicit State(TStream& source) : Source(source), Input(kBufferSize) {}

  TStream& Source;
  std::vector<uint8_t> Input;
  z_stream Z{};
  bool Ended = false;
};

TDecompressionStream::TDecompressionStream(TStream& Source)
    : FState(std::make_unique<State>(Source)) {
  FState->Z.next_in = FState->Input.data();
  FState->Z.avail_in = 0;
  if (inflateInit(&FState->Z) != Z_OK) throw EZDecompressionError(SZlibError);
}

TDecompressionStream::~TDecompressionStream() {
  inflateEnd(&FState->Z);
}

int64_t TDecompressionStream::Read(void* Buffer, int64_t Count) {
  State& s = *FState;
  z_stream& z = s.Z;
  auto* out = static_cast<Bytef*>(Buffer);
  int64_t done = 0;
  while (done < Count && !s.Ended) {
    bool sourceEmpty = false;
    if (z.avail_in == 0) {
      const int64_t got = s.Source.Read(s.Input.data(), static_cast<int64_t>(s.Input.size()));
      if (got > 0) {
        z.next_in = s.Input.data();
        z.avail_in = static_cast<uInt>(got);
      } else {
        // Without new input inflate may still hand out bytes it is holding, so it gets one more
        // call; only if that makes no progress either is the data cut short.
        sourceEmpty = true;
      }
    }
    const uInt chunk = static_cast<uInt>(std::min(Count - done, kMaxZLibChunk));
    const uInt inputBefore = z.avail_in;
    z.next_out = out + done;
    z.avail_out = chunk;
    const int result = inflate(&z, Z_NO_FLUSH);
    const uInt produced = chunk - z.avail_out;
    done += produced;
    switch (result) {
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible now; decided below
        break;
      case Z_STREAM_END:
        s.Ended = true;
        // The buffer read ahead of the end of the zlib data. Give those bytes back so that
        // whatever follows the compressed data in Source can be read from there. A source that
        // cannot move backwards simply stays where it is.
        if (z.avail_in > 0) {
          try {
            s.Source.Seek(-static_cast<int64_t>(z.avail_in), TSeekOrigin::soCurrent);
            z.avail_in = 0;
          } catch (const Exception&) {
          }
        }
        break;
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, Z_STREAM_ERROR
        throw EZDecompressionError(SZlibError);
    }
    // The compressed bytes ran out before the zlib stream ended: return what there is. A later
    // Read tries Source again, in case more has arrived.
    if (sourceEmpty && produced == 0 && z.avail_in == inputBefore) break;
  }
  return done;
}

int64_t TDecompressionStream::Write(const void* /*Buffer*/, int64_t /*Count*/) {
  throw EZDecompressionError(SInvalidOperation);
}

int64_t TDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const auto position = static_cast<int64_t>(FState->Z.total_out);
  int64_t skip = -1;
  if (Origin == TSeekOrigin::soCurrent && Offset >= 0) skip = Offset;
  if (Origin == TSeekOrigin::soBeginning && Offset >= position) skip = Offset - position;
  // Inflated bytes cannot be had again, so only forward moves are possible.
  if (skip < 0) throw EZDecompressionError(SInvalidOperation);
  std::vector<uint8_t> scratch(static_cast<size_t>(std::min<int64_t>(skip, kBufferSize)));
  while (skip > 0) {
    const int64_t got = Read(scratch.data(), std::min<int64_t>(skip, kBufferSize));
    if (got <= 0) break;  // the data ended first: the position is where it ended
    skip -= got;
  }
  return static_cast<int64_t>(FState->Z.total_out);
}
