#include "colour/spaces/color_space_factory.h"

#include <array>

#include "colour/color_space_family.h"
#include "colour/spaces/cie_color_spaces.h"
#include "colour/spaces/indexed_color_space.h"
#include "colour/spaces/separation_color_space.h"
#include "pdf/objects/pdf_value.h"
#include "pdf/objects/resource_lookup.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

enum class Builder { kGray, kRgb, kCmyk, kCalGray, kCalRgb, kLab, kIccBased, kSeparation };

struct ResolutionRow {
  std::string_view name;
  Builder builder;
  bool abbreviation_only;
  bool needs_special;
  // Components a Default space must have to replace the row's own space (0: none applies).
  int32_t expected_count;
  std::string_view default_entry;
};

// Searched in order.
constexpr std::array<ResolutionRow, 13> kResolutionRows = {{
    {"DeviceGray", Builder::kGray, false, false, 1, "DefaultGray"},
    {"DeviceRGB", Builder::kRgb, false, false, 3, "DefaultRGB"},
    {"DeviceCMYK", Builder::kCmyk, false, false, 4, "DefaultCMYK"},
    {"CalGray", Builder::kCalGray, false, false, 0, ""},
    {"CalRGB", Builder::kCalRgb, false, false, 0, ""},
    {"CalCMYK", Builder::kCmyk, false, false, 0, "DefaultCMYK"},
    {"Lab", Builder::kLab, false, false, 0, ""},
    {"ICCBased", Builder::kIccBased, false, false, 0, ""},
    {"Separation", Builder::kSeparation, false, true, 1, ""},
    {"DeviceN", Builder::kSeparation, false, true, 0, ""},
    {"G", Builder::kGray, true, false, 1, "DefaultGray"},
    {"RGB", Builder::kRgb, true, false, 3, "DefaultRGB"},
    {"CMYK", Builder::kCmyk, true, false, 4, "DefaultCMYK"},
}};

ColorSpaceResolution RunBuilder(const ColorSpaceRequest& request, Builder builder,
                                const std::optional<ColorSpaceArrayView>& view, int32_t flags) {
  switch (builder) {
    case Builder::kGray: return BuildDeviceGraySpace(request);
    case Builder::kRgb: return BuildDeviceRgbSpace(request);
    case Builder::kCmyk: return BuildDeviceCmykSpace(request);
    case Builder::kCalGray: return BuildCalGraySpace(request, view, flags);
    case Builder::kCalRgb: return BuildCalRgbSpace(request, view, flags);
    case Builder::kLab: return BuildLabSpace(request, view, flags);
    case Builder::kIccBased: return BuildIccBasedSpace(request, view, flags);
    case Builder::kSeparation: return BuildSeparationSpace(request, view, flags);
  }
  ThrowRuntimeError(request.ctx, kMalformed);
}

// The Default space that replaces the row's own, or nothing.
std::optional<ColorSpaceResolution> DefaultSpace(const ColorSpaceRequest& request,
                                                 const ResolutionRow& row, std::string_view name,
                                                 int32_t flags) {
  if (row.default_entry.empty() || !request.resources) return std::nullopt;
  const OptionalObject entry =
      LookupOptionalEntryIn(request.resources, "ColorSpace", row.default_entry);
  if (!entry || entry.Get().Type() != kValueArray) return std::nullopt;
  const ColorSpaceArrayView view(entry.Get());
  const PdfObject family = view.NameAt(0);
  if (family.NameText() == name) return std::nullopt;
  if (request.depth >= kMaxColorSpaceNesting) return std::nullopt;
  ColorSpaceRequest inner = request;
  inner.depth = request.depth + 1;
  ColorSpaceResolution result;
  const std::optional<ErrorRecord> error = TryRun(request.ctx, [&] {
    result = ResolveColorSpace(inner, family.NameText(), view,
                               (flags & ~kResolveSpecialFamilies) | kResolveAsDefault);
  });
  if (error) {
    if (error->IsRuntime(kOutOfMemory) || error->IsRuntime(kMalformed) ||
        error->IsRuntime(kUnsupported)) {
      return std::nullopt;
    }
    ThrowError(request.ctx, *error);
  }
  if (result.component_count != row.expected_count) return std::nullopt;
  return result;
}

// The base of an Indexed space or the underlying space of a Pattern space: element 1 of the
// view, a name or an array.
ColorSpaceRef CreateElementSpace(const ColorSpaceRequest& request, const ColorSpaceArrayView& view,
                                 bool abbreviations, bool special_families,
                                 int32_t excluded_kinds, bool sixteen_bit) {
  return CreateColorSpaceFromObject(request, view.Array().At(1), abbreviations, special_families,
                                    excluded_kinds, sixteen_bit);
}

}  // namespace

ColorSpaceResolution ResolveColorSpace(const ColorSpaceRequest& request, std::string_view name,
                                       const std::optional<ColorSpaceArrayView>& view,
                                       int32_t flags) {
  for (const ResolutionRow& row : kResolutionRows) {
    if (row.name != name) continue;
    if (row.abbreviation_only && (flags & kResolveAbbreviations) == 0) continue;
    if (std::optional<ColorSpaceResolution> replaced = DefaultSpace(request, row, name, flags)) {
      return std::move(*replaced);
    }
    if ((flags & kResolveSpecialFamilies) != 0 || !row.needs_special) {
      return RunBuilder(request, row.builder, view, flags);
    }
  }
  ThrowRuntimeError(request.ctx, kMalformed);
}

