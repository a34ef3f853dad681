// The log as a picture: the JPEG that "Save as graphic" writes.
//
// The picture is 560 pixels wide and white, with the log's texts in black: the three column
// captions as a header line at the top, then one line per row. Every text is drawn in Arial (on
// Linux, fontconfig gives its metric twin Liberation Sans) at 12 points for the screen's
// logical resolution, regular weight, with no background behind the glyphs. A line's texts
// start at x = 12 (the row's caption), x = 90 (its time text) and x = 220 (its action word);
// each text is placed by the top-left corner of its line box (TCanvas::TextOut), so its
// baseline lies one ascent below (14 pixels at 96 dpi). Texts are cut off at the picture's
// edges, never wrapped or shortened. The texts are bytes in the system's 8-bit character set,
// read as Latin-1. Antialiasing is grey, never subpixel.
//
// The line height h is the font's ascent plus descent in whole pixels, rounded up
// (TCanvas::TextHeight). With that, the header sits at y = 0 and row i at y = (h + 8)(i + 1),
// and the picture is 12 pixels high when the log is empty (no header either) and
// (n + 1)(h + 8) + 24 for n rows. JPEG limits a side to 65500 pixels, so the largest log that
// can be saved at 96 dpi (h = 18) has 2517 rows; a longer one fails with libjpeg's own
// "JPEG error #41" before anything is drawn.
//
// The largest picture is 110 MB as a raster, so the export never holds it whole: it draws a
// band of rows at a time, every line that can reach into the band included, and hands the
// band's rows to the encoder in order. The bytes are exactly those of drawing the whole picture
// at once (DrawLogPicture) and encoding that (EncodeJPEG).
#pragma once

#include <cstdint>
#include <vector>

#include "log/LogTexts.h"
#include "platform/controls/Graphics.h"

inline constexpr int ImageExportWidth = 560;
inline constexpr int ImageExportQuality = 92;
// Where each of a line's three texts starts.
inline constexpr int ImageExportColumns[3] = {12, 90, 220};
// How many rows of the picture the export draws at once, unless told otherwise.
inline constexpr int ImageExportBandHeight = 256;

// The size of the text's em in pixels: 12 points at Dpi, 12 x Dpi / 72 rounded to the nearest
// pixel, halves up (16 at 96 dpi, 20 at 120). A Dpi that is not a positive number (a screen
// that reports none) is taken as 96. The result is kept between 1 and 1000.
int ImageExportPixelSize(double Dpi);

// Gives Canvas the picture's font for Dpi: Arial with an em of ImageExportPixelSize(Dpi)
// pixels, regular, black, antialiased in grey. Returns the line height h in it: 18 at 96 dpi
// and 23 at 120.
int SelectImageExportFont(TCanvas& Canvas, double Dpi);

// The picture's height for RowCount rows of line height LineHeight: 12 for an empty log, and
// otherwise 12, plus h + 8 for the first row, doubled, plus h + 8 for each further row.
int64_t ImageExportHeight(int64_t RowCount, int LineHeight);

// The whole picture drawn at once, as a 24-bit RGB bitmap: the reference the export is held
// to, and handy for looking at a small log. It holds the whole raster, so it is no way to save
// a large log.
TBitmap DrawLogPicture(const TLogTexts& Log, double Dpi);

// The picture of Log as a JPEG file's bytes, complete, drawn with the screen resolution Dpi.
// Throws EJPEG when libjpeg fails, "JPEG error #41" for a log too long for JPEG. BandHeight (at
// least 1) only sets how many rows are drawn at once; the bytes are the same for every value.
std::vector<uint8_t> EncodeLogPicture(const TLogTexts& Log, double Dpi,
                                      int BandHeight = ImageExportBandHeight);
