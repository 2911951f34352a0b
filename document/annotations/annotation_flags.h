#pragma once
// The bits of an annotation's F entry that drawing reads; the others are ignored.

#include <cstdint>

namespace scryva {

inline constexpr int32_t kAnnotationInvisible = 1;
inline constexpr int32_t kAnnotationHidden = 2;
inline constexpr int32_t kAnnotationNoZoom = 8;
inline constexpr int32_t kAnnotationNoRotate = 0x10;
inline constexpr int32_t kAnnotationNoView = 0x20;

}  // namespace scryva
