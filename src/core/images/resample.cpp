#include "core/images/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trelvo {

namespace {

// One pixel as four floats (red, green, blue, alpha); the compiler maps it onto
// one SIMD register where the target has them.
using Pixel = float __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

constexpr double kLobes = 3.0;
// The horizontal sums run over this many weights at a time, with as many
// independent partial sums, so that the additions do not wait on each other.
constexpr int kUnroll = 4;

double Lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= kLobes) return 0.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The filter along one axis: for every output position the first input
// position it reads and its weights, normalised to a sum of 1. Every position
// has `stride` weights (a multiple of kUnroll), zero after its own `count`.
struct Weights {
  int stride = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
  const float* of(int i) const { return weights.data() + static_cast<std::size_t>(i) * stride; }
};

Weights ComputeWeights(int inSize, int outSize) {
  const double scale = static_cast<double>(inSize) / outSize;
  // Shrinking widens the filter by the scale, so that it averages over every
  // input pixel that falls into an output pixel.
  const double stretch = std::max(scale, 1.0);
  const double support = kLobes * stretch;
  const int maxTaps = static_cast<int>(std::ceil(support)) * 2 + 1;

  Weights w;
  w.stride = (maxTaps + kUnroll - 1) / kUnroll * kUnroll;
  w.first.resize(outSize);
  w.count.resize(outSize);
  w.weights.assign(static_cast<std::size_t>(outSize) * w.stride, 0.0f);
  std::vector<double> taps(maxTaps);
  for (int i = 0; i < outSize; ++i) {
    // Pixel centres sit at half positions: output pixel i covers the input
    // span around (i + 0.5) * scale.
    const double center = (i + 0.5) * scale;
    const int lo = std::max(static_cast<int>(std::floor(center - support + 0.5)), 0);
    const int hi = std::min(static_cast<int>(std::floor(center + support + 0.5)), inSize);
    const int n = std::min(hi - lo, maxTaps);
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += taps[k] = Lanczos((lo + k + 0.5 - center) / stretch);
    float* out = w.weights.data() + static_cast<std::size_t>(i) * w.stride;
    if (n > 0 && std::abs(sum) > 1e-12) {
      for (int k = 0; k < n; ++k) out[k] = static_cast<float>(taps[k] / sum);
      w.first[i] = lo;
      w.count[i] = n;
    } else {
      // Cannot happen for a Lanczos kernel, whose centre lobe always
      // dominates; the nearest pixel keeps the result defined regardless.
      w.first[i] = std::clamp(static_cast<int>(center), 0, inSize - 1);
      w.count[i] = 1;
      out[0] = 1.0f;
    }
  }
  return w;
}

constexpr float AlphaFactor(int alpha) { return alpha == 255 ? 1.0f : static_cast<float>(alpha) / 255.0f; }

// The buffers of one band of output rows, taken before the threads start so
// that a failed allocation is an ordinary exception of the caller.
struct Workspace {
  std::vector<Pixel> line;     // one source row, premultiplied, padded with zeros
  std::vector<Pixel> rows;     // horizontally filtered source rows, a ring by row number
  std::vector<int> rowInSlot;  // which source row each ring slot holds
  std::vector<char> opaqueSlot;// whether that source row was fully opaque
  std::vector<const Pixel*> rowOfTap;  // the ring rows of the output row's taps
  std::vector<Pixel> sum;      // the output row being summed

  Workspace(int sourceWidth, int width, int ringSize)
      : line(static_cast<std::size_t>(sourceWidth) + kUnroll, Pixel{}),
        rows(static_cast<std::size_t>(ringSize) * width),
        rowInSlot(ringSize, -1),
        opaqueSlot(ringSize, 0),
        rowOfTap(ringSize),
        sum(width) {}
};

// One source pixel as floats, its colours multiplied by its alpha.
inline Pixel Premultiplied(const std::uint8_t* s) {
  Bytes4 bytes;
  std::memcpy(&bytes, s, 4);
  Pixel p = __builtin_convertvector(bytes, Pixel);
  const float a = AlphaFactor(s[3]);
  return p * Pixel{a, a, a, 1.0f};
}

