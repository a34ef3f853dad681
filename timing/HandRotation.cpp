#include "timing/HandRotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "timing/HandAngle.h"

// How the rotation is computed. For destination pixel (x, y) of a DW x DH result, with doubled
// centre offsets dx2 = 2x + 1 - DW and dy2 = 2y + 1 - DH, the source column comes from
// u = R(dx2 * c - dy2 * s) and the row from v = R(dx2 * s + dy2 * c), each formed in double
// and rounded to the nearest integer, ties to even; c and s are the single-precision cosine
// and sine. A pixel is inside exactly when -W <= u <= W and -H <= v <= H; its source column is
// then (u + W - 1) / 2 truncated toward zero, which for u + W - 1 >= -1 is
// max(u + W - 1, 0) >> 1, and likewise its row.
//
// Every path below computes those very values:
// - The products are exact (an integer below 2^17 times a float), so dx2 * c and dx2 * s are
//   made once per column and dy2 * s and dy2 * c once per row; per pixel there remains the same
//   double subtraction or addition and the same rounding. cvtsd2si and vcvtpd2dq round by the
//   current mode, ties to even by default, as std::nearbyint does.
// - Along a row u and v are monotonic in x, so the inside pixels form one run; its ends are
//   found with the same expressions, and the pixels on either side take the outside colour
//   without looking at the source.
// - The eight-pixel loops read the source from a packed copy (see Packed) and so need no
//   clamping of column -1 to 0.
// - When one of s and c is exactly +-1 and the other is so small that the product with any
//   offset stays below 1/4, every u and v is that offset or its negative, exactly: the turn is
//   a quarter turn or a half turn, copied as such (QuarterTurn).
// - A source pixel equal to what an outside pixel gets (the bottom-left colour and, for RGBA,
//   alpha 0) turns into that same value, so only the smallest box holding the other pixels
//   (ContentBox) needs turning; every destination pixel whose source lies outside that box,
//   inside the picture or not, takes the outside value. The dial hand is a thin needle in a
//   clear square: its box is a few per cent of the picture. Source columns in the box are
//   exactly the u with Lo <= u <= Hi for bounds of the same form as -W and W (BoxBounds), so
//   the pixels of a row that read the box form one run, found as the inside run was.

namespace {

// 2 pi at x87 extended precision.
constexpr long double kTwoPi = 6.28318530717958647703L;

// The most packed source pixels kept between rotations: a 1024 x 1024 picture's worth.
constexpr size_t kKeptPackedPixels = 1024 * 1024;

bool WideRotationAllowed = true;

// The nearest integer, ties to even (the default rounding mode).
int64_t RoundEven(double X) {
  return static_cast<int64_t>(std::nearbyint(X));
}

// The same for the pixel loops, whose values are far inside the int range: on x86-64 one
// instruction, no library call.
inline int32_t RoundEven32(double X) {
#if defined(__x86_64__)
  return _mm_cvtsd_si32(_mm_set_sd(X));
#else
  return static_cast<int32_t>(std::nearbyint(X));
#endif
}

// Address step from row 0 to row 1 of a picture's colour or alpha rows; with one row there is
// no step to take and none is needed.
ptrdiff_t ColourStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.Scanline(1) - Picture.Scanline(0) : 0;
}
ptrdiff_t AlphaStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.AlphaScanline(1) - Picture.AlphaScanline(0) : 0;
}

// The first x in [0, Count) for which Before(x) is false, Before being true up to some x and
// false from there on. Guess is where that is expected; the search walks from there, so a good
// guess costs a step or two and a bad one only time.
template <typename P>
int Boundary(double Guess, int Count, P&& Before) {
  int x = Guess > 0 ? (Guess < Count ? static_cast<int>(Guess) : Count) : 0;  // NaN gives 0
  while (x > 0 && !Before(x - 1)) --x;
  while (x < Count && Before(x)) ++x;
  return x;
}

// The columns [first, end) of a destination row for which Lo <= Value(x) <= Hi, where
// Value(x) = R(K * dx2 + B) is computed exactly as the pixel loops compute it; it rises or
// falls with the sign of K. InverseK = 1 / K only steers the guesses.
template <typename F>
std::pair<int, int> InRange(int Count, float K, double InverseK, double B, int32_t Lo, int32_t Hi,
                            F&& Value) {
  // The column at which K * dx2 + B passes Level, dx2 being 2x + 1 - Count.
  const auto near = [&](double Level) { return ((Level - B) * InverseK + Count - 1) / 2; };
  const double low = near(Lo - 0.5);
  const double high = near(Hi + 0.5);
  if (K > 0)
    return {Boundary(low, Count, [&](int x) { return Value(x) < Lo; }),
            Boundary(high, Count, [&](int x) { return Value(x) <= Hi; })};
  return {Boundary(high, Count, [&](int x) { return Value(x) > Hi; }),
          Boundary(low, Count, [&](int x) { return Value(x) >= Lo; })};
}

// A rectangle of source pixels, both ends included; empty when X1 < X0.
struct Box {
  int X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
  bool Empty() const { return X1 < X0; }
  int Width() const { return X1 - X0 + 1; }
  int Height() const { return Y1 - Y0 + 1; }
};

