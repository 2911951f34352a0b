#include "platform/ui/controls/image_list.h"

namespace scryva::ui {

int ImageList::Add(Gdi& gdi, Hgdi bitmap) {
  const Dib* pixels = gdi.BitmapPixels(bitmap);
  if (!pixels || pixels->Width() < width_ || pixels->Height() < height_) return -1;
  const int first = Count();
  for (int32_t left = 0; left + width_ <= pixels->Width(); left += width_) {
    std::vector<uint8_t> image(static_cast<size_t>(width_) * height_ * 4);
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const ColorRef c = pixels->GetPixel(left + x, y);
        uint8_t* p = &image[(static_cast<size_t>(y) * width_ + x) * 4];
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        p[3] = 0;
      }
    }
    images_.push_back(std::move(image));
  }
  return first;
}

bool ImageList::Draw(Gdi& gdi, Hdc dc, int index, int32_t x, int32_t y) const {
  if (index < 0 || index >= Count()) return false;
  const BitmapInfo info{width_, -height_, 32, BI_RGB, {0, 0, 0}};
  return gdi.SetDIBitsToDevice(dc, x, y, width_, height_, 0, 0,
                               images_[static_cast<size_t>(index)].data(), info);
}

ImageList* ImageList_Create(int32_t width, int32_t height, uint32_t, int, int) {
  if (width < 1 || height < 1 || width > 256 || height > 256) return nullptr;
  return new ImageList(width, height);
}

int ImageList_Add(Gdi& gdi, ImageList* list, Hgdi bitmap, Hgdi) {
  return list ? list->Add(gdi, bitmap) : -1;
}

bool ImageList_Destroy(ImageList* list) {
  delete list;
  return list != nullptr;
}

}  // namespace scryva::ui
