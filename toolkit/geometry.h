// SPDX-License-Identifier: MIT
// Whole-pixel points, sizes and rectangles. Origin top-left, X right, Y down.
#ifndef KELINI_TOOLKIT_GEOMETRY_H_
#define KELINI_TOOLKIT_GEOMETRY_H_

#include <algorithm>

namespace toolkit {

// `value` / `divisor` (divisor > 0), rounded towards minus infinity.
inline int FloorDiv(int value, int divisor) {
  // Integer division truncates towards zero, so a negative value is negated, rounded up and
  // negated back: -7 by 4 gives -((7 + 3) / 4) = -2, where plain division would give -1.
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Half-open: holds x for left <= x < left + width.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
  constexpr bool Empty() const { return width <= 0 || height <= 0; }
  constexpr bool Contains(Point p) const {
    return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
  }
  constexpr Rect Intersect(const Rect& o) const {
    int l = std::max(left, o.left), t = std::max(top, o.top);
    int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    // Rectangles that are apart or only touch give zero width and height, not negative ones, so
    // the result is Empty() and loops up to Right() or Bottom() run no times.
    return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{l, t, 0, 0};
  }
  constexpr Rect Union(const Rect& o) const {
    // An empty side is dropped with its position: {0, 0, 0, 0} joined with {50, 50, 10, 10} stays
    // {50, 50, 10, 10} and does not stretch to the origin.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int l = std::min(left, o.left), t = std::min(top, o.top);
    int r = std::max(Right(), o.Right()), b = std::max(Bottom(), o.Bottom());
    return Rect{l, t, r - l, b - t};
  }
  constexpr Rect Offset(int dx, int dy) const { return Rect{left + dx, top + dy, width, height}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_GEOMETRY_H_
