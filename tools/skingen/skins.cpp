// SPDX-License-Identifier: MIT
#include "tools/skingen/skins.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/skingen/lettering.h"
#include "tools/skingen/painted_geometry.h"
#include "ui/layout.h"

namespace skingen {

namespace {

namespace layout = ui::layout;

constexpr float kPi = 3.14159265f;

// Light from the top-left, a little above the surface.
struct Light {
  float x = -0.5f, y = -0.62f, z = 0.6f;
  Light() {
    // Dividing by the length makes this a unit vector, so its dot product with a unit normal is a
    // cosine. Picture y grows downwards, which is why the negative y points up.
    float n = std::sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
  }
};
const Light kLight;

// The normal may have any length but must not be zero, since it is divided by its length. A slope
// facing away from the light gives 0, not a negative value that would subtract light.
float Lambert(float nx, float ny, float nz) {
  float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  return std::max(0.0f, (nx * kLight.x + ny * kLight.y + nz * kLight.z) / n);
}

// Highlight of a shiny surface seen from straight above.
float Specular(float nx, float ny, float nz, float power) {
  // The normal is made unit length first because the reflection uses it twice, in d and in rz.
  float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= n, ny /= n, nz /= n;
  float d = nx * kLight.x + ny * kLight.y + nz * kLight.z;
  // This is only the z part of the reflected ray 2(n.l)n - l, which is all a viewer straight above
  // needs. On a flat surface it is the light's own z, about 0.60, and at power 12 that leaves
  // roughly 0.002, so flat steel barely shines.
  float rz = 2 * d * nz - kLight.z;  // reflected light towards the viewer
  return std::pow(std::max(0.0f, rz), power);
}

Shape Box(float left, float top, float right, float bottom, float radius = 0) {
  return [=](float x, float y) {
    // dx and dy measure how far the point lies beyond the rectangle inset by radius, and both are
    // positive only near a corner. For a 10 x 10 box of radius 2, point (1, 1) gives 1 + 1 <= 4
    // and is inside, while (0.2, 0.2) gives 6.48 and is cut off. With radius 0 both stay 0 inside
    // the box, leaving square corners.
    float dx = std::max({left + radius - x, x - (right - radius), 0.0f});
    float dy = std::max({top + radius - y, y - (bottom - radius), 0.0f});
    return x >= left && x <= right && y >= top && y <= bottom &&
           dx * dx + dy * dy <= radius * radius;
  };
}

Shape Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Field Ones(int w, int h) { return Field(w, h, 1); }

// Moves the content by (dx, dy), positive being right and down, by reading each pixel from the
// opposite offset. The strip this uncovers repeats the nearest edge values instead of becoming 0,
// so a shifted inverse mask stays 1 along the picture's border.
Field Shift(const Field& f, int dx, int dy) {
  Field out(f.Width(), f.Height());
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) out.Ref(x, y) = f.AtClamped(x - dx, y - dy);
  return out;
}

Field Invert(const Field& f) {
  Field out(f.Width(), f.Height());
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) out.Ref(x, y) = 1 - f.At(x, y);
  return out;
}

// ---- The tread plate ----

// Height of the plate's raised lozenges: 0 on the flat plate, 1 on a ridge.
// Neighbouring lozenges lie at right angles to each other.
float LozengeHeight(float x, float y) {
  // A lozenge reaches at most about (6 + 1.9) * 0.71 = 5.6 pixels from its cell's centre along x
  // or y, less than half the pitch. It never crosses into the next cell, so looking at one cell is
  // enough; larger sizes would be cut at the cell's edge.
  const float kPitch = 14, kHalfLength = 6.0f, kHalfWidth = 1.9f;
  float cx = std::floor(x / kPitch), cy = std::floor(y / kPitch);
  float u = x - (cx + 0.5f) * kPitch, v = y - (cy + 0.5f) * kPitch;
  // Cells alternate like a chessboard. SteelPlate samples slightly left of and above the picture,
  // where the cell sum can be -1; -1 % 2 is -1, not 0, so the alternation carries on correctly
  // there.
  float s = (int(cx) + int(cy)) % 2 == 0 ? 1.0f : -1.0f;
  // Turns the offset from the cell's centre by 45 degrees, one way or the other by s, into
  // distances along and across the lozenge.
  float along = (u + s * v) * 0.70710678f, across = (v - s * u) * 0.70710678f;
  float t = along / kHalfLength;
  // Leaving here also protects the division by w below, because the width shrinks to 0 at the
  // tips, where t is 1 or -1.
  if (std::fabs(t) >= 1) return 0;
  // The half width is 1.9 in the middle, about 1.63 halfway to a tip (t = 0.5) and 0 at the tip.
  float w = kHalfWidth * (1 - t * t * t * t) * (1 - 0.35f * t * t);
  float q = across / w;
  // The cross-section is half an ellipse: 1 on the centre line, 0.8 at q = 0.6 and 0 from the edge
  // outwards.
  return q * q >= 1 ? 0 : std::sqrt(1 - q * q);
}

