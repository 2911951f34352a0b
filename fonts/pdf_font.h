#pragma once
// The font objects that text showing asks for glyph codes, widths, boxes and programs: one
// per font dictionary and document, shared through the font cache.

#include <cstddef>
#include <cstdint>

#include "fonts/font_code_map.h"
#include "fonts/programs/font_program.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_matrix.h"
#include "runtime/key_order.h"

namespace scryva {

class FontCache;

// 0.85 and -0.3 em: no font kind reads its ascent or descent from its dictionaries.
inline constexpr Fixed kFontAscent = 55705;
inline constexpr Fixed kFontDescent = -19660;

// The base of every font kind. The constructors set every field before the first handle is
// given out; afterwards a font is read-only except for its program's caches and its cache
// link.
class PdfFont : public CountedObject {
 public:
  ~PdfFont() override;

  EngineContext& Context() const { return dictionary_.Context(); }
  const PdfObject& Dictionary() const { return dictionary_; }
  // Clear when the font cannot draw: text shown in it draws nothing.
  bool IsUsable() const { return usable_; }
  // A FontFile, FontFile2 or FontFile3 stream was present but its program was refused.
  bool EmbeddedProgramRejected() const { return embedded_rejected_; }
  bool IsSymbolic() const { return symbolic_; }
  Fixed Ascent() const { return ascent_; }
  Fixed Descent() const { return descent_; }
  // Null only for a font that has no code map (an unusable one).
  const FontCodeMap* CodeMap() const { return code_map_; }

  virtual bool IsType3() const { return false; }
  virtual bool GlyphBoundsUnknown() const { return false; }
  virtual void RunGlyphProc(uint32_t /*glyph*/) {}
  // Offsets from the glyph origin, through `m` without its translation, of the top and
  // bottom of a glyph's cell: (0, ascent) and (0, descent), or (+-0.5, 0) for vertical fonts.
  virtual void GlyphBoxOffsets(const FixedMatrix& m, FixedPoint& top, FixedPoint& bottom) const;
  virtual FixedRect BoundingBox() const { return FixedRect{}; }
  virtual FontProgramHandle Program() const { return FontProgramHandle(); }
  virtual size_t MemorySize() const;
  // Records the cache the font is accounted in, under `key`; null detaches.
  virtual void AttachCacheEntry(FontCache* cache, const RefKey& key);

 protected:
  explicit PdfFont(const PdfObject& dictionary);

  // Takes ownership of an accounted map (made with NewAccounted), replacing any held one.
  void InstallCodeMap(FontCodeMap* map);
  // Uses a map that the derived font holds as a member, replacing any held one: it lives
  // exactly as long as the font, and its bytes count in the derived font's size.
  void InstallMemberCodeMap(FontCodeMap* map);
  void SetUsable(bool usable) { usable_ = usable; }
  void SetEmbeddedProgramRejected() { embedded_rejected_ = true; }
  void SetSymbolic(bool symbolic) { symbolic_ = symbolic; }
  FontCache* Cache() const { return cache_; }
  const RefKey& CacheKey() const { return cache_key_; }

 private:
  bool usable_ = true;
  bool embedded_rejected_ = false;
  bool symbolic_ = false;
  Fixed ascent_ = kFontAscent;
  Fixed descent_ = kFontDescent;
  PdfObject dictionary_;
  FontCodeMap* code_map_ = nullptr;
  // Clear for a map installed by InstallMemberCodeMap.
  bool code_map_owned_ = false;
  FontCache* cache_ = nullptr;
  RefKey cache_key_;
};

// A font drawn by a font program. Simple fonts derive from it; Type 0 fonts are plain
// outline fonts.
class OutlineFont : public PdfFont, private FontCacheCostLink {
 public:
  ~OutlineFont() override;

  FixedRect BoundingBox() const override;
  FontProgramHandle Program() const override { return program_; }
  const FontProgramHandle& ProgramRef() const { return program_; }
  size_t MemorySize() const override;
  void AttachCacheEntry(FontCache* cache, const RefKey& key) override;
  // The program came from a cache shared between fonts: not counted in this font's size.
  bool HasSharedProgram() const { return shared_program_; }

 protected:
  explicit OutlineFont(const PdfObject& dictionary) : PdfFont(dictionary) {}

  void InstallProgram(FontProgramHandle program, bool shared);
  FontProgramHandle& MutableProgram() { return program_; }

 private:
  // The program grew: the font's entry is charged the whole font again.
  void Recharge(size_t bytes) override;

  FontProgramHandle program_;
  bool shared_program_ = false;
};

using PdfFontHandle = CountedHandle<PdfFont>;

}  // namespace scryva
