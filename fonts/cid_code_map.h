#pragma once
// How a Type 0 font decodes its codes: to CIDs through its encoding CMap (or the Identity
// encodings), to glyphs through CIDToGIDMap or the collection's -UCS2 map, and to metrics.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fonts/cid_metrics.h"
#include "fonts/cmap/cmap.h"
#include "fonts/font_code_map.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// CIDToGIDMap streams are read up to this many bytes (65,536 glyphs).
inline constexpr size_t kMaxCidToGidBytes = 0x20000;

class CidCodeMap final : public FontCodeMap {
 public:
  // Over a predefined or embedded encoding CMap: vertical when the CMap is.
  CidCodeMap(const PdfObject& cid_font, CMapHandle encoding);
  // Identity-H or Identity-V.
  CidCodeMap(const PdfObject& cid_font, bool vertical);

  void Decode(const uint8_t*& cursor, const uint8_t* end, DecodedGlyph& out) const override;
  bool IsVertical() const override { return vertical_; }
  size_t MemorySize() const override;

  void SetNotdefSubstitute(uint32_t cid) { notdef_cid_ = cid; }
  // Glyphs are Unicode characters: the code's through `to_unicode` (may be empty), else the
  // CID's through the collection's -UCS2 map `ucs` (may be empty).
  void SetUnicodeGlyphs(CMapHandle to_unicode, CMapHandle ucs);
  // Glyphs are the characters that the two-byte codes are as UTF-16 units: what a ToUnicode
  // entry named Identity-H or Identity-V says, and what text extraction reads them as.
  void SetCodeUnitGlyphs();
  // Glyphs are the characters of the CIDs read as glyph numbers of the standard Macintosh
  // glyph order (mac_glyph_order.h): what the CIDs of a common face's TrueType font without
  // any Unicode map mean, and what text extraction reads them as.
  void SetMacOrderGlyphs();
  // The glyphs are then the substitute programs' standard glyphs of those characters.
  void UseStandardGlyphs() { standard_glyphs_ = true; }
  bool ReadsCidsInMacOrder() const { return characters_ == CidCharacters::kMacOrder; }
  bool ReadsCodeUnits() const { return characters_ == CidCharacters::kCodeUnits; }
  // The character of one code (its bytes and its CID) by the choice above; 0 for none.
  uint32_t UnicodeOf(const uint8_t* code, const uint8_t* code_end, uint32_t cid) const;
  // The standard glyph of one code's character, as the substitute draws it; 0 for none.
  uint32_t StandardGlyphOf(const uint8_t* code, const uint8_t* code_end, uint32_t cid) const;
  // Copies at most kMaxCidToGidBytes bytes of the decoded stream.
  void ReadCidToGidMap(const PdfObject& stream);
  bool IsIdentity() const { return identity_; }
  bool HasCidToGidMap() const { return !cid_to_gid_.IsEmpty(); }
  const CMapHandle& Encoding() const { return encoding_; }
  const CidMetrics& Metrics() const { return metrics_; }
  // The CID of a code's glyph before the notdef substitute: what text extraction needs.
  uint32_t CodeToCid(const uint8_t*& cursor, const uint8_t* end, bool* space) const;

 private:
  EngineContext& ctx_;
  uint32_t notdef_cid_ = 0;
  CidMetrics metrics_;
  CMapHandle encoding_;
  // Where the characters that Decode's glyph values draw come from when no CIDToGIDMap
  // applies; kNone: the glyphs are the CIDs.
  enum class CidCharacters { kNone, kMaps, kCodeUnits, kMacOrder };
  CidCharacters characters_ = CidCharacters::kNone;
  bool standard_glyphs_ = false;
  CMapHandle to_unicode_;
  CMapHandle ucs_;
  bool identity_ = false;
  ByteBuffer cid_to_gid_;
  bool vertical_ = false;
};

// Character collections by their Ordering, whatever the Registry says: Japan1 1, GB1 2,
// CNS1 3, Korea1 4, anything else 0.
int32_t OrderingIndex(std::string_view registry, std::string_view ordering);
// The CID drawn in place of CID 0 in a collection (0 for an unknown one).
uint32_t NotdefSubstituteCid(int32_t ordering_index);

}  // namespace scryva