const Rgb kSteel = FromBytes(112, 124, 108);

// The grey-green diamond-plate steel. Where `calm` is 1 the relief is low
// and the steel dark, for text to read on.
Image SteelPlate(int width, int height, const Field& calm) {
  // Each pixel averages 3 x 3 samples of the full shading, not just of the shape, so the narrow
  // ridges do not alias. The calm field is read once per pixel without a range check and must be
  // at least width x height.
  const int n = 3;
  const float kRelief = 1.6f, kStep = 0.3f;
  Image image(width, height);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const float c = calm.At(px, py);
      // At full calm a quarter of the relief remains: 1.6 * 0.25 = 0.4.
      const float relief = kRelief * (1 - 0.75f * c);
      Rgb sum;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          float x = px + (i + 0.5f) / n, y = py + (j + 0.5f) / n;
          float h = LozengeHeight(x, y);
          // Central differences give the slope of the height; the surface normal is then (-slope
          // x, -slope y, 1), with the relief scaling the slopes.
          float dx = (LozengeHeight(x + kStep, y) - LozengeHeight(x - kStep, y)) / (2 * kStep);
          float dy = (LozengeHeight(x, y + kStep) - LozengeHeight(x, y - kStep)) / (2 * kStep);
          float nx = -dx * relief, ny = -dy * relief;
          // A lozenge casts a short shadow away from the light.
          float caster =
              std::max(LozengeHeight(x + 1.0f, y + 1.2f), LozengeHeight(x + 1.8f, y + 2.2f));
          float shadow = std::max(0.0f, caster - h) * 0.28f * (1 - 0.7f * c);
          // Squeezing x by 0.08 and stretching y by 2 turns the noise into horizontal streaks,
          // about 16 pixels long and under one pixel high. Subtracting 0.5 centres it, so it
          // brightens as much as it darkens.
          float brushed = ValueNoise(x * 0.08f, y * 2.0f, 1.3f, 7) - 0.5f;
          float blotch = ValueNoise(x, y, 38, 3) * 0.6f + ValueNoise(x, y, 9, 5) * 0.4f - 0.5f;
          Rgb base = kSteel * (1 + 0.22f * blotch + 0.10f * brushed);
          // Dividing by the light's z makes the quotient 1 on flat steel, so lit is 0.4 + 0.75 *
          // 0.8 = 1 there and the plate keeps its base colour. Slopes go above or below that.
          float lit = 0.4f + 0.75f * Lambert(nx, ny, 1) / kLight.z * 0.8f;
          // The glint is multiplied by h, so it appears on the lozenges and not on the flat steel
          // between them.
          Rgb color =
              base * lit * (1 - shadow) + Rgb{1, 1, 0.95f} * (0.30f * h * Specular(nx, ny, 1, 12));
          sum = sum + color;
        }
      }
      Rgb color = sum * (1.0f / (n * n));
      image.Ref(px, py) = color * (1 - 0.62f * c);
    }
  }
  return image;
}

// A raised frame around the whole shown picture.
void Frame(Image& image, int shown_width, int shown_height) {
  // One sample a pixel is enough because the edges lie on whole pixels.
  Field inside = Coverage(image.Width(), image.Height(),
                          Box(0, 0, float(shown_width), float(shown_height)), 1);
  Field d = DistanceInside(inside);
  Field h(image.Width(), image.Height());
  for (int y = 0; y < h.Height(); ++y)
    for (int x = 0; x < h.Width(); ++x) h.Ref(x, y) = 4 * SmoothStep(0, 5, d.At(x, y));
  ApplyLighting(image, Lighting(h), inside, 1.1f);
  // A distance above 0 and up to 1 picks out just the outermost ring of shown pixels, which gets a
  // dark line over the bevel.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (d.At(x, y) > 0 && d.At(x, y) <= 1) image.Blend(x, y, {0.03f, 0.04f, 0.03f}, 0.75f);
}

