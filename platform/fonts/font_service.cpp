#include "platform/fonts/font_service.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/fonts/utf16_code_points.h"

namespace scryva::platform {
// The types that FontService::State holds: a class with linkage may not hold members of
// unnamed-namespace types, and this namespace's name keeps them this file's own.
namespace font_service_state {

// The FreeType library, shared by the service and every font made from it, so that a font
// kept past the service stays usable.
struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

struct FaceFile {
  std::vector<std::string> families;  // lower case
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int width = FC_WIDTH_NORMAL;
};

}  // namespace font_service_state

namespace {

using font_service_state::FaceFile;
using font_service_state::Library;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Face names of the handheld's fonts and where they are found among the packaged faces.
std::string FamilyForName(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    std::string_view family;
  } kAliases[] = {{"arial", "liberation sans"},
                  {"helvetica", "liberation sans"},
                  {"times new roman", "liberation serif"},
                  {"times", "liberation serif"},
                  {"courier new", "liberation mono"},
                  {"courier", "liberation mono"},
                  {"tahoma", "dejavu sans"},
                  {"segoe ui", "dejavu sans"},
                  {"simsun", "wenquanyi micro hei"},
                  {"ms gothic", "wenquanyi micro hei"},
                  {"gulim", "wenquanyi micro hei"},
                  {"mingliu", "wenquanyi micro hei"}};
  const std::string lower = Lower(name);
  for (const auto& a : kAliases) {
    if (a.name == lower) return std::string(a.family);
  }
  return lower;
}

std::string Utf16ToAsciiName(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) {
    if (c == 0) break;
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

bool IsRightToLeft(uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

int32_t Round26Dot6(FT_Pos v) {
  return static_cast<int32_t>((v + 32) >> 6);
}

class FreeTypeFont final : public Font {
 public:
  FreeTypeFont(std::shared_ptr<Library> library, const std::vector<const FaceFile*>& files,
               const LogFont& logical)
      : library_(std::move(library)) {
    for (const FaceFile* f : files) {
      FT_Face face = nullptr;
      if (FT_New_Face(library_->handle, f->file.c_str(), f->index, &face) != 0) continue;
      faces_.push_back({face, nullptr});
      if (faces_.size() == 1) family_ = face->family_name ? face->family_name : "";
    }
    if (faces_.empty()) return;
    FT_Face primary = faces_[0].face;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
    const int32_t units = primary->units_per_EM > 0 ? primary->units_per_EM : 1000;
    const int32_t ascender = os2 ? os2->usWinAscent : primary->ascender;
    const int32_t descender = os2 ? os2->usWinDescent : -primary->descender;
    const int32_t cell = std::max(1, ascender + descender);
    // A negative height asks for the em, a positive one for the whole cell.
    int64_t em = 12;
    if (logical.height < 0) em = -int64_t{logical.height};
    if (logical.height > 0) em = (int64_t{logical.height} * units + cell / 2) / cell;
    em = std::clamp<int64_t>(em, 1, 2048);
    for (Face& f : faces_) FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(em));
    metrics_.ascent = static_cast<int32_t>((int64_t{ascender} * em + units - 1) / units);
    metrics_.descent = static_cast<int32_t>((int64_t{descender} * em + units - 1) / units);
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internal_leading = std::max<int32_t>(0, metrics_.height - static_cast<int32_t>(em));
    metrics_.average_width =
        os2 ? static_cast<int32_t>((int64_t{os2->xAvgCharWidth} * em + units / 2) / units)
            : static_cast<int32_t>(em / 2);
    metrics_.max_width =
        static_cast<int32_t>((int64_t{primary->max_advance_width} * em + units - 1) / units);
  }

  ~FreeTypeFont() override {
    for (Face& f : faces_) {
      if (f.shaper) hb_font_destroy(f.shaper);
      FT_Done_Face(f.face);
    }
  }

  const FontMetrics& Metrics() const override { return metrics_; }
  std::string FamilyName() const override { return family_; }

  int32_t Advance(char32_t c) override {
    const auto [face, glyph] = Pick(c);
    return GlyphAdvance(face, glyph);
  }

  std::vector<PlacedGlyph> Layout(std::u16string_view text, int32_t& width) override {
    width = 0;
    std::vector<PlacedGlyph> out;
    if (faces_.empty()) return out;
    const std::vector<uint32_t> points = Utf16CodePoints(text, 0xFFFD);
    if (std::any_of(points.begin(), points.end(), IsRightToLeft)) return LayoutBidi(points, width);
    for (const uint32_t c : points) {
      const auto [face, glyph] = Pick(c);
      out.push_back({face, glyph, width, 0});
      width += GlyphAdvance(face, glyph);
    }
    return out;
  }

  const GlyphCoverage& Coverage(const PlacedGlyph& g) override {
    const uint64_t key = uint64_t{g.face} << 32 | g.glyph;
    const auto found = coverage_.find(key);
    if (found != coverage_.end()) return found->second;
    GlyphCoverage& c = coverage_[key];
    if (g.face >= faces_.size()) return c;
    FT_Face face = faces_[g.face].face;
    if (FT_Load_Glyph(face, g.glyph, FT_LOAD_DEFAULT) != 0) return c;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return c;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return c;
    c.left = face->glyph->bitmap_left;
    c.top = face->glyph->bitmap_top;
    c.width = static_cast<int32_t>(bitmap.width);
    c.height = static_cast<int32_t>(bitmap.rows);
    c.alpha.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (int32_t y = 0; y < c.height; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      std::copy_n(row, c.width, c.alpha.begin() + static_cast<ptrdiff_t>(y) * c.width);
    }
    return c;
  }

 private:
  struct Face {
    FT_Face face;
    hb_font_t* shaper;
  };

  // The first face, in fallback order, that has the character; the first face's missing glyph
  // when none has it.
  std::pair<uint32_t, uint32_t> Pick(uint32_t c) {
    const auto found = picks_.find(c);
    if (found != picks_.end()) return found->second;
    std::pair<uint32_t, uint32_t> pick{0, 0};
    for (uint32_t i = 0; i < faces_.size(); ++i) {
      const FT_UInt glyph = FT_Get_Char_Index(faces_[i].face, c);
      if (glyph != 0) {
        pick = {i, glyph};
        break;
      }
    }
    picks_[c] = pick;
    return pick;
  }

  int32_t GlyphAdvance(uint32_t face, uint32_t glyph) {
    if (face >= faces_.size()) return 0;
    const uint64_t key = uint64_t{face} << 32 | glyph;
    const auto found = advances_.find(key);
    if (found != advances_.end()) return found->second;
    int32_t advance = 0;
    if (FT_Load_Glyph(faces_[face].face, glyph, FT_LOAD_DEFAULT) == 0) {
      advance = Round26Dot6(faces_[face].face->glyph->advance.x);
    }
    advances_[key] = advance;
    return advance;
  }

  hb_font_t* Shaper(uint32_t face) {
    Face& f = faces_[face];
    if (!f.shaper) f.shaper = hb_ft_font_create_referenced(f.face);
    return f.shaper;
  }

  // Right-to-left text: embedding levels by the bidirectional algorithm, runs of one level
  // and one face shaped (Arabic letters join), and the runs put in visual order.
  std::vector<PlacedGlyph> LayoutBidi(const std::vector<uint32_t>& points, int32_t& width) {
    const FriBidiStrIndex length =
        static_cast<FriBidiStrIndex>(std::min<size_t>(points.size(), 1 << 20));
    std::vector<FriBidiChar> chars(points.begin(), points.begin() + length);
    std::vector<FriBidiCharType> types(static_cast<size_t>(length));
    std::vector<FriBidiLevel> levels(static_cast<size_t>(length));
    fribidi_get_bidi_types(chars.data(), length, types.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), nullptr, length, &direction,
                                            levels.data()) == 0) {
      std::fill(levels.begin(), levels.end(), 0);
    }
    struct Run {
      size_t start, end;
      FriBidiLevel level;
      uint32_t face;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < chars.size(); ++i) {
      const uint32_t face = Pick(chars[i]).first;
      if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == face) {
        runs.back().end = i + 1;
      } else {
        runs.push_back({i, i + 1, levels[i], face});
      }
    }
    // Reverse every sequence of runs at each level from the highest down to the lowest odd one.
    int highest = 0, lowest_odd = 1000;
    for (const Run& r : runs) {
      highest = std::max<int>(highest, r.level);
      if ((r.level & 1) != 0) lowest_odd = std::min<int>(lowest_odd, r.level);
    }
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
      for (size_t i = 0; i < runs.size();) {
        if (runs[i].level < level) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < runs.size() && runs[j].level >= level) ++j;
        std::reverse(runs.begin() + static_cast<ptrdiff_t>(i),
                     runs.begin() + static_cast<ptrdiff_t>(j));
        i = j;
      }
    }
    std::vector<PlacedGlyph> out;
    for (const Run& r : runs) {
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf32(buffer, chars.data(), static_cast<int>(chars.size()),
                          static_cast<unsigned>(r.start), static_cast<int>(r.end - r.start));
      hb_buffer_set_direction(buffer, (r.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(Shaper(r.face), buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned k = 0; k < count; ++k) {
        out.push_back({r.face, info[k].codepoint, width + Round26Dot6(pos[k].x_offset),
                       -Round26Dot6(pos[k].y_offset)});
        width += Round26Dot6(pos[k].x_advance);
      }
      hb_buffer_destroy(buffer);
    }
    return out;
  }

  std::shared_ptr<Library> library_;
  std::vector<Face> faces_;
  std::string family_;
  FontMetrics metrics_;
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> picks_;
  std::unordered_map<uint64_t, int32_t> advances_;
  std::unordered_map<uint64_t, GlyphCoverage> coverage_;
};

}  // namespace

