#pragma once
// An ICC profile (header versions 2 to 4) read into a colour space.

#include <cstddef>
#include <cstdint>

#include "colour/icc/icc_curve.h"
#include "colour/icc/icc_lut_tag.h"
#include "colour/icc/icc_transform.h"
#include "colour/icc/icc_xyz.h"
#include "pdf/io/data_source.h"
#include "raster/color_space.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

// The six lookup-table slots, in tag order.
enum IccLutSlot : int32_t {
  kIccA2B0 = 0,
  kIccA2B1 = 1,
  kIccA2B2 = 2,
  kIccB2A0 = 3,
  kIccB2A1 = 4,
  kIccB2A2 = 5,
  kIccLutSlotCount = 6,
};

enum IccCurveSlot : int32_t { kIccRedTrc = 0, kIccGreenTrc = 1, kIccBlueTrc = 2, kIccGrayTrc = 3 };

// A colour space over one ICC profile: every device, CIE-based and ICC-based space of the
// engine is one. It holds the header fields the module uses and the tags that describe the
// mappings between the data colour space and the connection space; every handle is empty
// when the profile lacks the tag. Built once by ParseIccProfile (or filled directly by the
// profiles the module makes itself) and not changed afterwards, apart from its cache entry.
class IccProfileColorSpace : public ColorSpace {
 public:
  explicit IccProfileColorSpace(EngineContext& ctx);

  // The component count follows the data colour space.
  void SetDataColorSpace(uint32_t signature, int32_t component_count);

  // Only the same object: two profiles with equal bytes are still two spaces.
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  // True for 'CMYK' and 'CMY ' data.
  bool IsSubtractive() const override;
  // Converters into another profile run a transform built between the two (shared with the
  // previous converter to the same destination and intent); into this very profile they
  // pass the components through. Runtime codes 0 and 2 from the transform's build.
  ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                        int32_t cache_kind, bool split) override;
  ColorConverter* CreateValueConverter(ColorSpace& destination, int32_t intent,
                                       int32_t cache_kind, bool split) override;
  // The record and its Range, its tags (each counted once, also when two slots share one),
  // the last transform built from it and, while the profile holds it, the data source.
  size_t MemorySize() const override;
  ColorSpace* AttachCacheEntry(CacheEntry* entry) override {
    cache_entry = entry;
    return this;
  }

  uint32_t version = 0;  // header bytes 8-11; the major version in the top byte
  uint32_t device_class = 0;
  uint32_t color_space = 0;
  uint32_t pcs = 0;
  Fixed illuminant[3] = {};  // X, Y, Z
  IccXyzHandle media_white;
  IccLutTagHandle luts[kIccLutSlotCount];
  IccXyzHandle colorants[3];  // rXYZ, gXYZ, bXYZ
  IccCurveHandle curves[4];   // rTRC, gTRC, bTRC, kTRC
  // Kept only while deferred tables may still read from it.
  DataSourceHandle source;
  // The colour-space cache's entry for this profile, when it is in one: converters charge
  // the transforms they build to it (CacheCostMeter). The caches clear it before they let
  // the profile go.
  CacheEntry* cache_entry = nullptr;
  // The longest transform build charged to that entry, in clock ticks.
  uint64_t build_time = 0;

  // Never given to another profile of this process: the source-side transform cache names
  // its destination by it, since an address can be reused after the destination is freed
  // and a counted reference could form a cycle between two profiles.
  const uint64_t serial;

  // As a destination: the connection-space-to-device chain last built into this profile,
  // keyed by intent and split flag (a chain built for the split form stops before the
  // device curves, one built without ends in them).
  struct DestinationChain {
    int32_t intent = -1;
    bool split = false;
    IccStageHandle head;
    IccStageHandle encode;
    IccStageHandle decode;
  } destination_chain;

  // As a source: the last transform built from this profile.
  struct SourceTransform {
    uint64_t destination_serial = 0;
    int32_t intent = -1;
    bool split = false;
    IccTransformHandle transform;
  } source_transform;
};

using IccProfileHandle = CountedHandle<IccProfileColorSpace>;

// The most tags a profile may list.
inline constexpr uint32_t kMaxIccTags = 4096;

// Reads a profile from its first byte. Runtime code 2: size below 128, no 'acsp', a tag
// count of 0 or above 4096, a duplicate tag, the errors of the tag readers, two tone-curve
// shapes that damaged profiles carry, short data; code 5: a data colour space the module
// cannot run. Large grids stay in the source until used; the profile then keeps a
// reference to it.
IccProfileHandle ParseIccProfile(EngineContext& ctx, const DataSourceHandle& source);

// Whether the profile can serve as the destination of a transform: a monitor, printer,
// scanner or colour-space profile with a B2A table, or with an RGB matrix/TRC model into XYZ,
// or a gray profile with a gray curve.
bool IsOutputCapable(const IccProfileColorSpace& profile);

}  // namespace scryva