// Sinks `area` into the plate: a bevel into it and a shadow under its
// upper-left rim.
void Recess(Image& image, const Field& area, float depth) {
  // The height falls from 0 at the area's edge to -depth three pixels in, then stays level.
  Field d = DistanceInside(area);
  Field h(image.Width(), image.Height());
  for (int y = 0; y < h.Height(); ++y)
    for (int x = 0; x < h.Width(); ++x) h.Ref(x, y) = -depth * SmoothStep(0, 3, d.At(x, y));
  // Flat ground has light 0, so a mask of all ones still changes only the bevel.
  ApplyLighting(image, Lighting(h), Ones(image.Width(), image.Height()), 1.0f);
  // The surroundings are moved two pixels down and right and softened, so they overlap the area
  // along its top and left edges; Min with the area keeps the shadow from spilling onto the plate.
  Field rim = Min(Blur(Shift(Invert(area), 2, 2), 1.8f), area);
  Shade(image, rim, 0.6f);
}

// A soft shadow of `shape` cast down and to the right.
void DropShadow(Image& image, const Field& shape, int dx, int dy, float blur, float opacity) {
  // The shade also darkens the ground under the shape itself, so callers must cast the shadow
  // before they fill the shape.
  Shade(image, Blur(Shift(shape, dx, dy), blur), opacity);
}

// ---- The gear of the program icon, also stamped into the skins ----

// Unit coordinates: the gear's tips reach radius 1.
bool InGear(float u, float v) {
  const float kTip = 1.0f, kRoot = 0.74f, kHole = 0.27f;
  const int kTeeth = 8;
  float r = std::sqrt(u * u + v * v);
  if (r < kHole || r > kTip) return false;
  if (r <= kRoot) return true;
  // Beyond the root circle only the teeth are solid, and the angle is folded into one tooth's
  // period with the tooth's middle at 0.
  float period = 2 * kPi / kTeeth;
  // The added sixteenth of pi turns the gear so that a tooth is centred 11.25 degrees from the x
  // axis: there a is pi/8, and taking off half a period leaves 0. Using floor rather than a
  // remainder also folds the negative angles that atan2 returns.
  float a = std::atan2(v, u) + kPi / kTeeth * 0.5f;
  a = a - period * std::floor(a / period) - period / 2;
  float t = (r - kRoot) / (kTip - kRoot);
  float half_width = 0.25f - 0.08f * t;  // tapers towards the tip
  // Angle times radius is arc length, so the tooth's width is compared in the same units as the
  // radius: half widths of 0.25 at the root and 0.17 at the tip.
  return std::fabs(a) * r < half_width;
}

Shape Gear(float cx, float cy, float radius) {
  return [=](float x, float y) { return InGear((x - cx) / radius, (y - cy) / radius); };
}

// ---- The round OK button ----

constexpr float kOkX = kOkCentreX, kOkY = kOkCentreY;
// The sphere is smaller than the ring's inner circle; the 1.4 pixels between them show as the dark
// groove.
constexpr float kRingOuter = kOkRingRadius, kRingInner = 24.6f, kSphere = 23.2f;
constexpr toolkit::Rect kLetters = kOkLetters;