inline uint64_t LoadWord(const uint8_t* From) {
  uint64_t word;
  std::memcpy(&word, From, 8);
  return word;
}

// Finds the pixels of a row that differ from the outside value, eight bytes at a time: the
// answers are exact, the words only make the search fast. Colour rows repeat the outside colour
// every three bytes, so a word starting at byte b is compared with Pattern[b % 3].
class BlankScan {
 public:
  explicit BlankScan(const uint8_t* Colour) {
    std::memcpy(FColour, Colour, 3);
    for (int k = 0; k < 3; ++k) {
      FPattern[k] = 0;
      for (int i = 0; i < 8; ++i) FPattern[k] |= uint64_t{FColour[(k + i) % 3]} << (8 * i);
    }
  }

  // The first pixel in [From, To) whose colour differs, or To.
  int FirstColour(const uint8_t* Row, int From, int To) const {
    size_t b = 3 * static_cast<size_t>(From);
    const size_t end = 3 * static_cast<size_t>(To);
    // b % 3, which each step of 8 bytes moves on by 2.
    unsigned phase = 0;
    for (; b + 8 <= end; b += 8, phase = phase == 0 ? 2 : phase - 1)
      if (const uint64_t diff = LoadWord(Row + b) ^ FPattern[phase])
        return static_cast<int>((b + (__builtin_ctzll(diff) >> 3)) / 3);
    for (; b < end; ++b)
      if (Row[b] != FColour[b % 3]) return static_cast<int>(b / 3);
    return To;
  }
  // The last pixel in [From, To) whose colour differs, or From - 1.
  int LastColour(const uint8_t* Row, int From, int To) const {
    const size_t begin = 3 * static_cast<size_t>(From);
    size_t e = 3 * static_cast<size_t>(To);
    // (e - 8) % 3, which each step back of 8 bytes moves on by 1. e is a multiple of 3.
    unsigned phase = 1;
    for (; e >= begin + 8; e -= 8, phase = phase == 2 ? 0 : phase + 1)
      if (const uint64_t diff = LoadWord(Row + e - 8) ^ FPattern[phase])
        return static_cast<int>((e - 8 + ((63 - __builtin_clzll(diff)) >> 3)) / 3);
    for (; e > begin; --e)
      if (Row[e - 1] != FColour[(e - 1) % 3]) return static_cast<int>((e - 1) / 3);
    return From - 1;
  }
  // The same for alpha, which differs where it is not 0.
  static int FirstAlpha(const uint8_t* Row, int From, int To) {
    int x = From;
    for (; x + 8 <= To; x += 8)
      if (const uint64_t word = LoadWord(Row + x)) return x + (__builtin_ctzll(word) >> 3);
    for (; x < To; ++x)
      if (Row[x] != 0) return x;
    return To;
  }
  static int LastAlpha(const uint8_t* Row, int From, int To) {
    int e = To;
    for (; e - 8 >= From; e -= 8)
      if (const uint64_t word = LoadWord(Row + e - 8))
        return e - 8 + ((63 - __builtin_clzll(word)) >> 3);
    for (; e > From; --e)
      if (Row[e - 1] != 0) return e - 1;
    return From - 1;
  }

 private:
  uint8_t FColour[3];
  uint64_t FPattern[3];
};

// Count pixels of Colour in a row, made by doubling what is there.
void RepeatColour(uint8_t* Row, const uint8_t* Colour, int Count) {
  const size_t size = 3 * static_cast<size_t>(Count);
  if (size == 0) return;
  std::memcpy(Row, Colour, 3);
  for (size_t done = 3; done < size; done *= 2)
    std::memcpy(Row + done, Row, std::min(done, size - done));
}

// The smallest box holding every pixel of Source that differs from Outside (a colour) or, for
// RGBA, has an alpha other than 0. Whole rows are compared with a row of the outside value
// by memcmp, and so are the parts of the rows left and right of the box found so far; only
// where those differ is the row searched for its first or last differing pixel.
template <bool WithAlpha>
Box ContentBox(const TPNGObject& Source, const uint8_t* Outside) {
  const int W = Source.Width();
  const int H = Source.Height();
  std::vector<uint8_t> blankColour(3 * static_cast<size_t>(W));
  RepeatColour(blankColour.data(), Outside, W);
  std::vector<uint8_t> blankAlpha(WithAlpha ? static_cast<size_t>(W) : 0);
  // Whether pixels [From, To) of row y are all of the outside value.
  const auto blank = [&](int y, int From, int To) {
    const size_t count = static_cast<size_t>(To - From);
    return std::memcmp(Source.Scanline(y) + 3 * From, blankColour.data(), 3 * count) == 0 &&
           (!WithAlpha ||
            std::memcmp(Source.AlphaScanline(y) + From, blankAlpha.data(), count) == 0);
  };

  Box box;
  int y0 = 0;
  while (y0 < H && blank(y0, 0, W)) ++y0;
  if (y0 == H) return box;
  int y1 = H - 1;
  while (y1 > y0 && blank(y1, 0, W)) --y1;
  box.Y0 = y0;
  box.Y1 = y1;
  box.X0 = W;
  const BlankScan scan(Outside);
  // Once the box spans the whole width, as it soon does in a picture without clear margins,
  // the rest of the rows need no look at all.
  for (int y = y0; y <= y1 && (box.X0 > 0 || box.X1 < W - 1); ++y) {
    if (box.X0 > 0 && !blank(y, 0, box.X0)) {
      int left = scan.FirstColour(Source.Scanline(y), 0, box.X0);
      if (WithAlpha) left = BlankScan::FirstAlpha(Source.AlphaScanline(y), 0, left);
      box.X0 = left;
    }
    if (box.X1 < W - 1 && !blank(y, box.X1 + 1, W)) {
      int right = scan.LastColour(Source.Scanline(y), box.X1 + 1, W);
      if (WithAlpha)
        right = std::max(right, BlankScan::LastAlpha(Source.AlphaScanline(y), right + 1, W));
      box.X1 = right;
    }
  }
  return box;
}

