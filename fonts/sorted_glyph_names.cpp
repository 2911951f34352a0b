#include "fonts/sorted_glyph_names.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fonts/standard_fonts.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/named_object_cache.h"
#include "runtime/task.h"

namespace scryva {

namespace {

template <class Load>
CountedHandle<SortedGlyphNames> LookupNames(EngineContext& ctx, std::string_view key, Load&& load) {
  CountedHandle<CountedObject> cached = ctx.FontCache().FindOrLoad(key, [&] {
    CacheLoad<CountedObject> entry;
    CountedHandle<SortedGlyphNames> names = load();
    if (!names) return entry;
    entry.byte_cost = names->MemorySize();
    entry.value = std::move(names);
    return entry;
  });
  return CountedHandle<SortedGlyphNames>(ctx, static_cast<SortedGlyphNames*>(cached.Get()));
}

}  // namespace

SortedGlyphNames::SortedGlyphNames(EngineContext& ctx, const char* const* names, uint32_t count)
    : text_(ctx), names_(ctx, count), order_(ctx), standard_indexes_(ctx, count) {
  size_t text_size = 0;
  uint32_t named = 0;
  for (uint32_t glyph = 0; glyph < count; ++glyph) {
    if (names[glyph] == nullptr) continue;
    text_size += std::strlen(names[glyph]) + 1;
    ++named;
  }
  text_.Resize(text_size);
  order_.Resize(named);
  size_t at = 0;
  uint32_t next = 0;
  for (uint32_t glyph = 0; glyph < count; ++glyph) {
    standard_indexes_[glyph] = -1;
    if (names[glyph] == nullptr) {
      names_[glyph] = nullptr;
      continue;
    }
    const size_t length = std::strlen(names[glyph]) + 1;
    std::memcpy(text_.Data() + at, names[glyph], length);
    names_[glyph] = text_.Data() + at;
    at += length;
    order_[next++] = glyph;
  }
  // Stable, so that among equal names the last one found is the later glyph.
  const char* const* copies = names_.Data();
  std::stable_sort(order_.begin(), order_.end(), [copies](uint32_t a, uint32_t b) {
    return std::strcmp(copies[a], copies[b]) < 0;
  });
  // Each glyph's standard index: the standard names in the same order walked beside the
  // sorted glyph names, one step per name rather than a search for each of a program's
  // glyphs (the installed standard programs have several hundred).
  const std::span<const char* const> standard_names = StandardGlyphNames();
  const std::span<const int16_t> standard_order = StandardGlyphsByName();
  size_t next_standard = 0;
  for (const uint32_t glyph : order_) {
    int comparison = 1;
    while (next_standard < standard_order.size() &&
           (comparison = std::strcmp(standard_names[standard_order[next_standard]],
                                     copies[glyph])) < 0) {
      ++next_standard;
    }
    if (next_standard == standard_order.size()) break;
    if (comparison == 0) standard_indexes_[glyph] = standard_order[next_standard];
  }
}

int64_t SortedGlyphNames::Find(const char* name) const {
  const char* const* copies = names_.Data();
  const uint32_t* after = std::upper_bound(order_.begin(), order_.end(), name,
                                           [copies](const char* key, uint32_t glyph) {
                                             return std::strcmp(key, copies[glyph]) < 0;
                                           });
  if (after == order_.begin() || std::strcmp(copies[*(after - 1)], name) != 0) return -1;
  return *(after - 1);
}

const uint32_t* SortedGlyphNames::GlyphsOfFixedEncoding(const char* const* encoding) {
  for (const ResolvedEncoding& resolved : resolved_) {
    if (resolved.encoding == encoding) return resolved.glyphs;
  }
  ResolvedEncoding& slot = resolved_[next_resolved_];
  next_resolved_ = (next_resolved_ + 1) % kResolvedEncodings;
  slot.encoding = nullptr;
  AssignGlyphsByName(slot.glyphs, [this](const char* name) { return Find(name); }, encoding);
  slot.encoding = encoding;
  return slot.glyphs;
}

size_t SortedGlyphNames::MemorySize() const {
  return sizeof(*this) + text_.CapacityBytes() + names_.CapacityBytes() + order_.CapacityBytes() +
         standard_indexes_.CapacityBytes();
}

CountedHandle<SortedGlyphNames> LookupSharedGlyphNames(EngineContext& ctx,
                                                       std::string_view program_key,
                                                       FontProgram& program) {
  std::string key(program_key);
  key += ":names";
  return LookupNames(ctx, key, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const char* const* names = program.GlyphNames(arena);
    if (names == nullptr) return CountedHandle<SortedGlyphNames>();
    return MakeCounted<SortedGlyphNames>(ctx, ctx, names, program.GlyphCount());
  });
}

CountedHandle<SortedGlyphNames> LookupStandardGlyphNames(EngineContext& ctx) {
  return LookupNames(ctx, std::string_view("\0standard-names", 15), [&] {
    const std::span<const char* const> names = StandardGlyphNames();
    return MakeCounted<SortedGlyphNames>(ctx, ctx, names.data(),
                                         static_cast<uint32_t>(names.size()));
  });
}

}  // namespace scryva