// Paints from the back forwards: shadow, ring, groove, sphere, letters, each covering part of the
// one before. The lit flag changes colours only, never positions, so a cut-out of the lit button
// fits exactly over the unlit one.
void OkButton(Image& image, const std::string& font_path, bool lit) {
  const int w = image.Width(), h = image.Height();
  Field disc = Coverage(w, h, Disc(kOkX, kOkY, kRingOuter));
  DropShadow(image, disc, 2, 3, 2.2f, 0.65f);

  // The ring, orange below to yellow above, rounded like a torus.
  Rgb ring_top = lit ? FromBytes(255, 236, 70) : FromBytes(255, 214, 40);
  Rgb ring_bottom = lit ? FromBytes(255, 150, 30) : FromBytes(236, 110, 14);
  Field ring = Subtract(disc, Coverage(w, h, Disc(kOkX, kOkY, kRingInner)));
  Fill(image, ring, [&](int x, int y) {
    float dx = x + 0.5f - kOkX, dy = y + 0.5f - kOkY;
    float r = std::max(0.01f, std::sqrt(dx * dx + dy * dy));
    float t = Clamp01((r - kRingInner) / (kRingOuter - kRingInner));
    // The slope of a half-sine bulge across the ring: about 1.16 at the inner edge (t = 0), 0 on
    // the crest and -1.16 at the outer edge. The normal below therefore leans to the centre inside
    // the crest and away from it outside.
    float slope = 3.2f * kPi / (kRingOuter - kRingInner) * std::cos(kPi * t) * 0.9f;
    float nx = -slope * dx / r, ny = -slope * dy / r;
    Rgb base = Mix(ring_top, ring_bottom, Clamp01((dy + kRingOuter) / (2 * kRingOuter)));
    float shade = 0.45f + 0.7f * Lambert(nx, ny, 1);
    return base * shade + Rgb{1, 1, 0.8f} * (0.45f * Specular(nx, ny, 1, 18));
  });

  // The groove between ring and sphere, then the sphere.
  Fill(image, Coverage(w, h, Disc(kOkX, kOkY, kRingInner + 0.5f)),
       [&](int, int) { return FromBytes(40, 26, 10); });
  Rgb sphere_base = lit ? FromBytes(255, 222, 60) : FromBytes(214, 216, 218);
  Fill(image, Coverage(w, h, Disc(kOkX, kOkY, kSphere)), [&](int x, int y) {
    float dx = (x + 0.5f - kOkX) / kSphere, dy = (y + 0.5f - kOkY) / kSphere;
    // Pixels on the antialiased rim can have their centre just outside the sphere; the max keeps
    // the square root from becoming NaN there.
    float nz = std::sqrt(std::max(0.0f, 1 - dx * dx - dy * dy));
    float lambert = Lambert(dx, dy, nz);
    float glint = Specular(dx, dy, nz, 24);
    if (!lit) return sphere_base * (0.38f + 0.72f * lambert) + Rgb{1, 1, 1} * (0.35f * glint);
    // Lit: the sphere glows from within, brightest at its heart.
    float heart = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
    Rgb color = sphere_base * (0.74f + 0.32f * lambert) + Rgb{0.3f, 0.3f, 0.16f} * (heart * heart);
    return color + Rgb{1, 1, 0.85f} * (0.3f * glint);
  });

  // The red letters, with a faint shadow.
  Field ink = LetterToFit(font_path, "OK", kLetters.width, kLetters.height);
  // Centres the ink on the button, but the box is centred 1.5 pixels further left, so wide ink is
  // held inside it. Ink 28 wide would start at 318 and is moved to 317, since 345 - 28 = 317. The
  // clamp needs ink no wider than the box, which LetterToFit provides.
  int left = std::clamp(int(std::lround(kOkX - ink.Width() / 2.0f)), kLetters.left,
                        kLetters.Right() - ink.Width());
  // The + 1 puts an odd spare row above the letters: ink 12 high in the 15-high box gets two rows
  // above and one below.
  int top = kLetters.top + (kLetters.height - ink.Height() + 1) / 2;
  Field letters = Place(ink, w, h, left, top);
  // Taking the letters out leaves only the part of the shadow that shows beside them, so it cannot
  // tint their soft edges from beneath.
  Field shadow = Subtract(Shift(letters, 1, 1), letters);
  Fill(image, shadow, lit ? FromBytes(150, 100, 20) : FromBytes(110, 110, 116));
  Fill(image, letters, [&](int, int y) {
    // The max avoids dividing by zero when the ink is a single row high.
    float t = Clamp01(float(y - top) / std::max(1, ink.Height() - 1));
    return Mix(FromBytes(236, 24, 16), FromBytes(176, 6, 6), t);
  });
}

// ---- The blue square button ----

constexpr float kBlueLeft = kBlueButton.left, kBlueTop = kBlueButton.top,
                kBlueRight = kBlueButton.Right(), kBlueBottom = kBlueButton.Bottom();

