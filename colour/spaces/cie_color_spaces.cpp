#include "colour/spaces/cie_color_spaces.h"

#include "colour/color_space_family.h"
#include "colour/icc/synthesised_profiles.h"
#include "colour/spaces/stream_bytes_source.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

// Elements 0 .. count - 1 of the array `key` of `dictionary`; false when it is absent.
bool ReadNumbers(const PdfObject& dictionary, std::string_view key, Fixed* out, int count) {
  const OptionalObject array = dictionary.GetOptionalArray(key);
  if (!array) return false;
  for (int i = 0; i < count; ++i) out[i] = array.Get().FixedAt(i);
  return true;
}

ColorSpaceResolution ResolutionOf(CountedHandle<ColorSpace> space) {
  ColorSpaceResolution result;
  result.component_count = space->ComponentCount();
  result.initial_color = ZeroInitialColor().data();
  result.space = std::move(space);
  return result;
}

// Errors that make an unusable profile give way to its fallback.
bool SelectsFallback(const ErrorRecord& error) {
  return error.IsRuntime(kOutOfMemory) || error.IsRuntime(kMalformed) ||
         error.IsRuntime(kUnsupported);
}

// The CIE cache's key: the dictionary's identity, the family and the 16-bit flag.
SixIntKey CieCacheKey(const PdfObject& dictionary, int32_t kind, bool sixteen_bit) {
  const RefKey identity = ColorObjectIdentity(dictionary);
  SixIntKey key;
  key.words[0] = static_cast<int32_t>(static_cast<uint64_t>(identity.value) >> 32);
  key.words[1] = static_cast<int32_t>(static_cast<uint32_t>(identity.value));
  key.words[2] = identity.second;
  key.words[3] = kind;
  key.words[4] = sixteen_bit ? 1 : 0;
  return key;
}

// The cached space of `key`, or the one `make` builds, admitted at its memory size. A hit
// moves to the most recent end; a build that fails admits nothing.
template <class Key, class Make>
IccProfileHandle LookupCachedColorSpace(const ColorSpaceRequest& request,
                                        CacheMap<Key, IccProfileColorSpace> ColorSpaceCaches::*cache,
                                        const Key& key, Make&& make) {
  CacheMap<Key, IccProfileColorSpace>& map = ColorSpaceCachesOf(request.ctx, request.colors).*cache;
  IccProfileHandle space = map.FindOrLoad(key, [&] {
    CacheLoad<IccProfileColorSpace> load;
    load.value = make();
    load.byte_cost = load.value->MemorySize();
    return load;
  });
  // The space keeps its entry, so that the transforms its converters build later are charged
  // to it. Only the space the entry holds: a build can find the key cached meanwhile.
  if (space && space->cache_entry == nullptr) {
    CacheEntry* entry = map.FindEntry(key);
    if (entry != nullptr && entry->value == space.Get()) space->AttachCacheEntry(entry);
  }
  return space;
}

}  // namespace

IccProfileHandle ReadCieColorSpace(EngineContext& ctx, const PdfObject& dictionary, int32_t kind,
                                   bool sixteen_bit) {
  Fixed white[3];
  if (!ReadNumbers(dictionary, "WhitePoint", white, 3)) ThrowRuntimeError(ctx, kMalformed);
  Fixed black[3];
  const bool has_black = ReadNumbers(dictionary, "BlackPoint", black, 3);
  const Fixed* black_point = has_black ? black : nullptr;
  if (kind == kCieCalGray) {
    const Fixed gamma = dictionary.GetFixedOr("Gamma", kFixedOne);
    return MakeCalGrayProfile(ctx, white, black_point, gamma);
  }
  if (kind == kCieCalRgb) {
    Fixed gammas[3] = {kFixedOne, kFixedOne, kFixedOne};
    ReadNumbers(dictionary, "Gamma", gammas, 3);
    Fixed matrix[9] = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne};
    ReadNumbers(dictionary, "Matrix", matrix, 9);
    const Fixed rows[3][3] = {{matrix[0], matrix[1], matrix[2]},
                              {matrix[3], matrix[4], matrix[5]},
                              {matrix[6], matrix[7], matrix[8]}};
    return MakeCalRgbProfile(ctx, white, black_point, rows, gammas, /*adapt=*/true);
  }
  Fixed ab[4] = {-128 * kFixedOne, 127 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne};
  ReadNumbers(dictionary, "Range", ab, 4);
  if (sixteen_bit) {
    for (Fixed& v : ab) v /= 2;  // toward zero
  }
  const Fixed range[6] = {0, 100 * kFixedOne, ab[0], ab[1], ab[2], ab[3]};
  return MakeLabProfile(ctx, white, black_point, range);
}