// The u (or v) whose source column (or row) lies in [First, Last] of a side of Size pixels:
// Lo <= u <= Hi. Column 0 takes u = -Size as well (see the top), column Size - 1 u = Size.
struct Bounds {
  int32_t Lo, Hi;
};
Bounds BoxBounds(int First, int Last, int Size) {
  return {First == 0 ? -Size : 2 * First - Size + 1, 2 * Last + 2 - Size};
}

// Writes the outside value into the destination pixels [0, First) and [End, Count) of a row.
struct OutsideFill {
  const uint8_t* Colours;  // Count pixels of the outside colour
  int Count;
  // Rows that are all content, as in a quarter turn of a picture without clear margins, call
  // no copy at all.
  void operator()(uint8_t* Row, uint8_t* AlphaRow, int First, int End) const {
    if (First > 0) {
      std::memcpy(Row, Colours, 3 * static_cast<size_t>(First));
      if (AlphaRow != nullptr) std::memset(AlphaRow, 0, static_cast<size_t>(First));
    }
    if (End < Count) {
      std::memcpy(Row + 3 * End, Colours, 3 * static_cast<size_t>(Count - End));
      if (AlphaRow != nullptr) std::memset(AlphaRow + End, 0, static_cast<size_t>(Count - End));
    }
  }
};

// What the pixel loops need of one rotation.
struct Turn {
  int W = 0, H = 0;
  const double* ColumnC = nullptr;   // dx2 * c for every destination column
  const double* ColumnS = nullptr;   // dx2 * s
  const uint8_t* Source0 = nullptr;  // the colour samples of source row 0
  ptrdiff_t SourceStep = 0;
  const uint8_t* SourceAlpha0 = nullptr;  // RGBA only
  ptrdiff_t SourceAlphaStep = 0;
};

// One destination row.
struct RowRun {
  double S = 0, C = 0;     // dy2 * s and dy2 * c
  int First = 0, End = 0;  // its run of inside pixels
};

template <bool WithAlpha>
void TurnRun(const Turn& T, const RowRun& Run, int X, int End, uint8_t* __restrict Dest,
             uint8_t* __restrict DestAlpha) {
  for (; X < End; ++X) {
    const int32_t sx = std::max(RoundEven32(T.ColumnC[X] - Run.S) + T.W - 1, 0) >> 1;
    const int32_t sy = std::max(RoundEven32(T.ColumnS[X] + Run.C) + T.H - 1, 0) >> 1;
    std::memcpy(Dest + 3 * X, T.Source0 + sy * T.SourceStep + 3 * sx, 3);
    if (WithAlpha) DestAlpha[X] = T.SourceAlpha0[sy * T.SourceAlphaStep + sx];
  }
}

// Eight pixels' colours, each the low three bytes of a word, packed into 24 bytes.
// Three separate stores: one 24-byte copy out of a stack array would make the compiler read
// the words back in wider pieces than they were written, which stalls.
inline void StoreEightColours(uint8_t* Dest, const uint64_t (&W)[8]) {
  const uint64_t first = W[0] | W[1] << 24 | W[2] << 48;
  const uint64_t second = W[2] >> 16 | W[3] << 8 | W[4] << 32 | W[5] << 56;
  const uint64_t third = W[5] >> 8 | W[6] << 16 | W[7] << 40;
  std::memcpy(Dest, &first, 8);
  std::memcpy(Dest + 8, &second, 8);
  std::memcpy(Dest + 16, &third, 8);
}

inline uint64_t ColourWord(const uint8_t* From) {
  uint32_t word;
  std::memcpy(&word, From, 4);  // the fourth byte is the next sample or a spare byte
  return word & 0xFFFFFF;
}

// A half turn (|c| = 1) or a quarter turn (|s| = 1) with the other value small enough to
// change no rounding (see the top), or neither.
enum class TurnKind { General, Half, Quarter };

TurnKind KindOf(float s, float c, int W, int H, int DW, int DH) {
  const double reach = std::max(DW, DH);  // above every |dx2| and |dy2|
  if (std::fabs(c) == 1.0f && std::fabs(s) * reach < 0.25 && DW == W && DH == H)
    return TurnKind::Half;
  if (std::fabs(s) == 1.0f && std::fabs(c) * reach < 0.25 && DW == H && DH == W)
    return TurnKind::Quarter;
  return TurnKind::General;
}

