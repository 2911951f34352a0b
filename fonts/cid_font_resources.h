#pragma once
// CIDFont resource files: OpenType (CFF) fonts in a resource folder that draw CID fonts a
// document does not embed, by their BaseFont name or as the substitute of their collection.

#include <cstdint>
#include <string>
#include <string_view>

#include "fonts/font_resources.h"
#include "fonts/programs/font_program.h"
#include "pdf/io/data_source.h"

namespace scryva {

// The path of a resource: the folder, '/', the name and "." suffix ("otf", or "otf.zz" for
// the compressed variant).
std::u16string CidFontResourcePath(const FontResources& resources, std::string_view name,
                                   std::u16string_view suffix);
// The resource or its compressed variant exists (opens for reading).
bool CidFontResourceExists(const FontResources& resources, std::string_view name);
// The resource's data. Runtime code 5 when the compressed variant exists (not supported),
// code 1 when the file cannot be opened.
DataSourceHandle OpenCidFontResource(EngineContext& ctx, const FontResources& resources,
                                     std::string_view name);
// The resource's program from the engine-wide cache of resource programs (the context's
// named font cache), loaded on a miss. Errors of the file or of the CFF data propagate.
FontProgramHandle LookupCachedCidFontProgram(EngineContext& ctx, const FontResources& resources,
                                             std::string_view name);

// The substitute resources of the collections, by substitute index.
inline constexpr const char* kCidSubstituteFonts[8] = {
    "TamirGoPro-Medium",     "TamirMinPro-Regular",    "OrvexMingStd-Light",
    "OrvexMingStd-Light",    "OrvexSongStd-Light",     "OrvexSongStd-Light",
    "OrvexMyungjoStd-Medium", "OrvexMyungjoStd-Medium",
};

struct SubstituteFontChoice {
  int32_t index = -1;  // -1: the collection has no substitute
  int32_t alternative = -1;
};
SubstituteFontChoice SubstituteFontIndex(int32_t ordering_index, bool sans);

// The substitute program of a collection and style: the substitute resource, else (Japan1
// only) the other style's; empty when neither exists.
FontProgramHandle FindSubstituteCidProgram(EngineContext& ctx, const FontResources& resources,
                                           int32_t ordering_index, bool sans);

}  // namespace scryva
