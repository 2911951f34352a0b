#include "viewer/window/button_artwork.h"

#include <cstddef>

namespace scryva {

extern const uint8_t kButtonImagesData[];
extern const size_t kButtonImagesDataSize;

namespace {

constexpr size_t Bytes(int32_t width, int32_t height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

// The arrays' places in the file, in its order.
constexpr size_t kToolbarBackgroundAt = 0;
constexpr size_t kIconsAt = kToolbarBackgroundAt + Bytes(1, 25);
constexpr size_t kPaneBackgroundAt = kIconsAt + kToolbarButtonCount * Bytes(17, 17);
constexpr size_t kPaneArrowAt = kPaneBackgroundAt + Bytes(1, 12);
constexpr size_t kFileSize = kPaneArrowAt + 2 * Bytes(11, 12);

const uint8_t* At(size_t offset) {
  // A data file of another size was not made by its generator: no artwork rather than reads
  // past its end.
  return kButtonImagesDataSize == kFileSize ? kButtonImagesData + offset : nullptr;
}

}  // namespace

ButtonArtwork ToolbarBackgroundArtwork() { return {1, 25, At(kToolbarBackgroundAt)}; }

ButtonArtwork ToolbarIconArtwork(int32_t index) {
  if (index < 0 || index >= kToolbarButtonCount) return {17, 17, nullptr};
  return {17, 17, At(kIconsAt + static_cast<size_t>(index) * Bytes(17, 17))};
}

ButtonArtwork PaneBackgroundArtwork() { return {1, 12, At(kPaneBackgroundAt)}; }

ButtonArtwork PaneArrowArtwork(bool pressed) {
  return {11, 12, At(kPaneArrowAt + (pressed ? Bytes(11, 12) : 0))};
}

}  // namespace scryva