// The source pixel of destination pixel (x, y) in a half or quarter turn. With |c| = 1,
// u = c dx2 and v = c dy2, so (x, y), or (W-1-x, H-1-y) when c = -1. With |s| = 1,
// u = -s dy2 and v = s dx2, so (y, H-1-x) when s = -1 and (W-1-y, x) when s = 1.
struct AxisMap {
  TurnKind Kind;
  float S, C;
  int W, H;
  int SourceX(int x, int y) const {
    return Kind == TurnKind::Half ? (C > 0 ? x : W - 1 - x) : (S < 0 ? y : W - 1 - y);
  }
  int SourceY(int x, int y) const {
    return Kind == TurnKind::Half ? (C > 0 ? y : H - 1 - y) : (S < 0 ? H - 1 - x : x);
  }
};

// Destination pixels [X0, X1) x [Y0, Y1).
struct DestRect {
  int X0, Y0, X1, Y1;
};

// The destination pixels of a half or quarter turn whose source lies in B, from the inverse
// of each mapping above.
DestRect DestOfBox(const AxisMap& Map, const Box& B) {
  const int W = Map.W, H = Map.H;
  if (Map.Kind == TurnKind::Half)
    return Map.C > 0 ? DestRect{B.X0, B.Y0, B.X1 + 1, B.Y1 + 1}
                     : DestRect{W - 1 - B.X1, H - 1 - B.Y1, W - B.X0, H - B.Y0};
  return Map.S < 0 ? DestRect{H - 1 - B.Y1, B.X0, H - B.Y0, B.X1 + 1}
                   : DestRect{B.Y0, W - 1 - B.X1, B.Y1 + 1, W - B.X0};
}

// The outside value everywhere but in Rect, row by row.
template <bool WithAlpha>
void FillAround(TPNGObject& Result, const DestRect& Rect, const OutsideFill& Fill) {
  uint8_t* const row0 = Result.Scanline(0);
  const ptrdiff_t step = ColourStep(Result);
  uint8_t* const alpha0 = WithAlpha ? Result.AlphaScanline(0) : nullptr;
  const ptrdiff_t alphaStep = WithAlpha ? AlphaStep(Result) : 0;
  for (int y = 0; y < Result.Height(); ++y) {
    const bool crossed = y >= Rect.Y0 && y < Rect.Y1;
    Fill(row0 + y * step, WithAlpha ? alpha0 + y * alphaStep : nullptr,
         crossed ? Rect.X0 : Fill.Count, crossed ? Rect.X1 : Fill.Count);
  }
}

// The half and quarter turns of the pixels in Rect, one pixel word at a time. What the loops
// read is taken by value: byte stores may alias anything reached through a reference, which
// would make the compiler load the loop bounds again after every store.
template <bool WithAlpha>
void QuarterTurn(const Turn T, TPNGObject& Result, const AxisMap Map, const DestRect Rect) {
  const bool half = Map.Kind == TurnKind::Half;
  const float c = Map.C, s = Map.S;
  uint8_t* const destRow0 = Result.Scanline(0);
  const ptrdiff_t destStep = ColourStep(Result);
  uint8_t* const destAlpha0 = WithAlpha ? Result.AlphaScanline(0) : nullptr;
  const ptrdiff_t destAlphaStep = WithAlpha ? AlphaStep(Result) : 0;

  if (half) {
    // Each destination row is one source row, forward or back; column x reads source column
    // x or W-1-x.
    for (int y = Rect.Y0; y < Rect.Y1; ++y) {
      const int sy = c > 0 ? y : T.H - 1 - y;
      const int stepX = c > 0 ? 1 : -1;
      const uint8_t* rowFrom = T.Source0 + sy * T.SourceStep;
      const uint8_t* rowAlpha = WithAlpha ? T.SourceAlpha0 + sy * T.SourceAlphaStep : nullptr;
      const auto sourceX = [&](int x) { return c > 0 ? x : T.W - 1 - x; };
      uint8_t* to = destRow0 + y * destStep;
      uint8_t* toAlpha = WithAlpha ? destAlpha0 + y * destAlphaStep : nullptr;
      int x = Rect.X0;
      for (; x + 8 <= Rect.X1; x += 8) {
        const uint8_t* from = rowFrom + 3 * sourceX(x);
        const uint8_t* fromAlpha = WithAlpha ? rowAlpha + sourceX(x) : nullptr;
        uint64_t words[8];
        uint64_t alphas = 0;
        for (int i = 0; i < 8; ++i) {
          words[i] = ColourWord(from + 3 * i * stepX);
          if (WithAlpha) alphas |= uint64_t{fromAlpha[i * stepX]} << (8 * i);
        }
        StoreEightColours(to + 3 * x, words);
        if (WithAlpha) std::memcpy(toAlpha + x, &alphas, 8);
      }
      for (; x < Rect.X1; ++x) {
        std::memcpy(to + 3 * x, rowFrom + 3 * sourceX(x), 3);
        if (WithAlpha) toAlpha[x] = rowAlpha[sourceX(x)];
      }
    }
    return;
  }

  // A destination row is a source column. A band of destination rows is filled column by
  // column, so that each source row is read straight along the band. A colour goes out as a
  // 4-byte word whose last byte the next column overwrites; the last column of the rectangle
  // is written exactly, as the outside value lies beyond it.
  constexpr int kBand = 16;
  for (int band = Rect.Y0; band < Rect.Y1; band += kBand) {
    const int bandEnd = std::min(band + kBand, Rect.Y1);
    for (int x = Rect.X0; x < Rect.X1; ++x) {
      const int sy = s < 0 ? T.H - 1 - x : x;
      const uint8_t* fromRow = T.Source0 + sy * T.SourceStep;
      const uint8_t* fromAlphaRow = WithAlpha ? T.SourceAlpha0 + sy * T.SourceAlphaStep : nullptr;
      for (int y = band; y < bandEnd; ++y) {
        const int sx = s < 0 ? y : T.W - 1 - y;
        uint8_t* to = destRow0 + y * destStep + 3 * x;
        if (x + 1 < Rect.X1)
          std::memcpy(to, fromRow + 3 * sx, 4);
        else
          std::memcpy(to, fromRow + 3 * sx, 3);
        if (WithAlpha) destAlpha0[y * destAlphaStep + x] = fromAlphaRow[sx];
      }
    }
  }
}

