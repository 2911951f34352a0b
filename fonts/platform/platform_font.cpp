#include "fonts/platform/platform_font.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "fonts/font_resources.h"
#include "fonts/platform/device_selection.h"
#include "fonts/platform/system_scaled_font.h"
#include "runtime/engine_context.h"
#include "runtime/main_task_call.h"

namespace scryva {
namespace {

// The weight of a logical font's bold face (the device takes 600 and above as bold).
constexpr int32_t kBoldWeight = 700;

constexpr uint16_t kJapan1FullWidth[] = {
#include "fonts/data/full_width_japan1.inc"
};

constexpr uint16_t kGb1FullWidth[] = {0x3013, 0x3016, 0x3017, 0xFF0E, 0xFF1D,
                                      0xFF3B, 0xFF3D, 0xFF5E, 0xFFE3};

struct OrderingFaces {
  uint8_t char_set;
  std::u16string_view sans;
  std::u16string_view serif;
};

OrderingFaces FacesOf(int32_t ordering) {
  switch (ordering) {
    case 1: return {platform::kShiftJisCharset, u"MS Gothic", u"MS Mincho"};
    case 2: return {platform::kGb2312Charset, u"SimHei", u"SimSun"};
    case 3: return {platform::kChineseBig5Charset, u"MingLiU", u"MingLiU"};
    case 4: return {platform::kHangulCharset, u"Batang", u"Batang"};
    default: return {platform::kDefaultCharset, u"Arial", u"Arial"};
  }
}

}  // namespace

uint8_t CharsetForOrdering(int32_t ordering) { return FacesOf(ordering).char_set; }

std::u16string_view FaceNameForOrdering(int32_t ordering, bool sans) {
  const OrderingFaces faces = FacesOf(ordering);
  return sans ? faces.sans : faces.serif;
}

platform::LogicalFontRecord FillPlatformFontDescription(int32_t ordering, bool sans,
                                                        bool vertical) {
  platform::LogicalFontRecord description;
  description.height = -1;
  description.char_set = CharsetForOrdering(ordering);
  std::u16string_view name = FaceNameForOrdering(ordering, sans);
  size_t at = 0;
  if (vertical) {
    description.escapement = 2700;
    description.face_name[at++] = u'@';
  }
  for (const char16_t c : name) {
    if (at + 1 >= std::size(description.face_name)) break;
    description.face_name[at++] = c;
  }
  return description;
}

std::span<const uint16_t> FullWidthTable(int32_t ordering) {
  if (ordering == 1) return kJapan1FullWidth;
  if (ordering == 2) return kGb1FullWidth;
  return {};
}

bool IsFullWidthCharacter(int32_t ordering, uint32_t value) {
  const std::span<const uint16_t> table = FullWidthTable(ordering);
  return value <= 0xFFFF &&
         std::binary_search(table.begin(), table.end(), static_cast<uint16_t>(value));
}

platform::LogicalFontRecord FillScriptFontDescription(uint8_t char_set, std::u16string_view face,
                                                      bool bold) {
  platform::LogicalFontRecord description;
  description.height = -1;
  description.char_set = char_set;
  if (bold) description.weight = kBoldWeight;
  const size_t length = std::min(face.size(), std::size(description.face_name) - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(length), description.face_name);
  return description;
}

bool DeviceHasFont(platform::DeviceContext& device,
                   const platform::LogicalFontRecord& description) {
  const platform::GraphicsObject font = device.CreateFontIndirect(description);
  if (font == 0) return false;
  bool usable = false;
  {
    DeviceSelection selection(device, font);
    platform::TextMetrics metrics;
    usable = device.GetTextMetrics(metrics) && metrics.char_set == description.char_set;
  }
  device.DeleteObject(font);
  return usable;
}

bool CreatePlatformFont(platform::DeviceContext& device, EngineContext& /*ctx*/,
                        int32_t ordering, int32_t /*supplement*/, bool sans) {
  if (ordering == 0) return false;
  return DeviceHasFont(device, FillPlatformFontDescription(ordering, sans, false));
}

FontProgramHandle CreateSystemFontProgram(EngineContext& ctx, int32_t ordering,
                                          int32_t /*supplement*/, bool sans, bool vertical) {
  return MakeCounted<SystemFontProgram>(ctx, ctx, ordering, sans, vertical);
}

// The font objects' factory: a system font program when the device has a font for the
// collection.
FontProgramHandle CreatePlatformFont(EngineContext& ctx, int32_t ordering, int32_t supplement,
                                     bool sans, bool vertical) {
  if (ordering == 0) return FontProgramHandle();
  const bool present = CallOnMainTask(
      ctx, [&] { return CreatePlatformFont(ctx.Device(), ctx, ordering, supplement, sans); });
  if (!present) return FontProgramHandle();
  return CreateSystemFontProgram(ctx, ordering, supplement, sans, vertical);
}

FontProgramHandle CreateScriptPlatformFont(EngineContext& ctx, uint8_t char_set, bool sans,
                                           bool bold) {
  if (char_set == platform::kAnsiCharset || char_set == platform::kDefaultCharset) {
    return FontProgramHandle();
  }
  // The faces made to the widths of Arial and Times New Roman first, where they cover the
  // script: the text's widths were measured for faces like them, and a wider face's glyphs
  // run into each other. Then the generic family.
  const std::u16string_view metric_face = sans ? u"Liberation Sans" : u"Liberation Serif";
  const std::u16string_view generic_face = sans ? u"sans-serif" : u"serif";
  for (const std::u16string_view face : {metric_face, generic_face}) {
    const platform::LogicalFontRecord description = FillScriptFontDescription(char_set, face, bold);
    const bool present =
        CallOnMainTask(ctx, [&] { return DeviceHasFont(ctx.Device(), description); });
    if (present) return MakeCounted<SystemFontProgram>(ctx, ctx, description);
  }
  return FontProgramHandle();
}

SystemFontProgram::SystemFontProgram(EngineContext& ctx,
                                     const platform::LogicalFontRecord& description)
    : FontProgram(ctx, DataSourceHandle()),
      ordering_(0),
      vertical_(false),
      horizontal_(description) {}

SystemFontProgram::SystemFontProgram(EngineContext& ctx, int32_t ordering, bool sans,
                                     bool vertical)
    : FontProgram(ctx, DataSourceHandle()),
      ordering_(ordering),
      vertical_(vertical),
      horizontal_(FillPlatformFontDescription(ordering, sans, false)),
      vertical_font_(vertical ? FillPlatformFontDescription(ordering, sans, true)
                              : platform::LogicalFontRecord{}) {}

FixedRect SystemFontProgram::BoundingBox() const {
  return FixedRect{-kFixedOne, -kFixedOne, kFixedOne, kFixedOne};
}

size_t SystemFontProgram::MemorySize() const {
  return sizeof(*this) + (FontData() ? FontData()->MemorySize() : 0);
}

CountedHandle<ScaledFont> SystemFontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<SystemScaledFont>(Context(), Context(), m, *this);
}

}  // namespace scryva
