#include "platform/fonts/device_context.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/fonts/utf16_code_points.h"

namespace scryva::platform {
namespace {

// Face names of the handheld's CJK fonts: the generic family and the language each stands for.
struct FaceMeaning {
  std::string_view name;
  const char* family;
  const char* language;
};
constexpr FaceMeaning kFaceMeanings[] = {
    {"ms gothic", "sans-serif", "ja"}, {"ms mincho", "serif", "ja"},
    {"simhei", "sans-serif", "zh-cn"}, {"simsun", "serif", "zh-cn"},
    {"mingliu", "serif", "zh-tw"},     {"batang", "serif", "ko"},
    {"arial", "sans-serif", "en"},
};

// The language of a character set, for names the table does not know.
const char* LanguageOfCharset(uint8_t char_set) {
  switch (char_set) {
    case kShiftJisCharset: return "ja";
    case kHangulCharset: return "ko";
    case kGb2312Charset: return "zh-cn";
    case kChineseBig5Charset: return "zh-tw";
    case kGreekCharset: return "el";
    case kHebrewCharset: return "he";
    case kArabicCharset: return "ar";
    case kRussianCharset: return "ru";
    case kThaiCharset: return "th";
    default: return "en";
  }
}

std::string LowerAsciiName(const char16_t (&name)[32]) {
  std::string out;
  for (const char16_t c : name) {
    if (c == 0) break;
    if (c == u'@' && out.empty()) continue;
    const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    out.push_back(lower < 0x80 ? static_cast<char>(lower) : '?');
  }
  return out;
}

struct MatchedFace {
  std::string file;
  int index = 0;
  bool covers_language = false;
};

struct FontObject {
  FT_Face face = nullptr;
  MatchedFace match;
  uint8_t requested_char_set = 0;
  double escapement_radians = 0;
  bool turned = false;
  int32_t em = 0;
};

struct BitmapObject {
  int32_t width = 0;
  int32_t height = 0;
  size_t row_bytes = 0;
  std::vector<uint8_t> bits;
};

// Weights from this one up ask for a bold face.
constexpr int32_t kBoldWeight = 600;

int32_t CeilPixels(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

struct DeviceState {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  uint32_t next_handle = 1;
  std::unordered_map<GraphicsObject, FontObject> fonts;
  std::unordered_map<GraphicsObject, BitmapObject> bitmaps;
  GraphicsObject selected_font = 0;
  GraphicsObject selected_bitmap = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  std::map<std::tuple<std::string, std::string, bool>, MatchedFace> matches;

  ~DeviceState() {
    for (auto& [handle, font] : fonts) FT_Done_Face(font.face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // The face fontconfig picks for a generic family in a language (its bold weight when asked),
  // remembered per request.
  MatchedFace Match(const std::string& family, const std::string& language, bool bold) {
    const auto key = std::make_tuple(family, language, bold);
    const auto found = matches.find(key);
    if (found != matches.end()) return found->second;
    MatchedFace out;
    FcPattern* pattern = FcPatternCreate();
    if (config && pattern) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
      FcConfigSubstitute(config, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(config, pattern, &result);
      FcChar8* file = nullptr;
      if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcLangSet* languages = nullptr;
        out.covers_language =
            FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch && languages &&
            FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language.c_str())) ==
                FcLangEqual;
      }
      if (match) FcPatternDestroy(match);
    }
    if (pattern) FcPatternDestroy(pattern);
    matches.emplace(key, out);
    return out;
  }

  FontObject* SelectedFont() {
    const auto found = fonts.find(selected_font);
    return found == fonts.end() ? nullptr : &found->second;
  }
  BitmapObject* SelectedBitmap() {
    const auto found = bitmaps.find(selected_bitmap);
    return found == bitmaps.end() ? nullptr : &found->second;
  }
};

// Loads a character's glyph of `font` into its face's slot as a grey bitmap: upright exactly
// as FreeType renders it, turned about the centre of the character cell otherwise. False for
// a character the face lacks (code 0 included) or a failed render.
bool RenderCharacter(FontObject& font, uint32_t character) {
  if (character == 0 || (character >= 0xD800 && character <= 0xDFFF)) return false;
  const FT_UInt glyph = FT_Get_Char_Index(font.face, character);
  if (glyph == 0) return false;
  if (FT_Load_Glyph(font.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = font.face->glyph;
  if (font.turned) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const FT_Size_Metrics& m = font.face->size->metrics;
    // Centre of the cell, 26.6, y up: half the advance, halfway between ascender and descender.
    const FT_Pos cx = slot->advance.x / 2;
    const FT_Pos cy = (m.ascender + m.descender) / 2;
    const double s = std::sin(font.escapement_radians);
    const double c = std::cos(font.escapement_radians);
    FT_Matrix turn;
    turn.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
    turn.xy = static_cast<FT_Fixed>(std::lround(-s * 65536));
    turn.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
    turn.yy = static_cast<FT_Fixed>(std::lround(c * 65536));
    FT_Outline_Translate(&slot->outline, -cx, -cy);
    FT_Outline_Transform(&slot->outline, &turn);
    FT_Outline_Translate(&slot->outline, cx, cy);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  return slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || slot->bitmap.rows == 0 ||
         slot->bitmap.width == 0;
}

class FontDeviceContext final : public DeviceContext {
 public:
  explicit FontDeviceContext(const std::string& config_file);
  GraphicsObject CreateFontIndirect(const LogicalFontRecord& description) override;
  GraphicsObject CreateDibSection(const BitmapDescription& description, uint8_t** bits) override;
  GraphicsObject SelectObject(GraphicsObject object) override;
  bool DeleteObject(GraphicsObject object) override;
  bool GetTextMetrics(TextMetrics& out) override;
  bool GetCharAbcWidths(uint32_t first, uint32_t last, AbcWidth* out) override;
  void SetViewportOrigin(int32_t x, int32_t y) override;
  bool ExtTextOut(int32_t x, int32_t y, const SurfaceRect* clip,
                  std::u16string_view text) override;
  std::string SelectedFaceFile() const override;
  int32_t SelectedFaceIndex() const override;
  size_t LiveObjectCount() const override;

 private:
  std::unique_ptr<DeviceState> state_ = std::make_unique<DeviceState>();
};

FontDeviceContext::FontDeviceContext(const std::string& config_file) {
  if (FT_Init_FreeType(&state_->library) != 0) state_->library = nullptr;
  if (config_file.empty()) {
    state_->config = FcInitLoadConfigAndFonts();
    return;
  }
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(config_file.c_str()),
                            FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return;
  }
  state_->config = config;
}

GraphicsObject FontDeviceContext::CreateFontIndirect(const LogicalFontRecord& description) {
  if (!state_->library) return 0;
  const std::string name = LowerAsciiName(description.face_name);
  std::string family = name;
  std::string language = LanguageOfCharset(description.char_set);
  for (const FaceMeaning& meaning : kFaceMeanings) {
    if (meaning.name == name) {
      family = meaning.family;
      language = meaning.language;
    }
  }
  FontObject font;
  font.match = state_->Match(family, language, description.weight >= kBoldWeight);
  if (font.match.file.empty()) return 0;
  // A negative height is the em; a positive one the whole cell, taken as the em here; 0 is
  // the default size.
  const int64_t height = description.height;
  const int64_t em = height < 0 ? -height : height > 0 ? height : 12;
  if (em > 0xFFFF) return 0;
  if (FT_New_Face(state_->library, font.match.file.c_str(), font.match.index, &font.face) != 0) {
    return 0;
  }
  if (FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(em)) != 0) {
    FT_Done_Face(font.face);
    return 0;
  }
  font.em = static_cast<int32_t>(em);
  font.requested_char_set = description.char_set;
  const int32_t tenths = description.escapement % 3600;
  font.turned = tenths != 0;
  font.escapement_radians = tenths * (3.14159265358979323846 / 1800.0);
  const GraphicsObject handle = state_->next_handle++;
  state_->fonts.emplace(handle, std::move(font));
  return handle;
}

GraphicsObject FontDeviceContext::CreateDibSection(const BitmapDescription& d, uint8_t** bits) {
  if (bits) *bits = nullptr;
  if (d.width <= 0 || d.height == 0 || d.planes != 1 || d.bits_per_pixel != 24 ||
      d.compression != 0) {
    return 0;
  }
  const uint64_t rows = d.height < 0 ? uint64_t(-int64_t{d.height}) : uint64_t(d.height);
  const uint64_t row_bytes = (uint64_t{3} * uint64_t(d.width) + 3) / 4 * 4;
  if (row_bytes * rows > kMaxSurfaceBytes || row_bytes * rows > d.image_bytes) return 0;
  BitmapObject bitmap;
  bitmap.width = d.width;
  bitmap.height = static_cast<int32_t>(rows);
  bitmap.row_bytes = static_cast<size_t>(row_bytes);
  bitmap.bits.assign(static_cast<size_t>(row_bytes * rows), 0);
  const GraphicsObject handle = state_->next_handle++;
  auto& stored = state_->bitmaps.emplace(handle, std::move(bitmap)).first->second;
  if (bits) *bits = stored.bits.data();
  return handle;
}

GraphicsObject FontDeviceContext::SelectObject(GraphicsObject object) {
  GraphicsObject* slot = nullptr;
  if (state_->fonts.count(object) != 0) slot = &state_->selected_font;
  if (state_->bitmaps.count(object) != 0) slot = &state_->selected_bitmap;
  if (!slot) return 0;
  const GraphicsObject previous = *slot;
  *slot = object;
  return previous;
}

bool FontDeviceContext::DeleteObject(GraphicsObject object) {
  if (object == 0) return false;
  // A deleted object is no longer selected (the context starts with nothing selected, so
  // the first selection has nothing to go back to).
  if (object == state_->selected_font) state_->selected_font = 0;
  if (object == state_->selected_bitmap) state_->selected_bitmap = 0;
  const auto font = state_->fonts.find(object);
  if (font != state_->fonts.end()) {
    FT_Done_Face(font->second.face);
    state_->fonts.erase(font);
    return true;
  }
  return state_->bitmaps.erase(object) != 0;
}

bool FontDeviceContext::GetTextMetrics(TextMetrics& out) {
  FontObject* font = state_->SelectedFont();
  if (!font) return false;
  const FT_Face face = font->face;
  const FT_Size_Metrics& m = face->size->metrics;
  // The cell holds the face's whole box, so that no glyph reaches past ascent or descent.
  const int32_t units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  const int64_t box_top = (int64_t{face->bbox.yMax} * font->em + units - 1) / units;
  const int64_t box_bottom = (int64_t{-face->bbox.yMin} * font->em + units - 1) / units;
  out.ascent = std::max<int32_t>(CeilPixels(m.ascender), static_cast<int32_t>(box_top));
  out.descent = std::max<int32_t>(CeilPixels(-m.descender), static_cast<int32_t>(box_bottom));
  out.height = out.ascent + out.descent;
  out.internal_leading = std::max(0, out.height - font->em);
  out.max_width = CeilPixels(m.max_advance);
  out.average_width = font->em / 2;
  out.char_set = font->match.covers_language ? font->requested_char_set : kAnsiCharset;
  return true;
}

bool FontDeviceContext::GetCharAbcWidths(uint32_t first, uint32_t last, AbcWidth* out) {
  FontObject* font = state_->SelectedFont();
  if (!font || !out || last < first) return false;
  for (uint32_t c = first;; ++c) {
    AbcWidth& abc = out[c - first];
    abc = {};
    if (RenderCharacter(*font, c)) {
      const FT_GlyphSlot slot = font->face->glyph;
      const int32_t advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
      abc.a = slot->bitmap_left;
      abc.b = slot->bitmap.width;
      abc.c = advance - abc.a - static_cast<int32_t>(abc.b);
    }
    if (c == last) break;
  }
  return true;
}

void FontDeviceContext::SetViewportOrigin(int32_t x, int32_t y) {
  state_->origin_x = x;
  state_->origin_y = y;
}

bool FontDeviceContext::ExtTextOut(int32_t x, int32_t y, const SurfaceRect* clip,
                               std::u16string_view text) {
  FontObject* font = state_->SelectedFont();
  BitmapObject* bitmap = state_->SelectedBitmap();
  if (!font || !bitmap) return false;
  int64_t x0 = 0, y0 = 0, x1 = bitmap->width, y1 = bitmap->height;
  if (clip) {
    x0 = std::max<int64_t>(x0, clip->x0);
    y0 = std::max<int64_t>(y0, clip->y0);
    x1 = std::min<int64_t>(x1, clip->x1);
    y1 = std::min<int64_t>(y1, clip->y1);
  }
  int64_t pen = int64_t{x} + state_->origin_x;
  const int64_t baseline = int64_t{y} + state_->origin_y;
  for (const uint32_t c : Utf16CodePoints(text, 0)) {
    if (!RenderCharacter(*font, c)) continue;
    const FT_GlyphSlot slot = font->face->glyph;
    const FT_Bitmap& glyph = slot->bitmap;
    const int64_t left = pen + slot->bitmap_left;
    const int64_t top = baseline - slot->bitmap_top;
    for (int64_t row = 0; row < glyph.rows; ++row) {
      const int64_t sy = top + row;
      if (sy < y0 || sy >= y1) continue;
      const unsigned char* src = glyph.buffer + row * glyph.pitch;
      uint8_t* dst = bitmap->bits.data() + static_cast<size_t>(sy) * bitmap->row_bytes;
      for (int64_t col = 0; col < glyph.width; ++col) {
        const int64_t sx = left + col;
        if (sx < x0 || sx >= x1) continue;
        uint8_t* pixel = dst + sx * 3;
        const uint8_t v = std::max(pixel[0], src[col]);
        pixel[0] = pixel[1] = pixel[2] = v;
      }
    }
    pen += (slot->advance.x + 32) >> 6;
  }
  return true;
}

std::string FontDeviceContext::SelectedFaceFile() const {
  FontObject* font = state_->SelectedFont();
  return font ? font->match.file : std::string();
}

int32_t FontDeviceContext::SelectedFaceIndex() const {
  FontObject* font = state_->SelectedFont();
  return font ? font->match.index : 0;
}

size_t FontDeviceContext::LiveObjectCount() const {
  return state_->fonts.size() + state_->bitmaps.size();
}

}  // namespace

std::unique_ptr<DeviceContext> CreateFontDeviceContext(const std::string& config_file) {
  return std::make_unique<FontDeviceContext>(config_file);
}

}  // namespace scryva::platform
