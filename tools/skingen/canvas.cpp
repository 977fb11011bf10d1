// SPDX-License-Identifier: MIT
#include "tools/skingen/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skingen {

// Pictures are made here by sampling shapes into coverage Fields, turning those into distances,
// heights or lighting, and blending colours into an Image with the results as weights. Grids are
// row-major, and At and Ref do no bounds check, so fields used together must be at least as large
// as the grid whose size drives the loop. Colour arithmetic does not clamp, so a channel may pass
// 1 between steps; ToByte brings it into range at the end.
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
Rgb FromBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The edges must differ, since their distance is the divisor. The slope is zero at both ends:
// SmoothStep(0, 4, 1) has t = 0.25 and gives 0.0625 * 2.5 = 0.156.
float SmoothStep(float edge0, float edge1, float v) {
  float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

Field::Field(int width, int height, float fill)
    : width_(width), height_(height), values_(size_t(width) * height, fill) {}

float Field::AtClamped(int x, int y) const {
  return At(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void Image::Blend(int x, int y, Rgb color, float alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Rgb& p = Ref(x, y);
  // Only the weight is clamped. A colour brighter than 1 is mixed in as it is.
  p = Mix(p, color, Clamp01(alpha));
}

// The rectangle must lie wholly inside this image, because At is unchecked.
Image Image::Crop(int left, int top, int width, int height) const {
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.Ref(x, y) = At(left + x, top + y);
  return out;
}

Field Coverage(int width, int height, const Shape& inside, int n) {
  Field f(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int hits = 0;
      // Samples sit at the centres of the sub-cells: n = 4 tests offsets 0.125, 0.375, 0.625 and
      // 0.875, so coverage moves in steps of 1/16.
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          if (inside(x + (i + 0.5f) / n, y + (j + 0.5f) / n)) ++hits;
      f.Ref(x, y) = float(hits) / (n * n);
    }
  }
  return f;
}

namespace {

Field Combine(const Field& a, const Field& b, float (*op)(float, float)) {
  Field f(a.Width(), a.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) f.Ref(x, y) = op(a.At(x, y), b.At(x, y));
  return f;
}

// One pass of the squared-distance transform along a line of n values.
void DistanceLine(const std::vector<float>& f, std::vector<float>& d) {
  // Computes d[q] as the minimum over p of (q - p)^2 + f[p], by keeping the lower envelope of one
  // parabola per p. v holds the roots of the parabolas on the envelope, and parabola k is lowest
  // from z[k] to z[k + 1]. The line needs at least one value.
  const int n = int(f.size());
  std::vector<int> v(n);
  std::vector<float> z(n + 1);
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<float>::infinity();
  z[1] = std::numeric_limits<float>::infinity();
  for (int q = 1; q < n; ++q) {
    float s;
    while (true) {
      // Where the parabolas rooted at q and v[k] cross: for roots 0 and 2 with equal f this is 4 /
      // 4 = 1, midway.
      s = ((f[q] + float(q) * q) - (f[v[k]] + float(v[k]) * v[k])) / (2.0f * q - 2.0f * v[k]);
      // A crossing at or before z[k] means parabola k is hidden by its neighbours and is dropped;
      // k never goes below 0.
      if (s > z[k] || k == 0) break;
      --k;
    }
    if (s <= z[k]) s = z[k];
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<float>::infinity();
  }
  // Queries ascend, so k only moves forward, and the infinity closing the last range stops it.
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    d[q] = float(q - v[k]) * (q - v[k]) + f[v[k]];
  }
}

}  // namespace

Field Max(const Field& a, const Field& b) {
  return Combine(a, b, [](float p, float q) { return std::max(p, q); });
}
Field Min(const Field& a, const Field& b) {
  return Combine(a, b, [](float p, float q) { return std::min(p, q); });
}
Field Subtract(const Field& a, const Field& b) {
  return Combine(a, b, [](float p, float q) { return std::max(0.0f, p - q); });
}

Field DistanceInside(const Field& coverage) {
  const int w = coverage.Width(), h = coverage.Height();
  // Large but finite: with infinity, the subtraction in DistanceLine would yield NaN. If no pixel
  // is below one half, distances stay near 1e6.
  const float kFar = 1e12f;
  Field sq(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sq.Ref(x, y) = coverage.At(x, y) < 0.5f ? 0 : kFar;
  std::vector<float> in, out;
  in.resize(h);
  out.resize(h);
  // Columns first, then rows over the column results, which adds the two squares: 4 down gives 16,
  // then 3 across gives 9 + 16 = 25.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) in[y] = sq.At(x, y);
    DistanceLine(in, out);
    for (int y = 0; y < h; ++y) sq.Ref(x, y) = out[y];
  }
  in.resize(w);
  out.resize(w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) in[x] = sq.At(x, y);
    DistanceLine(in, out);
    for (int x = 0; x < w; ++x) sq.Ref(x, y) = out[x];
  }
  // Distances count to the edge between pixels, softened by the coverage.
  Field d(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A full pixel beside an empty one gets 1 - 0.5 + 1 = 1.5, a half-covered one gets 1. Below
      // one half the coverage itself is kept.
      float c = coverage.At(x, y);
      d.Ref(x, y) = c < 0.5f ? c : std::sqrt(sq.At(x, y)) - 0.5f + c;
    }
  return d;
}

