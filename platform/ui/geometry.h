#pragma once
// Points, sizes and half-open rectangles of 32-bit device pixels, and regions made of
// rectangles: the window system's coordinates.

#include <cstdint>
#include <vector>

namespace scryva::ui {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// {left, top, right, bottom}: right and bottom lie just outside.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Sizes and moves saturate at the 32-bit range, so rectangles from bad input never overflow.
  int32_t Width() const { return Saturate(int64_t{right} - left); }
  int32_t Height() const { return Saturate(int64_t{bottom} - top); }
  bool IsEmpty() const { return left >= right || top >= bottom; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Offset(int32_t dx, int32_t dy) const {
    return {Saturate(int64_t{left} + dx), Saturate(int64_t{top} + dy),
            Saturate(int64_t{right} + dx), Saturate(int64_t{bottom} + dy)};
  }
  static int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The common part; empty ({0, 0, 0, 0}) when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b);
// A rectangle from a position and a size whose far edges are computed without overflow: a
// size that would pass the 32-bit range is cut there.
Rect RectFromSize(int64_t x, int64_t y, int64_t width, int64_t height);

// A set of pixels as disjoint non-empty rectangles: the visible part of a window, the clip of a
// device context.
class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { Add(r); }

  // Adds a rectangle that may overlap what is there.
  void Add(const Rect& r);
  void Subtract(const Rect& r);
  void IntersectWith(const Rect& r);
  void Offset(int32_t dx, int32_t dy);
  bool IsEmpty() const { return rects_.empty(); }
  Rect Bounds() const;
  bool Contains(Point p) const;
  const std::vector<Rect>& Rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

}  // namespace scryva::ui