#if defined(__x86_64__)
// The eight-pixel loops below use AVX2 and are chosen at run time where the CPU has it.
// They work on the source packed into one 32-bit word a pixel, R, G, B, A from the low byte
// up, and split their results back into colour and alpha rows.
bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// The pixels of the content box packed, rows top-down, with a copy of the box's first column
// before each row and a copy of its first row before the first: column and row X0 - 1 and
// Y0 - 1 exist and repeat X0 and Y0. When the box starts at column 0, floor((u + W - 1) / 2)
// is then a column to read for every u of the box, -1 included, without clamping it to 0 as
// the truncating division would; when it starts further in, no u of the box reaches the
// copy. Likewise for rows.
struct Packed {
  uint32_t* Data = nullptr;  // the word of (X0 - 1, Y0 - 1)
  ptrdiff_t Stride = 0;      // the box's width + 1
  int X0 = 0, Y0 = 0;
  uint32_t* At(int X, int Y) const { return Data + (Y - Y0 + 1) * Stride + (X - X0 + 1); }
  static size_t Size(const Box& B) {
    return (static_cast<size_t>(B.Width()) + 1) * (static_cast<size_t>(B.Height()) + 1);
  }
};

inline __attribute__((target("avx2"))) __m256i LoadEight(const uint32_t* From) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(From));
}

// Eight packed pixels out to a colour row (24 bytes) and, with alpha, an alpha row (8 bytes).
template <bool WithAlpha>
inline __attribute__((target("avx2"))) void StoreSplit(__m256i Pixels, uint8_t* Colour,
                                                       uint8_t* Alpha) {
  // Per 128-bit lane: the colour bytes of four pixels, then their four alpha bytes; then the
  // two lanes' colour words side by side, and their alpha words after them.
  const __m256i split = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15,  //
                                         0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  const __m256i parts = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Pixels, split), join);
  const __m128i low = _mm256_castsi256_si128(parts);
  const __m128i high = _mm256_extracti128_si256(parts, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Colour), low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(Colour + 16), high);
  if (WithAlpha)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Alpha), _mm_unpackhi_epi64(high, high));
}

template <bool WithAlpha>
__attribute__((target("avx2"))) void PackSource(const Turn& T, const Box& B, const Packed& P) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const int count = B.Width();
  for (int y = B.Y0; y <= B.Y1; ++y) {
    const uint8_t* colour = T.Source0 + y * T.SourceStep + 3 * B.X0;
    const uint8_t* alpha = WithAlpha ? T.SourceAlpha0 + y * T.SourceAlphaStep + B.X0 : nullptr;
    uint32_t* to = P.At(B.X0, y);
    int x = 0;
    // Eight pixels from two 16-byte reads of their 24 bytes; the reads end at most four bytes
    // past the source row's last pixel, which the row's padding, the next row or the spare
    // bytes after the last row cover.
    for (; x + 8 <= count; x += 8) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 3 * x));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 3 * x + 12));
      __m256i words = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), spread);
      if (WithAlpha) {
        const __m128i alphas = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x));
        words = _mm256_or_si256(words, _mm256_slli_epi32(_mm256_cvtepu8_epi32(alphas), 24));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), words);
    }
    for (; x < count; ++x)
      to[x] = static_cast<uint32_t>(ColourWord(colour + 3 * x)) |
              (WithAlpha ? uint32_t{alpha[x]} << 24 : 0);
    to[-1] = to[0];
  }
  std::memcpy(P.At(B.X0 - 1, B.Y0 - 1), P.At(B.X0 - 1, B.Y0),
              static_cast<size_t>(P.Stride) * sizeof(uint32_t));
}

