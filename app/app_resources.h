#pragma once
// The program's resources: the product name, the eight soft-key bars with their menu
// skeletons, and the bookmark tree's item images.

#include <cstdint>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/gdi.h"
#include "platform/ui/shell/resources.h"

namespace scryva::app {

inline constexpr uint32_t kProductNameString = 413;
// The product name is read into a buffer of this many units.
inline constexpr int kProductNameCapacity = 30;

void AddAppResources(ui::ResourceTable& resources);

// The item images from their packed form (records of number, width, height, then RGB rows);
// false when the data is damaged, with the images before the damage added.
bool AddPackedBitmaps(ui::ResourceTable& resources, const uint8_t* data, size_t size);

// Cuts the resource bitmap `id` into the list's images; false when it is missing or does not
// fit.
bool AddResourceImages(ui::Gdi& gdi, const ui::ResourceTable& resources, uint32_t id,
                       ui::ImageList* list);

}  // namespace scryva::app