ColorSpaceRef CreateColorSpaceFromObject(const ColorSpaceRequest& request, const PdfObject& object,
                                         bool abbreviations, bool special_families,
                                         int32_t excluded_kinds, bool sixteen_bit) {
  if (object.Type() == kValueName) {
    return CreateColorSpace(request, object.NameText(), std::nullopt, abbreviations,
                            special_families, excluded_kinds, sixteen_bit);
  }
  if (object.Type() == kValueArray) {
    const ColorSpaceArrayView view(object);
    const PdfObject family = view.NameAt(0);
    return CreateColorSpace(request, family.NameText(), view, abbreviations, special_families,
                            excluded_kinds, sixteen_bit);
  }
  ThrowRuntimeError(request.ctx, kMalformed);
}

ColorSpaceRef CreateColorSpace(const ColorSpaceRequest& request, std::string_view name,
                               const std::optional<ColorSpaceArrayView>& view,
                               bool abbreviations, bool special_families,
                               int32_t excluded_kinds, bool sixteen_bit) {
  EngineContext& ctx = request.ctx;
  if (request.depth > kMaxColorSpaceNesting) ThrowRuntimeError(ctx, kMalformed);
  const int32_t kind = LookupColorSpaceFamily(name, abbreviations);
  if ((kind & excluded_kinds) != 0) ThrowRuntimeError(ctx, kMalformed);
  ColorSpaceRequest inner = request;
  inner.depth = request.depth + 1;

  ColorSpaceRef ref;
  if (kind == kColorFamilyNamed) {
    // A resource naming a resource is refused by excluding the named kind below.
    const PdfObject value = LookupResource(ctx, request.resources, "ColorSpace", name);
    if (value.Type() != kValueName && value.Type() != kValueArray) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    return CreateColorSpaceFromObject(inner, value, abbreviations, special_families,
                                      excluded_kinds | kColorFamilyNamed, sixteen_bit);
  }
  if (kind == kColorFamilyIndexed) {
    if (!view || view->Count() < 4) ThrowRuntimeError(ctx, kMalformed);
    const ColorSpaceRef base =
        CreateElementSpace(inner, *view, abbreviations, special_families,
                           kColorFamilyPattern | kColorFamilyIndexed, sixteen_bit);
    if (base.family != kColorFamilyBasic) ThrowRuntimeError(ctx, kMalformed);
    ref.family = kColorFamilyIndexed;
    ref.component_count = 1;
    ref.initial_color = ZeroInitialColor().data();
    ref.paints_nothing = base.paints_nothing;
    if (!base.space) return ref;
    if (view->TypeAt(2) != kValueInteger) ThrowRuntimeError(ctx, kMalformed);
    const int32_t hival = view->Array().IntAt(2);
    if (view->TypeAt(3) == kValueString) {
      const PdfObject lookup = view->StringAt(3);
      const std::string_view bytes = lookup.StringBytes();
      ref.space = CountedHandle<ColorSpace>(MakeCounted<IndexedColorSpace>(
          ctx, ctx, base.space, hival,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
    } else {
      ref.space = CountedHandle<ColorSpace>(
          IndexedColorSpace::FromStream(ctx, base.space, hival, view->DictAt(3)));
    }
    return ref;
  }
  if (kind == kColorFamilyPattern) {
    ref.family = kColorFamilyPattern;
    if (!view || view->Count() == 1) return ref;
    const ColorSpaceRef under =
        CreateElementSpace(inner, *view, abbreviations, special_families,
                           kColorFamilyPattern, sixteen_bit);
    if ((under.family & (kColorFamilyBasic | kColorFamilyIndexed)) == 0) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    ref.space = under.space;
    ref.component_count = under.component_count;
    ref.initial_color = under.initial_color;
    ref.paints_nothing = under.paints_nothing;
    ref.has_underlying_space = true;
    return ref;
  }
  bool paints_nothing = false;
  if (kind == kColorFamilySpecial && view && view->Count() > 1) {
    if (name == "Separation") {
      paints_nothing = view->TypeAt(1) == kValueName && view->NameAt(1).NameText() == "None";
    } else {
      const ColorSpaceArrayView names = view->ArrayAt(1);
      paints_nothing = names.Count() > 0;
      for (size_t i = 0; i < names.Count() && paints_nothing; ++i) {
        paints_nothing = names.NameAt(static_cast<int64_t>(i)).NameText() == "None";
      }
    }
  }
  const int32_t flags = (abbreviations ? kResolveAbbreviations : 0) |
                        (special_families ? kResolveSpecialFamilies : 0) |
                        (sixteen_bit ? kResolveSixteenBit : 0);
  ColorSpaceResolution resolved = ResolveColorSpace(request, name, view, flags);
  ref.family = kColorFamilyBasic;
  ref.space = std::move(resolved.space);
  ref.component_count = resolved.component_count;
  ref.initial_color = resolved.initial_color;
  ref.paints_nothing = paints_nothing;
  return ref;
}

}  // namespace scryva
