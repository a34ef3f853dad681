// Writing JPEG pictures over libjpeg: a baseline encoder for 24-bit RGB rows, fed from the top
// row down, that writes its output to a stream.
//
// Every picture is written with the same settings, so that the same pixels always give the same
// bytes: libjpeg's defaults for RGB input (YCbCr, luminance sampled 2 x 2 and chroma 1 x 1, the
// standard Huffman tables, no restart markers, no smoothing, no progressive scans), the standard
// quantisation tables scaled to the quality and kept within baseline limits, the floating-point
// DCT, and a JFIF 1.01 header with an aspect ratio of 1:1 and no resolution (density unit 0,
// density 1 x 1), no comment and no thumbnail.
//
// Every failure inside libjpeg is thrown as EJPEG("JPEG error #<libjpeg's message code>"); its
// warnings are failures too, since while compressing they only ever mean that the rows handed in
// do not match the picture (JWRN_TOO_MUCH_DATA). A failure of the destination stream is passed
// on as the stream's own exception. Everything libjpeg holds is released on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

class TJPEGEncoder {
 public:
  // Starts a picture of Width x Height pixels at Quality (libjpeg's scale, 1 to 100; libjpeg
  // takes anything below as 1 and above as 100) and writes its headers to Dest at Dest's
  // position. libjpeg itself refuses an empty picture (a side of 0 or less, JERR_EMPTY_IMAGE)
  // and one with a side over 65500 pixels (JERR_IMAGE_TOO_BIG, "JPEG error #41") here, before
  // any row is taken. Dest must outlive the encoder.
  TJPEGEncoder(TStream& Dest, int Width, int Height, int Quality);
  TJPEGEncoder(const TJPEGEncoder&) = delete;
  TJPEGEncoder& operator=(const TJPEGEncoder&) = delete;
  // Releases everything; an unfinished picture is abandoned, with whatever part of it was
  // already written left in Dest.
  ~TJPEGEncoder();

  // Takes the next Count rows, the topmost first; each is Width pixels of R, G, B bytes. More
  // rows than the picture has fail with JWRN_TOO_MUCH_DATA.
  void WriteRows(const uint8_t* const* Rows, int Count);
  // Ends the picture (EOI) and writes the rest of it to Dest. Fewer rows than the picture has
  // fail with JERR_TOO_LITTLE_DATA; rows or another Finish after this one fail with libjpeg's
  // JERR_BAD_STATE.
  void Finish();

  // The rows taken so far.
  int RowsWritten() const { return FRowsWritten; }

 private:
  struct TJob;
  // Throws the failure the job has recorded, after releasing the job.
  [[noreturn]] void Fail();
  // After a failure the encoder is spent: every further call throws that failure again.
  void CheckUsable() const;

  std::unique_ptr<TJob> FJob;
  std::exception_ptr FFailure;
  int FRowsWritten = 0;
};

// Encodes a whole picture held in memory: Height rows of Width R, G, B pixels, row y starting at
// Pixels + y * Stride. Throws as TJPEGEncoder does.
std::vector<uint8_t> EncodeJPEG(const uint8_t* Pixels, int Width, int Height, ptrdiff_t Stride,
                                int Quality);