void BlueButton(Image& image, bool lit) {
  const int w = image.Width(), h = image.Height();
  Field button = Coverage(w, h, Box(kBlueLeft, kBlueTop, kBlueRight, kBlueBottom, 2.5f));
  DropShadow(image, button, 2, 2, 1.6f, 0.6f);
  const float cx = (kBlueLeft + kBlueRight) / 2, cy = (kBlueTop + kBlueBottom) / 2;
  Fill(image, button, [&](int x, int y) {
    float t = (y + 0.5f - kBlueTop) / (kBlueBottom - kBlueTop);
    Rgb face = Mix(FromBytes(64, 112, 228), FromBytes(20, 46, 156), t);
    if (!lit) return face;
    // The glow is an ellipse with half axes of 19 and 15 pixels, within the face's 22.5 and 18, so
    // it fades out before the button's straight edges.
    float dx = (x + 0.5f - cx) / 19, dy = (y + 0.5f - cy) / 15;
    float glow = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
    // The power widens the glow and the next line eases both its ends. Halfway out, 0.5 becomes
    // about 0.57 and then about 0.61.
    glow = std::pow(glow, 0.8f);
    glow = glow * glow * (3 - 2 * glow);
    return Mix(face, FromBytes(255, 232, 70), glow) +
           Rgb{0.3f, 0.28f, 0.12f} * (glow * glow * glow);
  });
  // The bevel: a raised frame, then a face sunk a little into it.
  Field d = DistanceInside(button);
  Field height(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float e = d.At(x, y);
      // Going inwards, the height climbs to 4 over the first four pixels, stays level for one,
      // then drops by 1.2 to 2.8 at 6.5 pixels, which draws the frame's inner edge.
      height.Ref(x, y) = 4 * SmoothStep(0, 4, e) - 1.2f * SmoothStep(5, 6.5f, e);
    }
  ApplyLighting(image, Lighting(height), button, 1.5f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (d.At(x, y) > 0 && d.At(x, y) <= 1) image.Blend(x, y, FromBytes(8, 14, 50), 0.6f);
}

// ---- Embossed gear emblem ----

void Emblem(Image& image, float cx, float cy, float radius) {
  const int w = image.Width(), h = image.Height();
  Field gear = Coverage(w, h, Gear(cx, cy, radius));
  // Distances are taken from the gear's own outline, the hole included, so the bevel runs round
  // the hole as well as the teeth.
  Field d = DistanceInside(gear);
  Field height(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) height.Ref(x, y) = 2.5f * SmoothStep(0, 2.5f, d.At(x, y));
  DropShadow(image, gear, 1, 2, 1.5f, 0.45f);
  Fill(image, gear, [&](int, int y) {
    float t = (y - (cy - radius)) / (2 * radius);
    return Mix(FromBytes(150, 160, 146), FromBytes(84, 94, 82), Clamp01(t));
  });
  ApplyLighting(image, Lighting(height), Ones(w, h), 1.0f);
}

// Keeps every pixel but the see-through ones off pure white.
void KeepOffWhite(Image& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      Rgb& p = image.Ref(x, y);
      // The test uses the rounded bytes because those are what the bitmap stores: a channel of
      // 0.999 also becomes 255. One step less blue is enough to set the pixel apart from pure
      // white.
      if (ToByte(p.r) == 255 && ToByte(p.g) == 255 && ToByte(p.b) == 255) p.b = 254 / 255.0f;
    }
}

}  // namespace

// The lit flag reaches only OkButton, so the lit and unlit pictures match everywhere else. The
// painting order matters: the well is sunk into the console already drawn, and the frame's bevel
// goes over the finished plate.
Image MainBackground(const std::string& font_path, bool lit) {
  const int w = layout::kMainBackgroundPicture.width, h = layout::kMainBackgroundPicture.height;
  // The dark console: a strip along the top for the heading, the count and
  // the sun icon, a column down the left for the list, and a strip along the
  // bottom for the instruction.
  Field console =
      Max(Max(Coverage(w, h, Box(8, 8, 386, 44, 5)), Coverage(w, h, Box(8, 8, 204, 281, 5))),
          Coverage(w, h, Box(8, 250, 266, 281, 5)));
  Image image = SteelPlate(w, h, Blur(console, 1));
  Recess(image, console, 2.5f);
  // The well the check list sits in, 3 pixels wider all round.
  const toolkit::Rect list = layout::kMountList;
  Field well =
      Coverage(w, h, Box(list.left - 3, list.top - 3, list.Right() + 3, list.Bottom() + 3, 2));
  Fill(image, well, FromBytes(14, 18, 15));
  Recess(image, well, 2);
  Emblem(image, 326, 124, 36);
  OkButton(image, font_path, lit);
  Frame(image, w, layout::kMainBackground.height);
  KeepOffWhite(image);
  return image;
}