// TurnRun eight pixels at a time: the same subtraction, addition and rounding on four doubles
// at once, then the eight packed source pixels, split into colour and alpha. The pixels are
// fetched one by one rather than with vpgatherdd, which is no faster here and much slower on
// CPUs whose microcode slows gathers down. Returns End, or X when the run is shorter than
// eight pixels.
template <bool WithAlpha>
__attribute__((target("avx2"))) int TurnRunAvx2(const Turn& T, const Packed& P, const RowRun& Run,
                                                int X, int End, uint8_t* __restrict Dest,
                                                uint8_t* __restrict DestAlpha) {
  if (End - X < 8) return X;
  const __m256d rowS = _mm256_set1_pd(Run.S);
  const __m256d rowC = _mm256_set1_pd(Run.C);
  // Packed pixel (a, b) with a = floor((u + W - 1) / 2) and b = floor((v + H - 1) / 2) is
  // word (b - Y0 + 1) Stride + a - X0 + 1 of Data, that is row floor((v + H + 1 - 2 Y0) / 2)
  // and column floor((u + W + 1 - 2 X0) / 2), both sums being at least 0 in the box.
  const __m256i columnBias = _mm256_set1_epi32(T.W + 1 - 2 * P.X0);
  const __m256i rowBias = _mm256_set1_epi32(T.H + 1 - 2 * P.Y0);
  const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(P.Stride));
  const auto* source = reinterpret_cast<const int*>(P.Data);
  for (;; X += 8) {
    // The last block ends at End, overlapping the one before it, whose pixels it writes again
    // with the same values.
    if (X + 8 > End) X = End - 8;
    const __m128i u0 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(T.ColumnC + X), rowS));
    const __m128i u1 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(T.ColumnC + X + 4), rowS));
    const __m128i v0 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(T.ColumnS + X), rowC));
    const __m128i v1 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(T.ColumnS + X + 4), rowC));
    const __m256i u = _mm256_set_m128i(u1, u0);
    const __m256i v = _mm256_set_m128i(v1, v0);
    const __m256i column = _mm256_srai_epi32(_mm256_add_epi32(u, columnBias), 1);
    const __m256i row = _mm256_srai_epi32(_mm256_add_epi32(v, rowBias), 1);
    alignas(32) uint32_t at[8];  // never negative; unsigned saves a sign extension per load
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_mullo_epi32(row, stride), column));
    __m128i low = _mm_cvtsi32_si128(source[at[0]]);
    low = _mm_insert_epi32(low, source[at[1]], 1);
    low = _mm_insert_epi32(low, source[at[2]], 2);
    low = _mm_insert_epi32(low, source[at[3]], 3);
    __m128i high = _mm_cvtsi32_si128(source[at[4]]);
    high = _mm_insert_epi32(high, source[at[5]], 1);
    high = _mm_insert_epi32(high, source[at[6]], 2);
    high = _mm_insert_epi32(high, source[at[7]], 3);
    StoreSplit<WithAlpha>(_mm256_set_m128i(high, low), Dest + 3 * X,
                          WithAlpha ? DestAlpha + X : nullptr);
    if (X + 8 == End) return End;
  }
}

// The quarter turn of Rect in 8 x 8 blocks. Destination pixel (x, y) takes source (y, H-1-x)
// turning clockwise (s = -1) and (W-1-y, x) otherwise. Row j of a block is the source row of
// destination column x0 + j, eight columns from the block's lowest source column; destination
// row y0 + i is then column i of the block, or column 7 - i when the source column falls as y
// rises. The block is transposed in registers; what is left at the edges goes pixel by pixel.
template <bool WithAlpha, bool Clockwise, typename ColourAt, typename AlphaAt, typename OnePixel>
__attribute__((target("avx2"))) void QuarterBlocks(const Packed P, const AxisMap& Map,
                                                   const DestRect Rect, ColourAt&& Colour,
                                                   AlphaAt&& Alpha, OnePixel&& One) {
  const int W = Map.W;
  const ptrdiff_t rowStep = Clockwise ? -P.Stride : P.Stride;  // source rows, column to column
  int y0 = Rect.Y0;
  for (; y0 + 8 <= Rect.Y1; y0 += 8) {
    const int firstColumn = Clockwise ? y0 : W - 8 - y0;
    const auto rowOf = [&](int Column) { return y0 + (Clockwise ? Column : 7 - Column); };
    int x0 = Rect.X0;
    for (; x0 + 8 <= Rect.X1; x0 += 8) {
      const uint32_t* from = P.At(firstColumn, Clockwise ? Map.H - 1 - x0 : x0);
      const __m256i r0 = LoadEight(from), r1 = LoadEight(from + rowStep);
      const __m256i r2 = LoadEight(from + 2 * rowStep), r3 = LoadEight(from + 3 * rowStep);
      const __m256i r4 = LoadEight(from + 4 * rowStep), r5 = LoadEight(from + 5 * rowStep);
      const __m256i r6 = LoadEight(from + 6 * rowStep), r7 = LoadEight(from + 7 * rowStep);
      const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
      const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
      const __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
      const __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
      const __m256i q0 = _mm256_unpacklo_epi64(t0, t2), q1 = _mm256_unpackhi_epi64(t0, t2);
      const __m256i q2 = _mm256_unpacklo_epi64(t1, t3), q3 = _mm256_unpackhi_epi64(t1, t3);
      const __m256i q4 = _mm256_unpacklo_epi64(t4, t6), q5 = _mm256_unpackhi_epi64(t4, t6);
      const __m256i q6 = _mm256_unpacklo_epi64(t5, t7), q7 = _mm256_unpackhi_epi64(t5, t7);
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q0, q4, 0x20), Colour(x0, rowOf(0)),
                            Alpha(x0, rowOf(0)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q1, q5, 0x20), Colour(x0, rowOf(1)),
                            Alpha(x0, rowOf(1)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q2, q6, 0x20), Colour(x0, rowOf(2)),
                            Alpha(x0, rowOf(2)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q3, q7, 0x20), Colour(x0, rowOf(3)),
                            Alpha(x0, rowOf(3)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q0, q4, 0x31), Colour(x0, rowOf(4)),
                            Alpha(x0, rowOf(4)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q1, q5, 0x31), Colour(x0, rowOf(5)),
                            Alpha(x0, rowOf(5)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q2, q6, 0x31), Colour(x0, rowOf(6)),
                            Alpha(x0, rowOf(6)));
      StoreSplit<WithAlpha>(_mm256_permute2x128_si256(q3, q7, 0x31), Colour(x0, rowOf(7)),
                            Alpha(x0, rowOf(7)));
    }
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < Rect.X1; ++x) One(x, y);
  }
  for (int y = y0; y < Rect.Y1; ++y)
    for (int x = Rect.X0; x < Rect.X1; ++x) One(x, y);
}

