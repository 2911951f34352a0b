#include "fonts/font_cache.h"

#include <string_view>

#include "fonts/simple_font.h"
#include "fonts/type0_font.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/engine_error.h"

namespace scryva {

RefKey FontDictionaryKey(const PdfObject& dictionary) {
  const PdfObject checked = dictionary.AsDictionary();
  const PdfContainer& container = *checked.Value().payload.container;
  return RefKey{container.parse_position, static_cast<int32_t>(container.tag)};
}

FontCache::~FontCache() {
  // Handles may outlive the cache: their fonts forget it first.
  fonts_.ForEach([](const RefKey&, PdfFont& font) { font.AttachCacheEntry(nullptr, RefKey{}); });
}

void FontCache::Recharge(const RefKey& key, size_t bytes) {
  fonts_.ChargeCacheEntryCost(key, 0, bytes);
}

PdfFontHandle CreateFontByType(const PdfObject& dictionary, const FontResources& resources,
                               Type3FontMaker make_type3) {
  EngineContext& ctx = dictionary.Context();
  const std::string_view subtype = dictionary.GetName("Subtype").NameText();
  if (subtype == "Type1" || subtype == "MMType1" || subtype == "TrueType") {
    return MakeCounted<SimpleFont>(ctx, dictionary, resources);
  }
  if (subtype == "Type0") return BuildType0Font(dictionary, resources);
  if (subtype == "Type3" && make_type3 != nullptr) return make_type3(dictionary, resources);
  ThrowRuntimeError(ctx, kUnsupported);
}

PdfFontHandle LookupCachedFont(FontCache& cache, const PdfObject& dictionary,
                               Type3FontMaker make_type3) {
  const RefKey key = FontDictionaryKey(dictionary);
  PdfFont* created = nullptr;
  PdfFontHandle font = cache.Map().FindOrLoad(key, [&] {
    CacheLoad<PdfFont> load;
    load.value = CreateFontByType(dictionary.AsDictionary(), cache.Resources(), make_type3);
    load.byte_cost = load.value->MemorySize();
    created = load.value.Get();
    return load;
  });
  // Building a font can look the same font up (a Type 3 glyph procedure): the entry made
  // first won, and only a font that entered the cache is linked to it.
  if (font.Get() == created && created != nullptr) font->AttachCacheEntry(&cache, key);
  return font;
}

}  // namespace scryva
