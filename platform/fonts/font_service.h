#pragma once
// The system's font service: logical fonts by face name, height and weight over the faces of
// the installed font packages (FreeType renders, fontconfig finds the files). It serves the
// window system's text and the platform fonts that documents ask for by name. Characters that
// a face lacks come from the fallback faces, one character at a time. Arabic text is shaped
// and ordered right to left before it is measured or drawn.
//
// It runs only on the thread's own stack: never call it from an engine task.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scryva::platform {

// A logical font as the shell describes it. A negative height is the character height (the
// em) in pixels, a positive one the cell height (ascent + descent), 0 a default size.
struct LogFont {
  int32_t height = 0;
  int32_t weight = 400;  // 700 and more is bold
  bool italic = false;
  uint8_t pitch_and_family = 0;
  std::u16string face;
};

struct FontMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t height = 0;  // ascent + descent
  int32_t internal_leading = 0;
  int32_t average_width = 0;
  int32_t max_width = 0;
};

// One glyph placed on a line: which face (0 the font's own, then its fallbacks), the glyph
// index in it, and where its origin lies relative to the run's start on the baseline.
struct PlacedGlyph {
  uint32_t face = 0;
  uint32_t glyph = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// A glyph's anti-aliased coverage: `width` x `height` bytes (0 none, 255 full), its top-left
// corner at (left, -top) from the glyph origin on the baseline (y down).
struct GlyphCoverage {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> alpha;
};

class FontFace;

// A logical font realised at one pixel size.
class Font {
 public:
  virtual ~Font() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // The name of the face the logical font resolved to, for example "Liberation Sans".
  virtual std::string FamilyName() const = 0;
  // The advance of one character in pixels, from whichever face draws it.
  virtual int32_t Advance(char32_t c) = 0;
  // The glyphs of a line of text in drawing order with their positions; `width` receives the
  // line's advance.
  virtual std::vector<PlacedGlyph> Layout(std::u16string_view text, int32_t& width) = 0;
  // The coverage of a placed glyph (cached).
  virtual const GlyphCoverage& Coverage(const PlacedGlyph& glyph) = 0;
};

class FontService {
 public:
  // The folders of the font packages the program relies on.
  static std::vector<std::string> PackageFolders();

  // Faces only from `folders` (the package folders when empty). A service without any face
  // still answers: its fonts measure and draw nothing.
  explicit FontService(std::vector<std::string> folders = {});
  ~FontService();
  FontService(const FontService&) = delete;
  FontService& operator=(const FontService&) = delete;

  // The font for a logical font; none only when no face at all is available.
  std::shared_ptr<Font> Open(const LogFont& logical);
  // Whether any face was found.
  bool HasFaces() const;
  // The file of the face a name resolves to ("Arial" resolves to Liberation Sans), for tests
  // and for the platform fonts of documents; empty when there is none.
  std::string ResolveFile(std::u16string_view face, bool bold, bool italic) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace scryva::platform
