#pragma once
// Type 0 fonts: multi-byte codes drawn through a descendant CIDFont.

#include <cstdint>
#include <string_view>

#include "fonts/cid_code_map.h"
#include "fonts/font_resources.h"
#include "fonts/pdf_font.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

class Type0Font final : public OutlineFont {
 public:
  // Builds the font. Runtime code 2 for missing or mistyped entries; an unknown predefined
  // CMap or a font without any program is built with its usable flag clear.
  Type0Font(const PdfObject& dictionary, const FontResources& resources);

  // The step of the fallback chain that draws the font: its embedded program, a CIDFont
  // resource, the collection's platform font or substitute resource, else by the characters
  // the codes stand for the multiple-master substitute or a platform face of their script.
  enum class ProgramSource {
    kNone,
    kEmbedded,
    kResource,
    kPlatform,
    kSubstitute,
    kSubstituteByCharacter,
    kPlatformByCharacter,
  };
  ProgramSource Source() const { return source_; }
  int32_t Ordering() const { return ordering_; }
  // The CIDFont's Subtype: CIDFontType0 or CIDFontType2.
  bool IsCidFontType2() const { return type2_; }

 private:
  void FindProgram(const PdfObject& cid_font, const OptionalObject& descriptor,
                   int32_t supplement, const FontResources& resources, CidCodeMap& map);
  bool FindProgramByCharacters(const OptionalObject& descriptor, std::string_view base_font,
                               const FontResources& resources, CidCodeMap& map);

  ProgramSource source_ = ProgramSource::kNone;
  int32_t ordering_ = 0;
  bool type2_ = false;
};

PdfFontHandle BuildType0Font(const PdfObject& dictionary, const FontResources& resources);

}  // namespace scryva