// Source row y as premultiplied floats in line; returns whether every pixel
// of it is opaque (and so left as it was).
bool ConvertRow(const Image& source, int y, Pixel* line) {
  const std::uint8_t* s = source.row(y);
  const int width = source.width;
  bool opaque = true;
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time; the multiplication only where one of them is not
  // opaque, which in a photo is never.
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  for (; x + 4 <= width; x += 4, s += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ones)) & 0x8888) != 0x8888) {
      opaque = false;
      for (int i = 0; i < 4; ++i) line[x + i] = Premultiplied(s + 4 * i);
      continue;
    }
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    _mm_store_ps(reinterpret_cast<float*>(line + x), _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    _mm_store_ps(reinterpret_cast<float*>(line + x + 1), _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    _mm_store_ps(reinterpret_cast<float*>(line + x + 2), _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    _mm_store_ps(reinterpret_cast<float*>(line + x + 3), _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
#endif
  for (; x < width; ++x, s += 4) {
    opaque = opaque && s[3] == 255;
    line[x] = Premultiplied(s);
  }
  return opaque;
}

// Filters source row y horizontally into out (one pixel per output column);
// returns whether the row is fully opaque.
bool FilterRow(const Image& source, int y, const Weights& wx, Pixel* line, Pixel* out, int width) {
  const bool opaque = ConvertRow(source, y, line);
  for (int x = 0; x < width; ++x) {
    const float* w = wx.of(x);
    const Pixel* p = line + wx.first[x];
    const int n = (wx.count[x] + kUnroll - 1) / kUnroll * kUnroll;  // zero weights past count
    Pixel s0{}, s1{}, s2{}, s3{};
    for (int k = 0; k < n; k += kUnroll) {
      s0 += p[k] * w[k];
      s1 += p[k + 1] * w[k + 1];
      s2 += p[k + 2] * w[k + 2];
      s3 += p[k + 3] * w[k + 3];
    }
    out[x] = (s0 + s1) + (s2 + s3);
  }
  return opaque;
}

// Rounds and clamps one filtered pixel into 4 bytes, dividing the colours by
// the alpha again unless every pixel that went into it was opaque.
inline void StorePixel(Pixel v, bool opaque, std::uint8_t* out) {
  const Pixel zero{}, top{255.0f, 255.0f, 255.0f, 255.0f};
  if (opaque) {
    v[3] = 255.0f;
  } else {
    const float alpha = std::min(v[3], 255.0f);
    if (alpha < 0.5f) {
      std::memset(out, 0, 4);
      return;
    }
    // The colours were weighted by the unclamped alpha; an overshoot of the
    // alpha must be divided out as well.
    const float f = 255.0f / v[3];
    v *= Pixel{f, f, f, 1.0f};
    v[3] = alpha;
  }
  v = v < zero ? zero : v;
  v = v > top ? top : v;
  const Int4 rounded = __builtin_convertvector(v + 0.5f, Int4);
  const Bytes4 bytes = __builtin_convertvector(rounded, Bytes4);
  std::memcpy(out, &bytes, 4);
}

void ResampleBand(const Image& source, Image& target, const Weights& wx, const Weights& wy, int y0, int y1,
                  Workspace& ws) {
  const int width = target.width;
  const int ring = static_cast<int>(ws.rowInSlot.size());
  for (int y = y0; y < y1; ++y) {
    const int first = wy.first[y], n = wy.count[y];
    const float* w = wy.of(y);
    // The source rows of this output row are consecutive and move down with
    // it, so a ring as large as the filter holds them all, each filtered once.
    bool opaque = true;
    const Pixel** rows = ws.rowOfTap.data();
    for (int k = 0; k < n; ++k) {
      const int sy = first + k, slot = sy % ring;
      Pixel* row = ws.rows.data() + static_cast<std::size_t>(slot) * width;
      if (ws.rowInSlot[slot] != sy) {
        ws.opaqueSlot[slot] = FilterRow(source, sy, wx, ws.line.data(), row, width);
        ws.rowInSlot[slot] = sy;
      }
      opaque = opaque && ws.opaqueSlot[slot];
      rows[k] = row;
    }
    // Two rows at a time, so that the sum is read and written half as often.
    Pixel* sum = ws.sum.data();
    int k = n % 2 == 1 ? 1 : 2;
    if (k == 1) {
      for (int x = 0; x < width; ++x) sum[x] = rows[0][x] * w[0];
    } else {
      for (int x = 0; x < width; ++x) sum[x] = rows[0][x] * w[0] + rows[1][x] * w[1];
    }
    for (; k < n; k += 2) {
      const Pixel *r0 = rows[k], *r1 = rows[k + 1];
      const float w0 = w[k], w1 = w[k + 1];
      for (int x = 0; x < width; ++x) sum[x] += r0[x] * w0 + r1[x] * w1;
    }
    std::uint8_t* out = target.row(y);
    for (int x = 0; x < width; ++x) StorePixel(ws.sum[x], opaque, out + 4 * x);
  }
}

int ThreadCount(const Image& source, int width, int height, const Weights& wx, const Weights& wy) {
  // Multiply-adds of both passes; below about a million a second thread
  // costs more to start than it saves.
  const double work = static_cast<double>(source.height) * width * wx.stride +
                      static_cast<double>(height) * width * wy.stride;
  if (work < 1e6 || height < 2) return 1;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::min({cores, 8, height});
}

}  // namespace

Image ResizeLanczos(const Image& source, int width, int height) {
  if (width <= 0 || height <= 0)
    throw ImageError(msg::kPictureCannotResize, {std::to_string(width), std::to_string(height)});
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels)
    throw ImageError(msg::kPictureTooLarge, {std::to_string(width), std::to_string(height)});
  if (source.empty() ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 4)
    throw ImageError(msg::kPictureEmpty);
  if (width == source.width && height == source.height) return source;

  const Weights wx = ComputeWeights(source.width, width);
  const Weights wy = ComputeWeights(source.height, height);
  Image target(width, height);

  const int threads = ThreadCount(source, width, height, wx, wy);
  std::vector<Workspace> spaces;
  spaces.reserve(threads);
  for (int t = 0; t < threads; ++t) spaces.emplace_back(source.width, width, wy.stride);
  auto band = [&](int t) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(height) * t / threads);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(height) * (t + 1) / threads);
    ResampleBand(source, target, wx, wy, y0, y1, spaces[t]);
  };
  {
    // Joined when the block ends, also when starting a later one throws.
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) workers.emplace_back(band, t);
    band(0);
  }
  return target;
}

}  // namespace trelvo
