// SPDX-License-Identifier: MIT
// Software drawing into a bitmap with a stack of origin and clip. Every call
// takes coordinates relative to the current origin and touches only pixels
// inside the current clip.
#ifndef KELINI_TOOLKIT_PAINTER_H_
#define KELINI_TOOLKIT_PAINTER_H_

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/fonts/font.h"
#include "toolkit/geometry.h"

namespace toolkit {

class Painter {
 public:
  Painter(Bitmap& target, FontEngine& fonts);

  // Saves origin and clip; Restore brings back the last saved.
  void Save();
  void Restore();
  // Moves the origin by (dx, dy).
  void Translate(int dx, int dy);
  // Narrows the clip to `rect` (current coordinates).
  void ClipTo(const Rect& rect);
  // The clip in current coordinates.
  Rect Clip() const;

  void SetPixel(int x, int y, Color color);
  void FillRect(const Rect& rect, Color color);
  void HLine(int x, int y, int width, Color color);
  void VLine(int x, int y, int height, Color color);
  // A frame of two lines of each side: outer and inner, top-left then
  // bottom-right colours.
  void Bevel(const Rect& rect, Color outer_top_left, Color outer_bottom_right, Color inner_top_left,
             Color inner_bottom_right);
  // The 2-pixel sunken edge of list boxes and check boxes.
  void SunkenFrame(const Rect& rect);
  // The 2-pixel raised edge of buttons.
  void RaisedFrame(const Rect& rect);
  // The dotted focus rectangle: every other pixel inverted.
  void FocusRect(const Rect& rect);
  // Draws `bitmap` unscaled with its top-left at `at`; pixels of the colour
  // `see_through`, when given, are skipped.
  void DrawBitmap(Point at, const Bitmap& bitmap, std::optional<Color> see_through = {});
  // The same, read from a bitmap file where it lies.
  void DrawBitmap(Point at, const BmpView& bmp, std::optional<Color> see_through = {});

  int TextWidth(const FontStyle& font, std::u32string_view text);
  void DrawText(Point at, const FontStyle& font, std::u32string_view text);

 private:
  struct State {
    Point origin;
    Rect clip;  // target coordinates
  };
  template <typename RowDrawer>
  void DrawRows(Point at, Size size, RowDrawer draw);

  Bitmap& target_;
  FontEngine& fonts_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_PAINTER_H_
