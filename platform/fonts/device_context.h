#pragma once
// A small device context in the manner of the handheld's graphics interface, for the CJK text
// that documents leave to the installed fonts: logical fonts created from a 92-byte
// description, selected into the context and restored, text metrics, ABC widths, and text
// drawn as grey coverage into a 24-bit surface. fontconfig picks the face and FreeType draws
// it; both belong to the context, so two contexts (a test's and the program's) never share
// a configuration.
//
// It runs only on the thread's own stack, like every platform call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scryva::platform {

// The logical-font description, field for field as the platform lays it out.
struct LogicalFontRecord {
  int32_t height = 0;  // negative: the character height (em) in pixels
  int32_t width = 0;
  int32_t escapement = 0;  // tenths of a degree, counter-clockwise; 2700 turns glyphs clockwise
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 0;
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  char16_t face_name[32] = {};
};
static_assert(sizeof(LogicalFontRecord) == 92);

// The character sets the font descriptions name.
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr uint8_t kHangulCharset = 129;
inline constexpr uint8_t kGb2312Charset = 134;
inline constexpr uint8_t kChineseBig5Charset = 136;
inline constexpr uint8_t kGreekCharset = 161;
inline constexpr uint8_t kHebrewCharset = 177;
inline constexpr uint8_t kArabicCharset = 178;
inline constexpr uint8_t kRussianCharset = 204;
inline constexpr uint8_t kThaiCharset = 222;

// A font or bitmap of a device context; 0 is none.
using GraphicsObject = uint32_t;

struct TextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t average_width = 0;
  int32_t max_width = 0;
  // The requested character set when the matched face covers its language, else kAnsiCharset.
  uint8_t char_set = 0;
};

// A character's horizontal extent: a from the origin to the ink, b the ink's width, c from
// the ink to the advance (a + b + c is the advance).
struct AbcWidth {
  int32_t a = 0;
  uint32_t b = 0;
  int32_t c = 0;
};

// A device-independent bitmap: a negative height is top-down. Only single-layer uncompressed
// 24-bit bitmaps are made; `image_bytes` must hold the rows padded to 4 bytes.
struct BitmapDescription {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bits_per_pixel = 24;
  uint32_t compression = 0;
  uint32_t image_bytes = 0;
};

// Clip rectangle of a text output, in surface pixels (x1 and y1 excluded).
struct SurfaceRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

// Bitmaps above this many bytes are refused, as the platform would fail to allocate them.
inline constexpr uint64_t kMaxSurfaceBytes = uint64_t{64} << 20;

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // A font for the description, 0 when no face matches or the size cannot be had. Each face
  // name stands for a generic family and a language ("MS Gothic" is a Japanese sans-serif);
  // a leading '@' names the same face.
  virtual GraphicsObject CreateFontIndirect(const LogicalFontRecord& description) = 0;
  // A 24-bit bitmap; `bits` receives its pixels (cleared). 0 and no bits on a bad description.
  virtual GraphicsObject CreateDibSection(const BitmapDescription& description,
                                          uint8_t** bits) = 0;
  // Selects a font or bitmap and answers the one of the same kind selected before (0 for
  // none); 0 for an unknown object, which changes nothing.
  virtual GraphicsObject SelectObject(GraphicsObject object) = 0;
  // False for an unknown object; a selected one is deselected first.
  virtual bool DeleteObject(GraphicsObject object) = 0;

  // Of the selected font.
  virtual bool GetTextMetrics(TextMetrics& out) = 0;
  virtual bool GetCharAbcWidths(uint32_t first, uint32_t last, AbcWidth* out) = 0;
  // Moves the drawing origin: logical (0, 0) lands on this surface pixel.
  virtual void SetViewportOrigin(int32_t x, int32_t y) = 0;
  // Draws the characters with the selected font into the selected bitmap, each glyph's
  // origin on the baseline starting at (x, y) and advancing along x, its coverage written into
  // all three channels (the larger value where glyphs meet), inside `clip` when given. False
  // when no font or bitmap is selected.
  virtual bool ExtTextOut(int32_t x, int32_t y, const SurfaceRect* clip,
                          std::u16string_view text) = 0;

  // The file and face index the selected font draws from, for comparisons in tests.
  virtual std::string SelectedFaceFile() const = 0;
  virtual int32_t SelectedFaceIndex() const = 0;
  // Fonts and bitmaps not yet deleted.
  virtual size_t LiveObjectCount() const = 0;
};

// The device context over fontconfig and FreeType. `config_file` is a fontconfig file naming
// the folders to use; empty takes fontconfig's own configuration (which honours
// FONTCONFIG_FILE).
std::unique_ptr<DeviceContext> CreateFontDeviceContext(const std::string& config_file = {});

}  // namespace scryva::platform
