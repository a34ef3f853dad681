#include "platform/JPEGImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

// jpeglib.h needs FILE from <cstdio> before it.
#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports a failure by calling the error manager's error_exit, which must not return.
// Ours longjmps back to the setjmp in the step that called into libjpeg (Start, Write or End
// below). A C++ exception must never unwind through libjpeg's C frames, so the destination's
// callbacks catch whatever the stream throws, keep it, and only then report a plain libjpeg
// error; the exception is thrown again once libjpeg has returned. The frames a longjmp crosses
// (the callbacks and the steps themselves) hold nothing that needs destroying: the compressor,
// the output buffer and the kept exception belong to the job, which the encoder owns and which
// releases libjpeg's memory on every path.

namespace {

// The output goes to the stream in pieces of this size.
constexpr size_t kOutputChunk = 64 * 1024;

struct TJpegJob {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  jpeg_destination_mgr Destination{};
  std::jmp_buf Jump{};
  int Code = 0;
  bool Created = false;
  TStream* Dest = nullptr;
  std::exception_ptr StreamError;
  JOCTET Buffer[kOutputChunk];

  TJpegJob() = default;
  TJpegJob(const TJpegJob&) = delete;
  TJpegJob& operator=(const TJpegJob&) = delete;
  ~TJpegJob() {
    if (Created) jpeg_destroy_compress(&Info);
  }
};

TJpegJob& JobOf(j_common_ptr Info) {
  return *static_cast<TJpegJob*>(Info->client_data);
}
TJpegJob& JobOf(j_compress_ptr Info) {
  return *static_cast<TJpegJob*>(Info->client_data);
}

[[noreturn]] void OnError(j_common_ptr Info) {
  TJpegJob& job = JobOf(Info);
  job.Code = Info->err->msg_code;
  std::longjmp(job.Jump, 1);
}

// A warning while compressing means the rows handed in do not fit the picture, so it fails the
// picture as an error does. Trace messages (levels 0 and up) are dropped.
void OnMessage(j_common_ptr Info, int Level) {
  if (Level < 0) OnError(Info);
}

// libjpeg's default prints to stderr; nothing of ours is ever printed.
void OnOutput(j_common_ptr) {}

// The stream failed: leaves libjpeg as any of its own errors does; the stream's exception, kept
// in the job, is what the caller then sees.
[[noreturn]] void FailWrite(j_compress_ptr Info) {
  Info->err->msg_code = JERR_FILE_WRITE;
  OnError(reinterpret_cast<j_common_ptr>(Info));
}

// Writes the first Count bytes of the buffer to the stream. The stream's exception is kept and
// false returned, so that the caller can leave libjpeg through its error manager.
bool Flush(TJpegJob& Job, size_t Count) noexcept {
  try {
    Job.Dest->WriteBuffer(Job.Buffer, static_cast<int64_t>(Count));
    return true;
  } catch (...) {
    Job.StreamError = std::current_exception();
    return false;
  }
}

void InitDestination(j_compress_ptr Info) {
  TJpegJob& job = JobOf(Info);
  job.Destination.next_output_byte = job.Buffer;
  job.Destination.free_in_buffer = kOutputChunk;
}

// libjpeg calls this when the buffer is full, whatever next_output_byte says.
boolean EmptyOutputBuffer(j_compress_ptr Info) {
  TJpegJob& job = JobOf(Info);
  if (!Flush(job, kOutputChunk)) FailWrite(Info);
  job.Destination.next_output_byte = job.Buffer;
  job.Destination.free_in_buffer = kOutputChunk;
  return TRUE;
}

void TermDestination(j_compress_ptr Info) {
  TJpegJob& job = JobOf(Info);
  if (!Flush(job, kOutputChunk - job.Destination.free_in_buffer)) FailWrite(Info);
}

// The libjpeg steps. Each returns false when libjpeg failed (its code is in Job.Code). Only
// trivially destructible locals: see the top.
bool Start(TJpegJob& Job, JDIMENSION Width, JDIMENSION Height, int Quality) {
  if (setjmp(Job.Jump)) return false;
  jpeg_create_compress(&Job.Info);
  Job.Created = true;

  jpeg_compress_struct& info = Job.Info;
  info.image_width = Width;
  info.image_height = Height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults for RGB input: YCbCr, luminance 2 x 2 and chroma 1 x 1, the standard Huffman
  // tables, one sequential scan, no restart markers, no smoothing, a JFIF header.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, Quality, TRUE);
  // Set after the defaults, which would put back the integer DCT.
  info.dct_method = JDCT_FLOAT;
  // The rest is what the defaults give already, stated so that a library with other defaults
  // writes the same bytes.
  info.optimize_coding = FALSE;
  info.restart_interval = 0;
  info.restart_in_rows = 0;
  info.smoothing_factor = 0;
  info.write_JFIF_header = TRUE;
  info.JFIF_major_version = 1;
  info.JFIF_minor_version = 1;
  info.density_unit = 0;
  info.X_density = 1;
  info.Y_density = 1;
  info.write_Adobe_marker = FALSE;

  Job.Destination.init_destination = InitDestination;
  Job.Destination.empty_output_buffer = EmptyOutputBuffer;
  Job.Destination.term_destination = TermDestination;
  info.dest = &Job.Destination;
  jpeg_start_compress(&info, TRUE);
  return true;
}

bool Write(TJpegJob& Job, JSAMPARRAY Rows, JDIMENSION Count, JDIMENSION* Written) {
  if (setjmp(Job.Jump)) return false;
  *Written = jpeg_write_scanlines(&Job.Info, Rows, Count);
  return true;
}

bool End(TJpegJob& Job) {
  if (setjmp(Job.Jump)) return false;
  jpeg_finish_compress(&Job.Info);
  return true;
}

// A side as libjpeg takes it: anything below 1 becomes 0, which libjpeg refuses as empty.
JDIMENSION Side(int Value) {
  return Value > 0 ? static_cast<JDIMENSION>(Value) : 0;
}

}  // namespace

