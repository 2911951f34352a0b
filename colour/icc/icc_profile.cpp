#include "colour/icc/icc_profile.h"

#include <atomic>

#include "colour/icc/handle_memory_size.h"
#include "colour/icc/icc_reader.h"
#include "colour/icc/icc_signature.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

uint64_t NextProfileSerial() {
  // Process-wide on purpose: serials must differ across every profile that could meet in
  // one cache, whatever engine context made it.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

IccProfileColorSpace::IccProfileColorSpace(EngineContext& ctx)
    : ColorSpace(ctx), serial(NextProfileSerial()) {}

void IccProfileColorSpace::SetDataColorSpace(uint32_t signature, int32_t component_count) {
  color_space = signature;
  SetComponentCount(component_count);
}

bool IccProfileColorSpace::IsSubtractive() const {
  return color_space == kIccCmyk || color_space == kIccCmy;
}

size_t IccProfileColorSpace::MemorySize() const {
  size_t bytes = ColorSpace::MemorySize() - sizeof(ColorSpace) + sizeof(*this) +
                 HandleMemorySize(media_white) - sizeof(media_white);
  for (int32_t slot = 0; slot < kIccLutSlotCount; ++slot) {
    // A B2A slot that holds the A2B slot's table is charged once.
    if (slot >= kIccB2A0 && luts[slot].Get() == luts[slot - kIccB2A0].Get()) continue;
    if (luts[slot]) bytes += luts[slot]->MemorySize();
  }
  for (const IccXyzHandle& colorant : colorants) {
    if (colorant) bytes += colorant->MemorySize();
  }
  for (const IccCurveHandle& curve : curves) {
    if (curve) bytes += curve->MemorySize();
  }
  if (source) bytes += source->MemorySize();
  bytes += HandleMemorySize(destination_chain.head) + HandleMemorySize(destination_chain.encode) +
           HandleMemorySize(destination_chain.decode) - 3 * sizeof(IccStageHandle);
  // The last transform built from this profile is its own whoever else holds it: only the
  // converters made from it share it, and they live in a transient arena that is rolled back
  // after the drawing that made them. Charged by the sharing rule, it would count only once
  // those converters were gone, and the cost measured while one is being made (which is when
  // the entry is charged) would leave out the transform and its grids.
  if (source_transform.transform) bytes += source_transform.transform->MemorySize();
  return bytes;
}

namespace {

// Shapes of damaged tone curves that some profiles in circulation carry; refusing the
// profile lets the colour space fall back to its alternate.
bool IsRefusedCurve(const IccCurve& curve, bool blue) {
  if (curve.kind != IccCurveKind::kSampled || curve.samples->Count() != 256) return false;
  const IntArray& s = curve.samples->Samples();
  if (blue) return s[0] >= 65530 && s[1] >= 65530 && s[2] == 0;
  return s[8] == 0 && s[9] > 0;
}

void ReadTag(IccReader& reader, IccProfileColorSpace& profile, uint32_t signature, uint32_t size) {
  EngineContext& ctx = reader.Context();
  static constexpr uint32_t kLutTags[kIccLutSlotCount] = {
      IccSignature("A2B0"), IccSignature("A2B1"), IccSignature("A2B2"),
      IccSignature("B2A0"), IccSignature("B2A1"), IccSignature("B2A2")};
  static constexpr uint32_t kColorantTags[3] = {IccSignature("rXYZ"), IccSignature("gXYZ"),
                                                IccSignature("bXYZ")};
  static constexpr uint32_t kCurveTags[4] = {IccSignature("rTRC"), IccSignature("gTRC"),
                                             IccSignature("bTRC"), IccSignature("kTRC")};
  for (int32_t slot = 0; slot < kIccLutSlotCount; ++slot) {
    if (signature != kLutTags[slot]) continue;
    if (profile.luts[slot]) ThrowRuntimeError(ctx, kMalformed);
    profile.luts[slot] = ReadIccLutTag(reader, profile.illuminant);
    return;
  }
  if (signature == IccSignature("wtpt")) {
    if (profile.media_white) ThrowRuntimeError(ctx, kMalformed);
    profile.media_white = ReadXyzTag(reader, size);
    return;
  }
  for (int32_t slot = 0; slot < 3; ++slot) {
    if (signature != kColorantTags[slot]) continue;
    if (profile.colorants[slot]) ThrowRuntimeError(ctx, kMalformed);
    profile.colorants[slot] = ReadXyzTag(reader, size);
    return;
  }
  for (int32_t slot = 0; slot < 4; ++slot) {
    if (signature != kCurveTags[slot]) continue;
    if (profile.curves[slot]) ThrowRuntimeError(ctx, kMalformed);
    profile.curves[slot] = ReadCurveTag(reader);
    if ((slot == kIccBlueTrc && IsRefusedCurve(*profile.curves[slot], true)) ||
        (slot == kIccRedTrc && IsRefusedCurve(*profile.curves[slot], false))) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    return;
  }
}

}  // namespace

IccProfileHandle ParseIccProfile(EngineContext& ctx, const DataSourceHandle& source) {
  IccProfileHandle profile = MakeCounted<IccProfileColorSpace>(ctx, ctx);
  {
    IccReader reader(ctx, source);
    if (reader.ReadU32() < 128) ThrowRuntimeError(ctx, kMalformed);
    reader.Skip(4);  // preferred CMM
    profile->version = reader.ReadU32();
    profile->device_class = reader.ReadU32();
    const uint32_t color_space = reader.ReadU32();
    profile->pcs = reader.ReadU32();
    reader.Skip(12);  // date and time
    if (reader.ReadU32() != IccSignature("acsp")) ThrowRuntimeError(ctx, kMalformed);
    reader.Skip(28);  // platform, flags, manufacturer, model, attributes, intent
    for (Fixed& component : profile->illuminant) component = reader.ReadFixed();
    reader.Skip(48);  // creator, profile ID, reserved
    profile->SetDataColorSpace(color_space, IccComponentCount(ctx, color_space));

    const uint32_t tag_count = reader.ReadU32();
    if (tag_count == 0 || tag_count > kMaxIccTags) ThrowRuntimeError(ctx, kMalformed);
    for (uint32_t i = 0; i < tag_count; ++i) {
      const uint32_t signature = reader.ReadU32();
      const uint32_t offset = reader.ReadU32();
      const uint32_t size = reader.ReadU32();
      const uint64_t next_entry = reader.Position();
      reader.Seek(offset);
      ReadTag(reader, *profile, signature, size);
      reader.Seek(next_entry);
    }
  }
  // Deferred grids hold the source besides the caller; the profile then keeps it too, so
  // that it outlives the caller's handle for as long as a grid may need it.
  if (source->ReferenceCount() > 1) profile->source = source;
  return profile;
}

bool IsOutputCapable(const IccProfileColorSpace& profile) {
  const uint32_t c = profile.device_class;
  if (c != kIccMonitor && c != kIccPrinter && c != kIccScanner && c != kIccColorSpaceClass) {
    return false;
  }
  if (profile.luts[kIccB2A0] || profile.luts[kIccB2A1] || profile.luts[kIccB2A2]) return true;
  if (profile.color_space == kIccRgb && profile.pcs == kIccXyz && profile.colorants[0] &&
      profile.colorants[1] && profile.colorants[2] && profile.curves[kIccRedTrc] &&
      profile.curves[kIccGreenTrc] && profile.curves[kIccBlueTrc]) {
    return true;
  }
  return profile.color_space == kIccGray && profile.curves[kIccGrayTrc];
}

}  // namespace scryva
