#pragma once
// The entries every shading type shares, read once per paint.

#include <cstdint>
#include <optional>

#include "colour/icc/builtin_profiles.h"
#include "content/shading/shading_function_set.h"
#include "raster/color_space.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class GraphicsState;
class PdfObject;

// The most components a shading's colour space may have (the most a paint colour has).
inline constexpr int32_t kMaxShadingComponents = 32;

struct ShadingDictionary {
  // Empty only when reading failed.
  CountedHandle<ColorSpace> space;
  // One value per component of the space; count 0 when absent or ignored.
  int32_t background_count = 0;
  Fixed background[kMaxShadingComponents] = {};
  // The four numbers in array order {x0, y0, x1, y1}, not reordered.
  std::optional<FixedRect> bbox;
  bool anti_alias = false;
  // On the transient arena and shared by copies; null without a Function entry.
  ShadingFunctionSet* functions = nullptr;

  bool HasBackground() const { return background_count > 0; }
};

// Reads ColorSpace (in the state's resources), Background (unless ignored), BBox, AntiAlias
// and Function of `shading` (a dictionary or a stream). Every malformed entry is runtime
// code 2.
void ReadShadingDict(ShadingDictionary& out, EngineContext& ctx, DocumentColorContext& colors,
                     bool ignore_background, const GraphicsState& state,
                     const PdfObject& shading);

}  // namespace scryva