struct TJPEGEncoder::TJob : TJpegJob {};

TJPEGEncoder::TJPEGEncoder(TStream& Dest, int Width, int Height, int Quality)
    : FJob(std::make_unique<TJob>()) {
  TJpegJob& job = *FJob;
  job.Dest = &Dest;
  job.Info.err = jpeg_std_error(&job.Errors);
  job.Errors.error_exit = OnError;
  job.Errors.emit_message = OnMessage;
  job.Errors.output_message = OnOutput;
  job.Info.client_data = &job;
  if (!Start(job, Side(Width), Side(Height), Quality)) Fail();
}

TJPEGEncoder::~TJPEGEncoder() = default;

void TJPEGEncoder::Fail() {
  FFailure = FJob->StreamError ? FJob->StreamError
                               : std::make_exception_ptr(EJPEG(Format(SJPEGError, FJob->Code)));
  // Nothing more can be done with a compressor libjpeg has failed in; let its memory go now.
  FJob.reset();
  std::rethrow_exception(FFailure);
}

void TJPEGEncoder::CheckUsable() const {
  if (FFailure) std::rethrow_exception(FFailure);
}

void TJPEGEncoder::WriteRows(const uint8_t* const* Rows, int Count) {
  CheckUsable();
  // libjpeg does not write through the row pointers; it only lacks the const.
  JSAMPARRAY rows = const_cast<JSAMPARRAY>(Rows);
  while (Count > 0) {
    JDIMENSION written = 0;
    if (!Write(*FJob, rows, static_cast<JDIMENSION>(Count), &written)) Fail();
    // Our destination never suspends, and too many rows fail above, so libjpeg takes every row
    // it is given; should it ever take none, the missing rows fail at Finish.
    if (written == 0) return;
    FRowsWritten += static_cast<int>(written);
    rows += written;
    Count -= static_cast<int>(written);
  }
}

void TJPEGEncoder::Finish() {
  CheckUsable();
  if (!End(*FJob)) Fail();
}

std::vector<uint8_t> EncodeJPEG(const uint8_t* Pixels, int Width, int Height, ptrdiff_t Stride,
                                int Quality) {
  TMemoryStream out;
  TJPEGEncoder encoder(out, Width, Height, Quality);
  // A few rows at a time, as libjpeg works on eight or sixteen rows at once anyway.
  constexpr int kBatch = 64;
  const uint8_t* rows[kBatch];
  for (int y = 0; y < Height; y += kBatch) {
    const int count = std::min(kBatch, Height - y);
    for (int i = 0; i < count; ++i) rows[i] = Pixels + static_cast<ptrdiff_t>(y + i) * Stride;
    encoder.WriteRows(rows, count);
  }
  encoder.Finish();
  return out.Bytes();
}
