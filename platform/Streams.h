// Byte streams: the abstract stream, the memory stream and the file stream.
//
// Sizes and positions are 64-bit. Read and Write move as many bytes as they can and return the
// count; ReadBuffer and WriteBuffer move all or throw ("Stream read error", "Stream write error").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Reads up to Count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes up to Count bytes; returns how many were written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  // Streams that cannot change their size throw EStreamError.
  virtual void SetSize(int64_t NewSize);

  // Reads exactly Count bytes or throws EReadError("Stream read error").
  void ReadBuffer(void* Buffer, int64_t Count);
  // Writes exactly Count bytes or throws EWriteError("Stream write error").
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position into this stream and returns Count. A Count of 0
  // copies the whole of Source from its start. Throws "Stream read error" when Source runs out.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// A stream over a growable block of memory. Its bytes may be shared (Share): they are copied
// only when the stream changes while a share is held.
class TMemoryStream : public TStream {
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData->size()); }
  // Grows (with zero bytes) or shrinks the stream; the position is kept, but never past the end.
  void SetSize(int64_t NewSize) override;
  // Empties the stream: size 0, position 0.
  void Clear();

  const uint8_t* Memory() const { return FData->data(); }
  // For writing in place: a stream whose bytes are shared takes a copy of its own first.
  uint8_t* Memory() {
    Own();
    return FData->data();
  }
  const std::vector<uint8_t>& Bytes() const { return *FData; }
  // The stream's bytes as they are now, without copying them. They stay as they are for as long
  // as the share is held, whatever the stream does afterwards.
  std::shared_ptr<const std::vector<uint8_t>> Share() const { return FData; }
  // Takes Data as the stream's bytes, without copying them; the position goes to 0.
  void Adopt(std::vector<uint8_t>&& Data);
  // Hands the stream's bytes over (without copying them, unless they are shared) and leaves the
  // stream empty.
  std::vector<uint8_t> Take();
  // Makes room for the stream to grow to Capacity bytes without moving its memory, for a writer
  // that knows how much is coming. Only a wish: where the memory cannot be had it does nothing,
  // and the writes that follow grow the stream as they come and report what really cannot be had.
  void Reserve(int64_t Capacity);

 private:
  // Makes the bytes the stream's alone before it changes them.
  void Own();

  std::shared_ptr<std::vector<uint8_t>> FData = std::make_shared<std::vector<uint8_t>>();
  int64_t FPosition = 0;
};

// File open modes.
enum TFileMode : uint16_t {
  fmCreate = 0xFF00,  // create the file, or empty it when it exists
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
};

// A stream over a file. fmCreate creates or empties the file ("Cannot create file "%s". %s"),
// the open modes open an existing one ("Cannot open file "%s". %s"); the second %s is the
// system's own reason.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
#ifdef _WIN32
  void* FHandle = nullptr;  // a Win32 HANDLE (platform/StreamsWin32.cpp), or none
#else
  int FHandle = -1;
#endif
};
