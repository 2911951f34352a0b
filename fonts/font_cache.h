#pragma once
// One font object per font dictionary and document.

#include <cstddef>

#include "fonts/font_resources.h"
#include "fonts/pdf_font.h"
#include "fonts/type3_font_maker.h"
#include "runtime/cache_map.h"
#include "runtime/key_order.h"

namespace scryva {

// A font dictionary's identity: where its container was parsed, and the container's tag word
// (the number of the object stream it came from, or 0). A position, not the address of a
// loaded object, so a dictionary evicted from the object cache and loaded again finds its
// font, and dictionaries at one offset in two object streams stay apart.
RefKey FontDictionaryKey(const PdfObject& dictionary);

// The fonts of one document, purgeable while only the cache holds them.
class FontCache {
 public:
  FontCache(EngineContext& ctx, FontResources resources)
      : resources_(std::move(resources)), fonts_(ctx) {}
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  const FontResources& Resources() const { return resources_; }
  size_t Count() const { return fonts_.Count(); }
  CacheMap<RefKey, PdfFont>& Map() { return fonts_; }

  // A font's size changed (its program grew): its entry is charged `bytes` now.
  void Recharge(const RefKey& key, size_t bytes);

 private:
  FontResources resources_;
  CacheMap<RefKey, PdfFont> fonts_;
};

// The font object of a dictionary by its Subtype: Type1, MMType1 and TrueType are simple
// fonts, Type0 a Type 0 font, Type3 whatever `make_type3` builds. Runtime code 2 when Subtype
// is missing or not a name, code 5 for any other kind (Type3 too without a maker).
PdfFontHandle CreateFontByType(const PdfObject& dictionary, const FontResources& resources,
                               Type3FontMaker make_type3 = nullptr);

// The document's font for `dictionary`: from the cache, or built and cached (an unusable
// font too, so that a failure is paid once). Errors while building cache nothing. Consumers
// that can replay glyph procedures pass the Type 3 maker.
PdfFontHandle LookupCachedFont(FontCache& cache, const PdfObject& dictionary,
                               Type3FontMaker make_type3 = nullptr);

}  // namespace scryva
