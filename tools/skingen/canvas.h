// SPDX-License-Identifier: MIT
// Floating-point pictures and the few painting operations the skins are
// drawn with: coverage masks sampled at sub-pixel positions, distance
// fields, bevel lighting, blur and compositing.
#ifndef KELINI_TOOLS_SKINGEN_CANVAS_H_
#define KELINI_TOOLS_SKINGEN_CANVAS_H_

#include <cstdint>
#include <functional>
#include <vector>

namespace skingen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, float k);
Rgb Mix(Rgb a, Rgb b, float t);  // a at t = 0, b at t = 1
Rgb FromBytes(int r, int g, int b);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// A grid of floats: coverage, heights or distances.
class Field {
 public:
  Field() = default;
  Field(int width, int height, float fill = 0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  float At(int x, int y) const { return values_[size_t(y) * width_ + x]; }
  // Clamps x and y to the grid.
  float AtClamped(int x, int y) const;
  float& Ref(int x, int y) { return values_[size_t(y) * width_ + x]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<float> values_;
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = {});
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  Rgb& Ref(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  // Blends `color` over pixel (x, y) by `alpha`; ignores pixels off the image.
  void Blend(int x, int y, Rgb color, float alpha);
  Image Crop(int left, int top, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

// Inside test at a point of picture space (pixel (x, y) spans x..x+1).
using Shape = std::function<bool(float x, float y)>;

// The share of each pixel that `inside` covers, sampled on an n x n grid.
Field Coverage(int width, int height, const Shape& inside, int n = 4);

Field Max(const Field& a, const Field& b);
Field Min(const Field& a, const Field& b);
// a and not b.
Field Subtract(const Field& a, const Field& b);

// Euclidean distance in pixels from each pixel to the nearest pixel whose
// coverage is below one half (so 0 outside the shape).
Field DistanceInside(const Field& coverage);

Field Blur(const Field& f, float radius);

// Lighting of a height field lit from the top-left: 0 for a flat surface,
// positive on slopes that face the light, negative on those that face away.
Field Lighting(const Field& height);

// Adds `light` * `strength` as white (positive) or black (negative) over the
// pixels where `where` is set.
void ApplyLighting(Image& image, const Field& light, const Field& where, float strength);

// Blends `color(x, y)` over the image by coverage.
void Fill(Image& image, const Field& coverage, const std::function<Rgb(int x, int y)>& color);
void Fill(Image& image, const Field& coverage, Rgb color);

// Darkens by `alpha * opacity` (a soft shadow when alpha is blurred).
void Shade(Image& image, const Field& alpha, float opacity);

// Smooth value noise in 0..1 with features about `scale` pixels apart.
float ValueNoise(float x, float y, float scale, uint32_t seed);

// Bytes: 0..255 per channel, rounded and clamped.
uint8_t ToByte(float v);

}  // namespace skingen

#endif  // KELINI_TOOLS_SKINGEN_CANVAS_H_
