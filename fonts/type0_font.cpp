#include "fonts/type0_font.h"

#include <string_view>

#include "fonts/cid_font_resources.h"
#include "fonts/cmap/cmap_cache.h"
#include "fonts/simple_font.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

constexpr uint32_t kSerifFlag = 2;

bool IsStreamObject(const PdfObject& object) {
  return object.Type() == kValueDictionary &&
         object.Value().payload.container->stream_position != 0;
}

}  // namespace

Type0Font::Type0Font(const PdfObject& dictionary, const FontResources& resources)
    : OutlineFont(dictionary) {
  EngineContext& ctx = dictionary.Context();
  const PdfObject descendants = dictionary.GetArray("DescendantFonts");
  const PdfObject cid_font = descendants.DictionaryAt(0);
  const PdfObject descriptor = cid_font.GetDictionary("FontDescriptor");
  bool rejected = false;
  FontProgramHandle embedded = LoadEmbeddedFontProgram(descriptor, false, rejected);
  if (rejected) SetEmbeddedProgramRejected();
  if (embedded) {
    InstallProgram(std::move(embedded), false);
    source_ = ProgramSource::kEmbedded;
  }

  const PdfObject info = cid_font.GetDictionary("CIDSystemInfo");
  const std::string_view registry = info.GetString("Registry").StringBytes();
  const std::string_view ordering = info.GetString("Ordering").StringBytes();
  const int32_t supplement = info.GetInt("Supplement");
  ordering_ = OrderingIndex(registry, ordering);
  type2_ = cid_font.GetName("Subtype").NameText() == "CIDFontType2";

  const PdfObject encoding = dictionary.GetRequired("Encoding");
  CidCodeMap* map = nullptr;
  if (encoding.Type() == kValueName) {
    const std::string_view name = encoding.NameText();
    if (name == "Identity-H" || name == "Identity-V") {
      map = NewAccounted<CidCodeMap>(ctx, cid_font, name == "Identity-V");
    } else if (const PackedCMap packed = FindPackedCMap(ordering_, name); packed.data != nullptr) {
      map = NewAccounted<CidCodeMap>(ctx, cid_font, LookupCachedCMap(ctx, packed, kCidUnitWidth));
    } else {
      SetUsable(false);
    }
  } else if (IsStreamObject(encoding)) {
    map = NewAccounted<CidCodeMap>(ctx, cid_font, CMapFromStream(encoding, kCidUnitWidth));
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (map != nullptr) InstallCodeMap(map);

  if (source_ == ProgramSource::kNone && IsUsable()) {
    FindProgram(cid_font, descriptor, supplement, resources, map != nullptr && map->IsVertical());
  }
  if (!IsUsable()) return;

  if (source_ == ProgramSource::kPlatform) {
    // The collection's -UCS2 map turns CIDs into the Unicode characters a platform font
    // draws. Korea1 has one too, so Korean text reaches its platform font.
    map->SetUcsCMap(LookupCachedCMap(ctx, FindUcsPackedCMap(ordering_), kUnicodeUnitWidth));
  }
  map->SetNotdefSubstitute(NotdefSubstituteCid(ordering_));
  if (type2_) {
    const PdfObject gid_map = cid_font.Get("CIDToGIDMap");
    bool have_stream = false;
    if (IsStreamObject(gid_map)) {
      have_stream = true;
      if (source_ == ProgramSource::kEmbedded) map->ReadCidToGidMap(gid_map);
    } else if (!gid_map.IsNull() && gid_map.Type() != kValueName) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    if (EmbeddedProgramRejected() && map->IsIdentity() && !have_stream) SetUsable(false);
  }
}

void Type0Font::FindProgram(const PdfObject& cid_font, const PdfObject& descriptor,
                            int32_t supplement, const FontResources& resources, bool vertical) {
  EngineContext& ctx = cid_font.Context();
  const std::string_view base_font = cid_font.GetName("BaseFont").NameText();
  if (CidFontResourceExists(resources, base_font)) {
    InstallProgram(LookupCachedCidFontProgram(ctx, resources, base_font), true);
    source_ = ProgramSource::kResource;
    return;
  }
  const PdfObject flags_entry = descriptor.Get("Flags");
  const uint32_t flags = flags_entry.Type() == kValueInteger
                             ? static_cast<uint32_t>(flags_entry.Value().payload.integer)
                             : 32;
  const bool sans = (flags & kSerifFlag) == 0;
  if (FontProgramHandle platform =
          resources.make_platform_font(ctx, ordering_, supplement, sans, vertical)) {
    InstallProgram(std::move(platform), false);
    source_ = ProgramSource::kPlatform;
    return;
  }
  if (FontProgramHandle substitute = FindSubstituteCidProgram(ctx, resources, ordering_, sans)) {
    InstallProgram(std::move(substitute), true);
    source_ = ProgramSource::kSubstitute;
    return;
  }
  SetUsable(false);
}

PdfFontHandle BuildType0Font(const PdfObject& dictionary, const FontResources& resources) {
  return MakeCounted<Type0Font>(dictionary.Context(), dictionary, resources);
}

}  // namespace scryva