IccProfileHandle MakeIccBasedProfile(EngineContext& ctx, const PdfObject& stream) {
  const int32_t n = stream.GetInt("N");
  DataSourceHandle source = MakeCounted<StreamBytesSource>(ctx, ctx, stream);
  IccProfileHandle profile = ParseIccProfile(ctx, source);
  if (profile->ComponentCount() != n) ThrowRuntimeError(ctx, kMalformed);
  Fixed range[2 * 32];
  if (n <= 32 && ReadNumbers(stream, "Range", range, 2 * n)) {
    profile->SetRange({range, static_cast<size_t>(2 * n)});
  }
  return profile;
}

ColorSpaceResolution BuildDeviceSpace(const ColorSpaceRequest& request, int32_t device_kind) {
  ColorSpaceResolution result =
      ResolutionOf(GetDeviceColorSpace(request.ctx, request.colors, device_kind));
  if (device_kind == kDeviceCmyk) result.initial_color = CmykInitialColor().data();
  return result;
}
ColorSpaceResolution BuildDeviceGraySpace(const ColorSpaceRequest& request) {
  return BuildDeviceSpace(request, kDeviceGray);
}
ColorSpaceResolution BuildDeviceRgbSpace(const ColorSpaceRequest& request) {
  return BuildDeviceSpace(request, kDeviceRgb);
}
ColorSpaceResolution BuildDeviceCmykSpace(const ColorSpaceRequest& request) {
  return BuildDeviceSpace(request, kDeviceCmyk);
}

ColorSpaceResolution BuildCieSpace(const ColorSpaceRequest& request,
                                   const std::optional<ColorSpaceArrayView>& view, int32_t kind,
                                   int32_t flags) {
  if (!view || view->Count() < 2) ThrowRuntimeError(request.ctx, kMalformed);
  const bool sixteen_bit = kind == kCieLab && (flags & kResolveSixteenBit) != 0;
  const PdfObject dictionary = view->DictAt(1);
  const auto make = [&] { return ReadCieColorSpace(request.ctx, dictionary, kind, sixteen_bit); };
  if (request.from_content_stream) return ResolutionOf(make());
  return ResolutionOf(LookupCachedColorSpace(request, &ColorSpaceCaches::cie,
                                  CieCacheKey(dictionary, kind, sixteen_bit), make));
}

ColorSpaceResolution BuildCalGraySpace(const ColorSpaceRequest& request,
                                       const std::optional<ColorSpaceArrayView>& view,
                                       int32_t flags) {
  return BuildCieSpace(request, view, kCieCalGray, flags);
}
ColorSpaceResolution BuildCalRgbSpace(const ColorSpaceRequest& request,
                                      const std::optional<ColorSpaceArrayView>& view,
                                      int32_t flags) {
  return BuildCieSpace(request, view, kCieCalRgb, flags);
}
ColorSpaceResolution BuildLabSpace(const ColorSpaceRequest& request,
                                   const std::optional<ColorSpaceArrayView>& view, int32_t flags) {
  return BuildCieSpace(request, view, kCieLab, flags);
}

ColorSpaceResolution BuildIccBasedSpace(const ColorSpaceRequest& request,
                                        const std::optional<ColorSpaceArrayView>& view,
                                        int32_t flags) {
  EngineContext& ctx = request.ctx;
  if (!view || view->Count() < 2) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject stream = view->DictAt(1);
  ColorSpaceResolution result;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    const auto make = [&] { return MakeIccBasedProfile(ctx, stream); };
    result = ResolutionOf(request.from_content_stream
                              ? make()
                              : LookupCachedColorSpace(request, &ColorSpaceCaches::icc,
                                            ColorObjectIdentity(stream), make));
  });
  if (!error) return result;
  if ((flags & kResolveAsDefault) != 0 || !SelectsFallback(*error)) ThrowError(ctx, *error);

  const int32_t n = stream.GetInt("N");
  const PdfObject value = stream.Get("Alternate");
  if (value.IsNull()) {
    switch (n) {
      case 1: return BuildDeviceGraySpace(request);
      case 3: return BuildDeviceRgbSpace(request);
      case 4: return BuildDeviceCmykSpace(request);
      default: ThrowRuntimeError(ctx, kMalformed);
    }
  }
  // An Alternate may itself be ICCBased, even this very stream: each level counts.
  if (request.depth >= kMaxColorSpaceNesting) ThrowRuntimeError(ctx, kMalformed);
  ColorSpaceRequest inner = request;
  inner.depth = request.depth + 1;
  const int32_t inner_flags = flags & kResolveSixteenBit;
  if (value.Type() == kValueName) {
    result = ResolveColorSpace(inner, value.NameText(), view, inner_flags);
  } else if (value.Type() == kValueArray) {
    const ColorSpaceArrayView alternate_view(value);
    result = ResolveColorSpace(inner, alternate_view.NameAt(0).NameText(), alternate_view,
                               inner_flags);
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (result.component_count != n) ThrowRuntimeError(ctx, kMalformed);
  return result;
}

}  // namespace scryva
