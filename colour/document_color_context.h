#pragma once
// The colour state a document keeps for its lifetime: the output and device spaces, and the
// CIE-based and ICC-based spaces built from its dictionaries and streams, shared by every
// page and purgeable while nothing else holds them.

#include <cstdint>

#include "colour/icc/icc_profile.h"
#include "runtime/accounted_memory.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/key_order.h"

namespace scryva {

class PdfObject;
class TintTransformLoader;

// The document's CIE and ICC spaces. A CIE space is keyed by its dictionary's identity
// (words 0 to 2: parse position high and low, tag), its family kind (word 3) and the
// 16-bit flag (word 4), because a Lab space read for a 16-bit image has other ranges than
// the same dictionary read for a fill. An ICC space is keyed by its stream's identity.
struct ColorSpaceCaches {
  explicit ColorSpaceCaches(EngineContext& ctx) : cie(ctx), icc(ctx) {}
  // Spaces still held elsewhere forget their entries before the entries go.
  ~ColorSpaceCaches();
  ColorSpaceCaches(const ColorSpaceCaches&) = delete;
  ColorSpaceCaches& operator=(const ColorSpaceCaches&) = delete;
  CacheMap<SixIntKey, IccProfileColorSpace> cie;
  CacheMap<RefKey, IccProfileColorSpace> icc;
};

struct DocumentColorContext {
  CountedHandle<ColorSpace> output;
  CountedHandle<ColorSpace> device_gray;
  CountedHandle<ColorSpace> device_rgb;
  CountedHandle<ColorSpace> device_cmyk;
  // Made on the first CIE or ICC space (ColorSpaceCachesOf).
  AccountedPtr<ColorSpaceCaches> caches;
  // What makes the tint transforms of Separation and DeviceN spaces: the document registers
  // the content layer's function loader here, since functions live above colour. A request
  // may name its own loader instead.
  TintTransformLoader* tint_loader = nullptr;
};

// The caches of `colors`, made the first time.
ColorSpaceCaches& ColorSpaceCachesOf(EngineContext& ctx, DocumentColorContext& colors);

// Where a dictionary or a stream's dictionary was parsed: its parse position and the tag of
// the object stream it came from, an identity unique within one file. Runtime code 2 for
// anything else.
RefKey ColorObjectIdentity(const PdfObject& dictionary);

}  // namespace scryva
