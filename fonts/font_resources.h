#pragma once
// What the font objects take from outside the document: installed font files and the maker
// of substitute programs. Tests point these elsewhere.

#include <cstdint>
#include <span>
#include <string>

#include "fonts/programs/substitution_request.h"

namespace scryva {

inline constexpr char16_t kDefaultSymbolProgramPath[] =
    u"/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
inline constexpr char16_t kDefaultDingbatsProgramPath[] =
    u"/usr/share/fonts/opentype/urw-base35/D050000L.otf";

inline constexpr char16_t kDefaultStandardFontFolder[] = u"/usr/share/fonts/opentype/urw-base35/";

// A platform font for CJK text of a character collection (ordering index, supplement, sans or
// serif, vertical writing); empty when the platform has none.
using PlatformFontFactory = FontProgramHandle (*)(EngineContext& ctx, int32_t ordering,
                                                   int32_t supplement, bool sans, bool vertical);

// The device's font for a CJK collection as a font program (fonts/platform/platform_font.h),
// or none when the device has no font with the collection's character set.
FontProgramHandle CreatePlatformFont(EngineContext& ctx, int32_t ordering, int32_t supplement,
                                     bool sans, bool vertical);

// A platform face for the characters of a script (a platform character set such as Arabic),
// sans or serif, bold or regular; empty when the platform has none that covers the script.
using ScriptFontFactory = FontProgramHandle (*)(EngineContext& ctx, uint8_t char_set,
                                                bool sans, bool bold);

// The device's face for a script as a font program whose glyphs are Unicode characters
// (fonts/platform/platform_font.h), or none.
FontProgramHandle CreateScriptPlatformFont(EngineContext& ctx, uint8_t char_set, bool sans,
                                           bool bold);

using SubstituteProgramFactory = FontProgramHandle (*)(
    EngineContext& ctx, const SubstitutionRequest& request,
    std::span<const uint16_t, kSubstituteGlyphCount> widths);

// The CIDFont resource folder of the running program: Resources/CIDFont beside its
// executable, for the viewer program and the developer tool alike; empty when the system
// cannot name the executable.
std::u16string CidFontFolderBesideProgram();

struct FontResources {
  // The Symbol font's program (fonts-urw-base35); a font named Symbol without it is handled
  // like ZapfDingbats.
  std::u16string symbol_program_path = kDefaultSymbolProgramPath;
  // The ZapfDingbats font's program (fonts-urw-base35); without it ZapfDingbats has none.
  std::u16string dingbats_program_path = kDefaultDingbatsProgramPath;
  // The folder of the twelve Latin standard fonts' programs (fonts-urw-base35's OpenType
  // files, '/'-separated, ending in '/'); empty, or a file missing: the substitute draws them.
  std::u16string standard_font_folder = kDefaultStandardFontFolder;
  // Makes the programs of the twelve Latin standard fonts and the substitutes.
  SubstituteProgramFactory make_substitute = CreateMultipleMasterFontProgram;
  // The folder of CIDFont resource files ("NAME.otf"), '/'-separated; empty: none.
  std::u16string cid_font_folder = CidFontFolderBesideProgram();
  PlatformFontFactory make_platform_font = CreatePlatformFont;
  ScriptFontFactory make_script_font = CreateScriptPlatformFont;
};

}  // namespace scryva