// The whole lit window is drawn and then cropped, so the plate's pattern and the button line up
// with the plain background pixel for pixel.
Image MainHighlight(const std::string& font_path) {
  Image lit = MainBackground(font_path, true);
  const toolkit::Point at{layout::kOkHighlight.left, layout::kOkHighlight.top};
  const int size = layout::kOkHighlightPictureSize;
  Image out = lit.Crop(at.x, at.y, size, size);
  // Only the button is opaque; all around it the background shows.
  Field button = Coverage(lit.Width(), lit.Height(), Disc(kOkX, kOkY, kRingOuter));
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x)
      if (button.At(at.x + x, at.y + y) == 0) out.Ref(x, y) = {1, 1, 1};
  return out;
}

Image AboutBackground(const std::string& font_path, bool lit) {
  const int w = layout::kAboutBackground.width, h = layout::kAboutBackground.height;
  Field banner = Coverage(w, h, Box(10, 44, 367, 141, 6));
  Image image = SteelPlate(w, h, Blur(banner, 1));
  Recess(image, banner, 2.5f);

  // The title and the credit: yellow, outlined dark, with a drop shadow.
  auto lettering = [&](const std::string& text, const toolkit::Rect& box, float x_scale) {
    // The pad of 1 keeps a pixel free on each side for the outline, which would otherwise reach
    // outside the box.
    Field ink = LetterToFit(font_path, text, box.width, box.height, 1, x_scale);
    int x = box.left + (box.width - ink.Width()) / 2, y = box.top + (box.height - ink.Height()) / 2;
    Field letters = Place(ink, w, h, x, y);
    // Blurring spreads the letters past their edges, and multiplying by 3 makes every value from a
    // third upwards solid, which leaves a firm outline with a thin soft border.
    Field outline = Min(Blur(letters, 0.8f), Ones(w, h));
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) outline.Ref(i, j) = Clamp01(outline.At(i, j) * 3);
    DropShadow(image, outline, 2, 2, 1.2f, 0.7f);
    Fill(image, outline, FromBytes(40, 24, 0));
    Fill(image, letters, [&](int, int py) {
      float t = Clamp01(float(py - y) / std::max(1, ink.Height() - 1));
      return t < 0.5f ? Mix(FromBytes(255, 250, 150), FromBytes(255, 222, 40), t * 2)
                      : Mix(FromBytes(255, 222, 40), FromBytes(236, 160, 0), (t - 0.5f) * 2);
    });
  };
  lettering(layout::kAboutTitleText, layout::kAboutTitle, 0.92f);
  lettering(layout::kAboutCreditText, layout::kAboutCredit, 1);

  Emblem(image, 48, 196, 24);
  BlueButton(image, lit);
  Frame(image, w, h);
  return image;
}

// Cropped from a full lit drawing so that it lies over the plain background without a seam. Unlike
// MainHighlight it whitens nothing, so the plate around the button is part of the picture.
Image AboutHighlight(const std::string& font_path) {
  return AboutBackground(font_path, true)
      .Crop(layout::kAboutHighlight.left, layout::kAboutHighlight.top,
            layout::kAboutHighlightPicture.width, layout::kAboutHighlightPicture.height);
}

IndexedImage SunIcon() {
  // Two glyphs: the sun, and its grey copy.
  static const char* const kSun[16] = {
      "................",  //
      ".......YY.......",  //
      "..Y....YK....Y..",  //
      "...YK..YK...YK..",  //
      "....K.YYYY..K...",  //
      ".....YYYYYYK....",  //
      "....YYWYYYYOK...",  //
      ".YYYYWYYYYYOKYY.",  //
      "..KKYYYYYYOOKKK.",  //
      "....YYYYYOOOK...",  //
      ".....YOOOOOK....",  //
      "....Y.KKKKK.Y...",  //
      "...YK..YK...YK..",  //
      "..YK...YK....YK.",  //
      ".......YK.......",  //
      "................",  //
  };
  // The two 16 x 16 glyphs sit side by side, colour on the left and grey on the right. A '.'
  // matches no case below and keeps kPurple in both.
  IndexedImage image{32, 16, std::vector<uint8_t>(32 * 16, kPurple)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t colour = kPurple, grey = kPurple;
      switch (kSun[y][x]) {
        case 'Y':
          colour = kYellow, grey = kSilver;
          break;
        case 'O':
          colour = kOlive, grey = kGrey;
          break;
        case 'K':
          colour = kBlack, grey = kBlack;
          break;
        case 'W':
          colour = kWhite, grey = kWhite;
          break;
      }
      // For example the 'Y' at x = 3, y = 3 sets index 99 to yellow and index 115, sixteen further
      // on, to silver.
      image.indices[y * 32 + x] = colour;
      image.indices[y * 32 + 16 + x] = grey;
    }
  return image;
}

