#pragma once
// FreeType as a black-box reference for glyph outlines and renderings, in tests only.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <vector>

namespace scryva::testing {

// A face over bytes that the caller keeps alive.
class FreeTypeFace {
 public:
  explicit FreeTypeFace(const std::vector<uint8_t>& bytes) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_) != 0) {
      face_ = nullptr;
    }
  }
  ~FreeTypeFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face Face() const { return face_; }
  explicit operator bool() const { return face_ != nullptr; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// One contour point in 1/64 units; `on` for on-curve points.
struct ReferencePoint {
  int64_t x = 0;
  int64_t y = 0;
  bool on = true;
};
using ReferenceContour = std::vector<ReferencePoint>;

// The glyph's contours at one pixel per font unit, unhinted, in 1/64 pixel; a contour's last
// point is dropped when it repeats the first.
inline bool LoadReferenceOutline(FT_Face face, uint32_t glyph, std::vector<ReferenceContour>& out) {
  out.clear();
  if (FT_Set_Pixel_Sizes(face, face->units_per_EM, face->units_per_EM) != 0) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  const FT_Outline& outline = face->glyph->outline;
  int start = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    ReferenceContour contour;
    for (int i = start; i <= outline.contours[c]; ++i) {
      contour.push_back({outline.points[i].x, outline.points[i].y,
                         (FT_CURVE_TAG(outline.tags[i]) & FT_CURVE_TAG_ON) != 0});
    }
    start = outline.contours[c] + 1;
    out.push_back(contour);
  }
  return true;
}

}  // namespace scryva::testing
