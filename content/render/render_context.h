#pragma once
// What a page renderer draws through: the target painter, the current device clip, the
// document's caches and the state a run starts from.

#include <cstdint>

#include "colour/icc/builtin_profiles.h"
#include "content/consumer/content_consumer.h"
#include "content/shading/create_shading.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class ClipRegion;
class EngineContext;
class FontCache;
class UnicodeMapCache;
class GroupPainter;
class DrawnImageCache;
class SmallImageCache;
struct LayerTrack;

// Lives for one run (a page, an appearance, a glyph procedure, a pattern cell) on its
// creator's arena or stack. The painter and the clip are replaced for the extent of a nested
// range (a clip layer, a group) and put back when it ends.
struct RenderContext {
  // `fonts` may be null: text then draws nothing. `small_text_threshold`: glyphs of fewer
  // device pixels are drawn as placeholders (0 for none).
  RenderContext(EngineContext& ctx, GroupPainter& target, ClipRegion& clip,
                const FixedMatrix& base, FontCache* fonts, DocumentColorContext& colors,
                int32_t small_text_threshold);

  EngineContext& ctx;
  GroupPainter* painter;
  ClipRegion* clip;
  FontCache* fonts;
  DocumentColorContext* colors;
  int32_t small_text_threshold;
  InitialGraphicsState start;
  // The document's decoded small images, kept across renders; null: every image is decoded
  // anew.
  SmallImageCache* images = nullptr;
  // Samples of images drawn more than once in this run, kept at the resolution drawn; null:
  // every draw decodes its image.
  DrawnImageCache* drawn_images = nullptr;
  // The layers with knockout work (knockout groups and what is drawn into them), innermost
  // first; null when there are none.
  LayerTrack* layers = nullptr;
  // The document's Unicode maps of fonts (keyed like the font cache), for the consumers that
  // need the text behind the codes; null when the creator keeps none.
  UnicodeMapCache* unicode_maps = nullptr;
};

// What a shading drawn now paints for: the run's colour context and the current painter's
// colour space.
ShadingTarget ShadingTargetOf(const RenderContext& render);

}  // namespace scryva