// The half and quarter turns of Rect from the packed source: a half turn copies each row
// forward or reversed eight pixels at a time, a quarter turn goes in 8 x 8 blocks.
template <bool WithAlpha>
__attribute__((target("avx2"))) void QuarterTurnAvx2(const Packed P, TPNGObject& Result,
                                                     const AxisMap Map, const DestRect Rect) {
  const int W = Map.W;
  uint8_t* const destRow0 = Result.Scanline(0);
  const ptrdiff_t destStep = ColourStep(Result);
  uint8_t* const destAlpha0 = WithAlpha ? Result.AlphaScanline(0) : nullptr;
  const ptrdiff_t destAlphaStep = WithAlpha ? AlphaStep(Result) : 0;
  const auto colourAt = [&](int x, int y) { return destRow0 + y * destStep + 3 * x; };
  const auto alphaAt = [&](int x, int y) {
    return WithAlpha ? destAlpha0 + y * destAlphaStep + x : nullptr;
  };
  const auto onePixel = [&](int x, int y) {
    const uint32_t word = *P.At(Map.SourceX(x, y), Map.SourceY(x, y));
    std::memcpy(colourAt(x, y), &word, 3);
    if (WithAlpha) *alphaAt(x, y) = static_cast<uint8_t>(word >> 24);
  };

  if (Map.Kind == TurnKind::Quarter) {
    if (Map.S < 0)
      QuarterBlocks<WithAlpha, true>(P, Map, Rect, colourAt, alphaAt, onePixel);
    else
      QuarterBlocks<WithAlpha, false>(P, Map, Rect, colourAt, alphaAt, onePixel);
    return;
  }
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (int y = Rect.Y0; y < Rect.Y1; ++y) {
    const int sy = Map.SourceY(0, y);
    int x = Rect.X0;
    // Source columns x .. x+7 forward, or W-8-x .. W-1-x reversed.
    for (; x + 8 <= Rect.X1; x += 8)
      StoreSplit<WithAlpha>(Map.C > 0 ? LoadEight(P.At(x, sy))
                                      : _mm256_permutevar8x32_epi32(LoadEight(P.At(W - 8 - x, sy)),
                                                                    reverse),
                            colourAt(x, y), alphaAt(x, y));
    for (; x < Rect.X1; ++x) onePixel(x, y);
  }
}
#endif