Field Blur(const Field& f, float radius) {
  if (radius <= 0) return f;
  // The radius is the Gaussian's standard deviation, cut off at three of them: 1.8 gives r = 6 and
  // 13 weights.
  const int r = int(std::ceil(radius * 3));
  std::vector<float> kernel(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-0.5f * i * i / (radius * radius));
  // Weights summing to 1 keep a flat field unchanged, also at the borders, where AtClamped repeats
  // the edge values.
  for (float& k : kernel) k /= sum;
  Field a(f.Width(), f.Height()), b(f.Width(), f.Height());
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      float s = 0;
      for (int i = -r; i <= r; ++i) s += kernel[i + r] * f.AtClamped(x + i, y);
      a.Ref(x, y) = s;
    }
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      float s = 0;
      for (int i = -r; i <= r; ++i) s += kernel[i + r] * a.AtClamped(x, y + i);
      b.Ref(x, y) = s;
    }
  return b;
}

Field Lighting(const Field& height) {
  // Light from the top-left, a little above the surface.
  const float lx = -0.55f, ly = -0.65f, lz = 0.52f;
  Field light(height.Width(), height.Height());
  for (int y = 0; y < height.Height(); ++y)
    for (int x = 0; x < height.Width(); ++x) {
      float dx = (height.AtClamped(x + 1, y) - height.AtClamped(x - 1, y)) * 0.5f;
      float dy = (height.AtClamped(x, y + 1) - height.AtClamped(x, y - 1)) * 0.5f;
      float len = std::sqrt(dx * dx + dy * dy + 1);
      float lambert = (-dx * lx - dy * ly + lz) / len;
      // Flat ground gives lambert = lz, so subtracting it makes flat 0. A rise of 1 per pixel to
      // the right gives 1.07 / 1.414 - 0.52 = 0.24, a lit slope.
      light.Ref(x, y) = lambert - lz;
    }
  return light;
}

void ApplyLighting(Image& image, const Field& light, const Field& where, float strength) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      float l = light.At(x, y) * strength * where.At(x, y);
      // The sign picks white or black; Blend would clamp a negative weight to 0.
      if (l > 0)
        image.Blend(x, y, {1, 1, 1}, l);
      else
        image.Blend(x, y, {0, 0, 0}, -l);
    }
}

// The callback runs only where coverage is above 0, so costly shading is limited to the shape.
void Fill(Image& image, const Field& coverage, const std::function<Rgb(int x, int y)>& color) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (float c = coverage.At(x, y); c > 0) image.Blend(x, y, color(x, y), c);
}

void Fill(Image& image, const Field& coverage, Rgb color) {
  Fill(image, coverage, [color](int, int) { return color; });
}

void Shade(Image& image, const Field& alpha, float opacity) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.Blend(x, y, {0, 0, 0}, alpha.At(x, y) * opacity);
}

namespace {

float Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative lattice coordinates work too and the same
  // inputs repeat the same value.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / float(0xffffff);
}

}  // namespace

float ValueNoise(float x, float y, float scale, uint32_t seed) {
  x /= scale;
  y /= scale;
  // floor rather than truncation keeps the fraction in 0..1 for negatives: -0.25 becomes cell -1
  // with fraction 0.75.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - xi, fy = y - yi;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
  float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255)); }

}  // namespace skingen
