#pragma once
// An image list: equal-sized images cut from bitmaps, drawn by index. The tree view draws
// its items' images from one; the caller owns it and destroys it after the control.

#include <cstdint>
#include <vector>

#include "platform/ui/gdi.h"

namespace scryva::ui {

inline constexpr uint32_t ILC_COLOR16 = 0x0010;
inline constexpr uint32_t ILC_COLOR24 = 0x0018;

class ImageList {
 public:
  ImageList(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Cuts `bitmap` into images of the list's size, left to right; the index of the first,
  // -1 when the bitmap is not one or is smaller than an image.
  int Add(Gdi& gdi, Hgdi bitmap);
  // Draws image `index` with its top-left corner at (x, y); false for a bad index.
  bool Draw(Gdi& gdi, Hdc dc, int index, int32_t x, int32_t y) const;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<std::vector<uint8_t>> images_;  // 32-bit top-down rows, blue first
};

// The handheld's calls, for the shell: a list of images of `width` by `height` (1 to 256
// pixels, else none); `flags` name the colour depth, which the list keeps at 24 bits or more.
ImageList* ImageList_Create(int32_t width, int32_t height, uint32_t flags, int initial, int grow);
int ImageList_Add(Gdi& gdi, ImageList* list, Hgdi bitmap, Hgdi mask);
bool ImageList_Destroy(ImageList* list);

}  // namespace scryva::ui
