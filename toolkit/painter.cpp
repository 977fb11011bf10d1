// SPDX-License-Identifier: MIT
#include "toolkit/painter.h"

#include <algorithm>
#include <vector>

#include "toolkit/system_colors.h"

namespace toolkit {

// The clip starts as the whole target and ClipTo can only shrink it, which is what keeps the
// unchecked row writes below inside the bitmap. Target and fonts are held by reference and must
// outlive the painter.
Painter::Painter(Bitmap& target, FontEngine& fonts)
    : target_(target), fonts_(fonts), state_{{0, 0}, Rect{0, 0, target.Width(), target.Height()}} {}

void Painter::Save() { saved_.push_back(state_); }

// Needs an earlier Save not yet restored, since back() on an empty vector is undefined.
void Painter::Restore() {
  state_ = saved_.back();
  saved_.pop_back();
}

// The clip is kept in target coordinates, so moving the origin does not move it.
void Painter::Translate(int dx, int dy) {
  state_.origin.x += dx;
  state_.origin.y += dy;
}

void Painter::ClipTo(const Rect& rect) {
  // Intersecting means a nested clip can't reach outside its parent's; only Restore widens it
  // again.
  state_.clip = state_.clip.Intersect(rect.Offset(state_.origin.x, state_.origin.y));
}

Rect Painter::Clip() const { return state_.clip.Offset(-state_.origin.x, -state_.origin.y); }

void Painter::SetPixel(int x, int y, Color color) {
  const Point p{x + state_.origin.x, y + state_.origin.y};
  if (state_.clip.Contains(p)) target_.Set(p.x, p.y, color);
}

void Painter::FillRect(const Rect& rect, Color color) {
  const Rect r = rect.Offset(state_.origin.x, state_.origin.y).Intersect(state_.clip);
  for (int y = r.top; y < r.Bottom(); ++y) {
    Color* row = target_.Row(y);
    for (int x = r.left; x < r.Right(); ++x) row[x] = color;
  }
}

void Painter::HLine(int x, int y, int width, Color color) { FillRect({x, y, width, 1}, color); }

void Painter::VLine(int x, int y, int height, Color color) { FillRect({x, y, 1, height}, color); }

void Painter::Bevel(const Rect& r, Color outer_top_left, Color outer_bottom_right,
                    Color inner_top_left, Color inner_bottom_right) {
  // The top and left lines stop one pixel short, leaving the top-right and bottom-left corners to
  // the bottom-right colour. For a 10 by 10 frame at 0, the top line covers x 0 to 8 and the right
  // line all of column 9; one pixel further in, the inner top line covers x 1 to 7 and the inner
  // right line is column 8.
  HLine(r.left, r.top, r.width - 1, outer_top_left);
  VLine(r.left, r.top, r.height - 1, outer_top_left);
  HLine(r.left, r.Bottom() - 1, r.width, outer_bottom_right);
  VLine(r.Right() - 1, r.top, r.height, outer_bottom_right);
  HLine(r.left + 1, r.top + 1, r.width - 3, inner_top_left);
  VLine(r.left + 1, r.top + 1, r.height - 3, inner_top_left);
  HLine(r.left + 1, r.Bottom() - 2, r.width - 2, inner_bottom_right);
  VLine(r.Right() - 2, r.top + 1, r.height - 2, inner_bottom_right);
}

void Painter::SunkenFrame(const Rect& rect) {
  Bevel(rect, kColorShadow, kColorWindow, kColorDarkShadow, kColorLight);
}

void Painter::RaisedFrame(const Rect& rect) {
  Bevel(rect, kColorWindow, kColorDarkShadow, kColorLight, kColorShadow);
}

void Painter::FocusRect(const Rect& rect) {
  auto invert = [this](int x, int y) {
    const Point p{x + state_.origin.x, y + state_.origin.y};
    // Exclusive-or undoes itself, so drawing the same rectangle again under the same origin and
    // clip erases it.
    if (state_.clip.Contains(p)) target_.Set(p.x, p.y, target_.At(p.x, p.y) ^ 0xFFFFFF);
  };
  for (int x = rect.left; x < rect.Right(); x += 2) {
    invert(x, rect.top);
    // In a one-pixel-high rectangle top and bottom are the same row, and a second inversion would
    // cancel the first. The width test below does the same for the sides.
    if (rect.height > 1) invert(x, rect.Bottom() - 1);
  }
  // Starts two below the top and stops before the bottom row, so no corner already inverted above
  // is inverted twice.
  for (int y = rect.top + 2; y < rect.Bottom() - 1; y += 2) {
    invert(rect.left, y);
    if (rect.width > 1) invert(rect.Right() - 1, y);
  }
}

namespace {

// Copies `count` pixels, but those of the colour `see_through` when given.
void CopyPixels(const Color* src, Color* dst, int count, std::optional<Color> see_through) {
  if (!see_through) {
    std::copy(src, src + count, dst);
    return;
  }
  for (int x = 0; x < count; ++x) {
    if (src[x] != *see_through) dst[x] = src[x];
  }
}

}  // namespace

// Draws a picture of `size` with its top-left at `at`: `draw(y, x, count,
// dst)` puts pixels x to x + count - 1 of its row y at dst.
template <typename RowDrawer>
void Painter::DrawRows(Point at, Size size, RowDrawer draw) {
  const Rect placed{at.x + state_.origin.x, at.y + state_.origin.y, size.width, size.height};
  const Rect r = placed.Intersect(state_.clip);
  for (int y = r.top; y < r.Bottom(); ++y) {
    // Clipped-off rows and columns become offsets into the picture: placed at x = -3 under a clip
    // from 0, drawing starts at picture column 3 and target column 0.
    draw(y - placed.top, r.left - placed.left, r.width, target_.Row(y) + r.left);
  }
}

void Painter::DrawBitmap(Point at, const Bitmap& bitmap, std::optional<Color> see_through) {
  DrawRows(at, bitmap.Extent(), [&](int y, int x, int count, Color* dst) {
    CopyPixels(bitmap.Row(y) + x, dst, count, see_through);
  });
}

void Painter::DrawBitmap(Point at, const BmpView& bmp, std::optional<Color> see_through) {
  if (!see_through) {
    // Read straight into the target's rows.
    DrawRows(at, bmp.Extent(),
             [&](int y, int x, int count, Color* dst) { bmp.ReadRow(y, x, count, dst); });
    return;
  }
  // Rows go through a buffer because see-through pixels must be recognised before the target is
  // overwritten. It is declared outside the callback so that its storage is reused from row to
  // row.
  std::vector<Color> pixels;
  DrawRows(at, bmp.Extent(), [&](int y, int x, int count, Color* dst) {
    pixels.resize(size_t(count));
    bmp.ReadRow(y, x, count, pixels.data());
    CopyPixels(pixels.data(), dst, count, see_through);
  });
}

int Painter::TextWidth(const FontStyle& font, std::u32string_view text) {
  return fonts_.TextWidth(font, text);
}

void Painter::DrawText(Point at, const FontStyle& font, std::u32string_view text) {
  if (state_.clip.Empty()) return;
  fonts_.DrawText(target_, state_.clip, {at.x + state_.origin.x, at.y + state_.origin.y}, font,
                  text);
}

}  // namespace toolkit
