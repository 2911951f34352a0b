#pragma once
// Japanese, Chinese and Korean CID fonts that embed no program and have no CIDFont resource
// file are drawn with a font installed on the device. The glyphs of such a font are Unicode
// values (the collection's -UCS2 map turns CIDs into them), drawn by the platform's device
// context: a font description per collection, a test whether the device has a font for it,
// and a font program whose scaled instances ask the platform for coverage.

#include <cstdint>
#include <span>
#include <string_view>

#include "fonts/programs/font_program.h"
#include "platform/fonts/device_context.h"

namespace scryva {

// The platform's character set and face name of a collection (ordering index: 1 Japan1,
// 2 GB1, 3 CNS1, 4 Korea1, others none).
uint8_t CharsetForOrdering(int32_t ordering);
std::u16string_view FaceNameForOrdering(int32_t ordering, bool sans);

// Every field zero but the height (-1), the character set and the face name; the vertical
// variant turns its glyphs (escapement 2700) and puts '@' before the name.
platform::LogicalFontRecord FillPlatformFontDescription(int32_t ordering, bool sans,
                                                        bool vertical);

// The sorted UTF-16 values whose vertical form is the turned glyph; empty for collections
// other than Japan1 and GB1.
std::span<const uint16_t> FullWidthTable(int32_t ordering);
bool IsFullWidthCharacter(int32_t ordering, uint32_t value);

// Whether the device has a font for the collection: one whose text metrics report the
// collection's character set. Ordering 0 asks nothing. The device's selection is as before
// and the trial font deleted, whatever the answer.
bool CreatePlatformFont(platform::DeviceContext& device, EngineContext& ctx, int32_t ordering,
                        int32_t supplement, bool sans);

// The description of a platform face for a script: the face (a family, or a generic one such
// as "sans-serif") in the script's character set, which the device matches by the script's
// language; bold asks for the family's bold weight.
platform::LogicalFontRecord FillScriptFontDescription(uint8_t char_set, std::u16string_view face,
                                                      bool bold);

// Whether the device has a face for the description: one whose text metrics report its
// character set. The selection is as before and the trial font deleted.
bool DeviceHasFont(platform::DeviceContext& device,
                   const platform::LogicalFontRecord& description);

// The program that stands for the platform font of a collection.
FontProgramHandle CreateSystemFontProgram(EngineContext& ctx, int32_t ordering,
                                          int32_t supplement, bool sans, bool vertical);

class SystemFontProgram final : public FontProgram {
 public:
  SystemFontProgram(EngineContext& ctx, int32_t ordering, bool sans, bool vertical);
  // A horizontal face of no collection (glyphs are Unicode characters of any script).
  SystemFontProgram(EngineContext& ctx, const platform::LogicalFontRecord& description);

  bool HasOutlines() const override { return false; }
  FixedRect BoundingBox() const override;
  uint32_t GlyphCount() const override { return 100000; }
  FixedMatrix FontMatrix() const override { return kIdentityMatrix; }
  // The glyph value (a Unicode character here) is the character code.
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByCid; }
  const char* const* GlyphNames(Arena&) override { return nullptr; }
  const char* const* BuiltInEncoding(Arena&) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  size_t MemorySize() const override;
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) override;

  int32_t Ordering() const { return ordering_; }
  bool IsVertical() const { return vertical_; }
  const platform::LogicalFontRecord& HorizontalDescription() const { return horizontal_; }
  const platform::LogicalFontRecord& VerticalDescription() const { return vertical_font_; }

 private:
  int32_t ordering_;
  bool vertical_;
  platform::LogicalFontRecord horizontal_;
  platform::LogicalFontRecord vertical_font_;
};

}  // namespace scryva