namespace {

// The gear's coverage, raised height and lighting at `size` x `size`.
struct GearPicture {
  // Here edge is not a mask but the distance in pixels from the nearest pixel outside the gear, 0
  // outside it; both icon drawings use it to place their dark outline.
  Field coverage, light, edge;
};

GearPicture DrawGear(int size, float bevel) {
  // The radius stops half a pixel short of the picture's border so the tooth tips are not cut off.
  const float c = size / 2.0f, r = size / 2.0f - 0.5f;
  GearPicture g;
  g.coverage = Coverage(size, size, Gear(c, c, r), 8);
  g.edge = DistanceInside(g.coverage);
  // A raised hub round the hole.
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Positive inside a circle of half the gear's radius and negative beyond it, where the hub
      // adds no height.
      float hub_edge = 0.5f * r - std::hypot(x + 0.5f - c, y + 0.5f - c);
      height.Ref(x, y) =
          3 * SmoothStep(0, bevel, g.edge.At(x, y)) + 1.5f * SmoothStep(0, bevel * 0.7f, hub_edge);
    }
  // Only pictures of 64 pixels and more are smoothed, by about 1.2 pixels at 128 and 2.3 at 256;
  // smaller ones keep their crisp bevels.
  g.light = Lighting(size >= 64 ? Blur(height, size / 110.0f) : height);
  return g;
}

}  // namespace

IndexedImage ProgramIcon() {
  const int kSize = 32;
  GearPicture g = DrawGear(kSize, 2.2f);
  IndexedImage icon{kSize, kSize, std::vector<uint8_t>(kSize * kSize, kIconSeeThrough)};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // A palette has no partial transparency, so a pixel is drawn only when the gear covers at
      // least half of it; the rest keep the see-through index they were filled with.
      if (g.coverage.At(x, y) < 0.5f) continue;
      float light = g.light.At(x, y);
      uint8_t index = kSilver;
      // The outline is tested first, so strongly lit or shaded pixels near the edge still come out
      // black.
      if (g.edge.At(x, y) < 1.5f) {
        index = kBlack;
      } else if (light > 0.12f) {
        index = kWhite;
      } else if (light < -0.08f) {
        index = kGrey;
      }
      icon.indices[y * kSize + x] = index;
    }
  return icon;
}

// Bevel and outline grow with the size but have lower limits, so small icons keep visible edges:
// the outline is 1 pixel at 32 and 8 at 256.
std::vector<uint8_t> ProgramIconRgba(int size) {
  GearPicture g = DrawGear(size, std::max(1.5f, size / 14.0f));
  std::vector<uint8_t> rgba(size_t(size) * size * 4);
  const float outline = std::max(1.0f, size / 32.0f);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float t = float(y) / size;
      Rgb c = Mix(FromBytes(206, 210, 214), FromBytes(128, 132, 138), t);
      float l = g.light.At(x, y) * 1.4f;
      c = l > 0 ? Mix(c, {1, 1, 1}, Clamp01(l)) : Mix(c, {0, 0, 0}, Clamp01(-l));
      // Full strength up to half the outline's width from the edge, fading to nothing at one and a
      // half widths. With an outline of 1, a distance of 1 gives 0.5.
      float edge = Clamp01(1 - (g.edge.At(x, y) - outline * 0.5f) / outline);
      c = Mix(c, FromBytes(36, 38, 42), edge * 0.9f);
      uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
      p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
      // The coverage goes only into alpha and the colour is not multiplied by it, as EncodePng
      // expects straight alpha.
      p[3] = ToByte(g.coverage.At(x, y));
    }
  return rgba;
}

}  // namespace skingen