struct FontService::State {
  std::shared_ptr<Library> library = std::make_shared<Library>();
  std::vector<FaceFile> faces;

  const FaceFile* Resolve(std::string_view family, bool bold, bool italic) const {
    const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const FaceFile* best = nullptr;
    int64_t best_score = 0;
    for (const FaceFile& f : faces) {
      if (std::find(f.families.begin(), f.families.end(), family) == f.families.end()) continue;
      const bool slanted = f.slant != FC_SLANT_ROMAN;
      const int64_t score = int64_t{std::abs(f.weight - weight)} * 4 +
                            (slanted != italic ? 1000 : 0) +
                            int64_t{std::abs(f.width - FC_WIDTH_NORMAL)} * 10;
      if (!best || score < best_score) {
        best = &f;
        best_score = score;
      }
    }
    return best;
  }
};

std::vector<std::string> FontService::PackageFolders() {
  return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
          "/usr/share/fonts/truetype/wqy"};
}

FontService::FontService(std::vector<std::string> folders) : state_(std::make_unique<State>()) {
  if (folders.empty()) folders = PackageFolders();
  if (!state_->library->handle) return;
  // A configuration of our own: only the given folders, none of the machine's settings.
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  // Listing a folder reads, and where it can writes, fontconfig's cache of it; a configuration
  // without a cache folder makes fontconfig complain on standard error at every listing. The
  // user's cache folder is the one the machine's own configuration uses too.
  static constexpr char kCacheFolder[] =
      "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kCacheFolder), FcFalse);
  for (const std::string& folder : folders) {
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
  }
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* fields =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* set = (pattern && fields) ? FcFontList(config, pattern, fields) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FaceFile face;
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    face.file = reinterpret_cast<const char*>(file);
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
      face.families.push_back(Lower(reinterpret_cast<const char*>(family)));
    }
    FcPatternGetInteger(p, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &face.slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &face.width);
    state_->faces.push_back(std::move(face));
  }
  // Listing order follows the file system; keep resolution independent of it.
  std::sort(state_->faces.begin(), state_->faces.end(), [](const FaceFile& a, const FaceFile& b) {
    return std::tie(a.file, a.index) < std::tie(b.file, b.index);
  });
  if (set) FcFontSetDestroy(set);
  if (fields) FcObjectSetDestroy(fields);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
}

FontService::~FontService() = default;

bool FontService::HasFaces() const {
  return !state_->faces.empty();
}

std::string FontService::ResolveFile(std::u16string_view face, bool bold, bool italic) const {
  const FaceFile* f = state_->Resolve(FamilyForName(Utf16ToAsciiName(face)), bold, italic);
  if (!f) f = state_->Resolve("dejavu sans", bold, italic);
  return f ? f->file : std::string();
}

std::shared_ptr<Font> FontService::Open(const LogFont& logical) {
  if (state_->faces.empty()) return nullptr;
  const bool bold = logical.weight >= 600;
  std::vector<const FaceFile*> files;
  const FaceFile* primary =
      state_->Resolve(FamilyForName(Utf16ToAsciiName(logical.face)), bold, logical.italic);
  // Unknown names fall back to the sans face; characters missing from a face come from the
  // sans face and then from the CJK face.
  for (const FaceFile* f : {primary, state_->Resolve("dejavu sans", bold, logical.italic),
                            state_->Resolve("wenquanyi micro hei", false, false)}) {
    if (f && std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  }
  if (files.empty()) files.push_back(&state_->faces.front());
  return std::make_shared<FreeTypeFont>(state_->library, files, logical);
}

}  // namespace scryva::platform