// Fills Result with Source turned by the angle whose single-precision sine and cosine are s
// and c.
template <bool WithAlpha>
void TurnPixels(const TPNGObject& Source, TPNGObject& Result, float s, float c) {
  const int W = Source.Width();
  const int H = Source.Height();
  const int DW = Result.Width();
  const int DH = Result.Height();

  Turn turn;
  turn.W = W;
  turn.H = H;
  turn.Source0 = Source.Scanline(0);
  turn.SourceStep = ColourStep(Source);
  if (WithAlpha) {
    turn.SourceAlpha0 = Source.AlphaScanline(0);
    turn.SourceAlphaStep = AlphaStep(Source);
  }

  // A row of the outside colour, to copy from.
  const uint8_t* corner = Source.Scanline(H - 1);
  std::vector<uint8_t> outsideRow(3 * static_cast<size_t>(DW));
  RepeatColour(outsideRow.data(), corner, DW);
  const OutsideFill fill{outsideRow.data(), DW};

  // Nothing but the outside value to turn: the result is all outside value.
  const Box box = ContentBox<WithAlpha>(Source, corner);
  if (box.Empty()) return FillAround<WithAlpha>(Result, DestRect{0, 0, 0, 0}, fill);
  const AxisMap axis{KindOf(s, c, W, H, DW, DH), s, c, W, H};
  const bool axial = axis.Kind != TurnKind::General;
  const DestRect axisRect = axial ? DestOfBox(axis, box) : DestRect{0, 0, 0, 0};
  if (axial) FillAround<WithAlpha>(Result, axisRect, fill);

#if defined(__x86_64__)
  const bool wide = HaveAvx2() && WideRotationAllowed;
  // The packed box lives on from call to call, as the hand is turned ten times a second;
  // fresh memory each time would cost more in page faults than the packing itself.
  thread_local std::vector<uint32_t> packed;
  struct ReleaseLarge {
    std::vector<uint32_t>& Packed;
    ~ReleaseLarge() {
      if (Packed.capacity() > kKeptPackedPixels) std::vector<uint32_t>().swap(Packed);
    }
  } releaseLarge{packed};
  Packed packedView;
  if (wide) {
    packed.resize(Packed::Size(box));
    packedView = {packed.data(), box.Width() + 1, box.X0, box.Y0};
    PackSource<WithAlpha>(turn, box, packedView);
    if (axial) return QuarterTurnAvx2<WithAlpha>(packedView, Result, axis, axisRect);
  }
#endif
  if (axial) return QuarterTurn<WithAlpha>(turn, Result, axis, axisRect);

  std::vector<double> columnC(DW), columnS(DW);
  for (int x = 0; x < DW; ++x) {
    const double dx2 = 2.0 * x + 1 - DW;
    columnC[x] = dx2 * c;
    columnS[x] = dx2 * s;
  }
  turn.ColumnC = columnC.data();
  turn.ColumnS = columnS.data();
  const double inverseC = 1.0 / c;
  const double inverseS = 1.0 / s;
  const Bounds uBounds = BoxBounds(box.X0, box.X1, W);
  const Bounds vBounds = BoxBounds(box.Y0, box.Y1, H);

  uint8_t* const destRow0 = Result.Scanline(0);
  const ptrdiff_t destStep = ColourStep(Result);
  uint8_t* const destAlpha0 = WithAlpha ? Result.AlphaScanline(0) : nullptr;
  const ptrdiff_t destAlphaStep = WithAlpha ? AlphaStep(Result) : 0;

  RowRun run;
  for (int y = DH - 1; y >= 0; --y) {
    const double dy2 = 2.0 * y + 1 - DH;
    run.S = dy2 * s;
    run.C = dy2 * c;
    const auto uOf = [&](int x) { return RoundEven32(columnC[x] - run.S); };
    const auto vOf = [&](int x) { return RoundEven32(columnS[x] + run.C); };
    const auto [uFirst, uEnd] = InRange(DW, c, inverseC, -run.S, uBounds.Lo, uBounds.Hi, uOf);
    const auto [vFirst, vEnd] = InRange(DW, s, inverseS, run.C, vBounds.Lo, vBounds.Hi, vOf);
    run.First = std::max(uFirst, vFirst);
    run.End = std::max(run.First, std::min(uEnd, vEnd));

    uint8_t* destRow = destRow0 + y * destStep;
    uint8_t* destAlpha = WithAlpha ? destAlpha0 + y * destAlphaStep : nullptr;
    fill(destRow, destAlpha, run.First, run.End);
    int x = run.First;
#if defined(__x86_64__)
    if (wide) x = TurnRunAvx2<WithAlpha>(turn, packedView, run, x, run.End, destRow, destAlpha);
#endif
    TurnRun<WithAlpha>(turn, run, x, run.End, destRow, destAlpha);
  }
}

}  // namespace

void RotatePngImage(const TPNGObject& Source, TPNGObject& Dest, double Angle) {
  const double a = NormalizeAngle(Angle);
  const auto rad = static_cast<double>(-(static_cast<long double>(a) * kTwoPi) / 360.0L);
  const auto s = static_cast<float>(std::sin(rad));
  const auto c = static_cast<float>(std::cos(rad));
  const int W = Source.Width();
  const int H = Source.Height();

  // When the corners would move by a pixel at most there is nothing to turn. A NaN angle
  // fails the comparison and lands here too.
  if (!(std::fabs(rad) * std::max(W, H) > 1.0)) {
    if (&Dest != &Source) Dest.Assign(Source);
    return;
  }

  const int64_t DW = std::abs(RoundEven(H * double{s})) + std::abs(RoundEven(W * double{c}));
  const int64_t DH = std::abs(RoundEven(W * double{s})) + std::abs(RoundEven(H * double{c}));
  // The new picture is made whole before Dest is touched; a size over the limits is refused
  // here.
  TPNGObject turned;
  turned.CreateForWriting(Source.ColorType(), static_cast<int>(DW), static_cast<int>(DH));
  if (Source.ColorType() == COLOR_RGBALPHA)
    TurnPixels<true>(Source, turned, s, c);
  else
    TurnPixels<false>(Source, turned, s, c);
  Dest.Swap(turned);
}

void AllowWideRotation(bool Allow) {
  WideRotationAllowed = Allow;
}
