#include "fonts/cid_code_map.h"

#include <algorithm>

#include "fonts/mac_glyph_order.h"
#include "fonts/substitute_glyphs.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"

namespace scryva {

CidCodeMap::CidCodeMap(const PdfObject& cid_font, CMapHandle encoding)
    : ctx_(cid_font.Context()),
      metrics_(cid_font),
      encoding_(std::move(encoding)),
      cid_to_gid_(cid_font.Context()),
      vertical_(encoding_->IsVertical()) {}

CidCodeMap::CidCodeMap(const PdfObject& cid_font, bool vertical)
    : ctx_(cid_font.Context()),
      metrics_(cid_font),
      identity_(true),
      cid_to_gid_(cid_font.Context()),
      vertical_(vertical) {}

uint32_t CidCodeMap::CodeToCid(const uint8_t*& cursor, const uint8_t* end, bool* space) const {
  if (space != nullptr) *space = false;
  if (identity_) {
    if (end - cursor >= 2) {
      const uint32_t cid = (uint32_t{cursor[0]} << 8) | cursor[1];
      cursor += 2;
      return cid;
    }
    ++cursor;
    return 0;
  }
  const CodeMappingResult result = encoding_->Lookup(cursor, end, space);
  if (!result.IsList()) return result.value;
  // A text map given as the encoding (bfchar and bfrange, "Adobe-Identity-UCS") maps codes to
  // strings, which a drawing CMap keeps as one byte a unit: their bytes, read as one number,
  // are the CID, as other readers take them. A bfrange's running offset is already in the
  // last unit, so the carry out of a byte is added back here.
  const ptrdiff_t units = result.list_end - result.list_begin;
  if (units > 4) ThrowRuntimeError(ctx_, kMalformed);
  uint64_t cid = 0;
  for (const uint32_t* unit = result.list_begin; unit != result.list_end; ++unit) {
    cid = (cid << 8) + *unit;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(cid, UINT32_MAX));
}

uint32_t CidCodeMap::UnicodeOf(const uint8_t* code, const uint8_t* code_end,
                               uint32_t cid) const {
  // A surrogate pair in a list stands for one code point above 0xFFFF, which the platform
  // draws as one character.
  const auto first = [](const CodeMappingResult& result) {
    return result.IsList() ? FirstCodePoint(result.list_begin, result.list_end) : result.value;
  };
  if (characters_ == CidCharacters::kMacOrder) return MacOrderCharacter(cid);
  if (characters_ == CidCharacters::kCodeUnits) {
    return code_end - code == 2 ? (uint32_t{code[0]} << 8) | code[1] : 0;
  }
  if (to_unicode_) {
    const uint8_t* p = code;
    const uint32_t value = first(to_unicode_->Lookup(p, code_end, nullptr));
    if (value != 0) return value;
  }
  if (!ucs_) return 0;
  const uint8_t cid_code[2] = {static_cast<uint8_t>(cid >> 8), static_cast<uint8_t>(cid)};
  const uint8_t* p = cid_code;
  return first(ucs_->Lookup(p, cid_code + 2, nullptr));
}

void CidCodeMap::Decode(const uint8_t*& cursor, const uint8_t* end, DecodedGlyph& out) const {
  bool space = false;
  const uint8_t* code = cursor;
  uint32_t cid = CodeToCid(cursor, end, &space);
  out.word_space = space;
  const uint32_t code_cid = cid;
  if (cid == 0) cid = notdef_cid_;
  if (!cid_to_gid_.IsEmpty()) {
    // In 64 bits: 2 x CID + 1 wraps for CIDs near 2^31 in 32. A CID past the map's end is
    // its own glyph number, as other readers draw it: a map written short of the last CIDs
    // still shows them.
    const uint64_t at = uint64_t{cid} * 2;
    out.glyph = at + 1 < cid_to_gid_.Size()
                    ? (uint32_t{cid_to_gid_[at]} << 8) | cid_to_gid_[at + 1]
                    : cid;
  } else if (characters_ == CidCharacters::kNone) {
    out.glyph = cid;
  } else if (standard_glyphs_) {
    out.glyph = StandardGlyphOf(code, cursor, code_cid);
  } else {
    // By the code's own character first: the collection's map knows only its CIDs.
    const uint32_t value = UnicodeOf(code, cursor, code_cid);
    out.glyph = value != 0 ? value : UnicodeOf(code, cursor, cid);
  }
  out.advance = metrics_.Advance(cid);
  if (vertical_) {
    const CidVerticalMetrics v = metrics_.Vertical(cid, out.advance);
    out.w1y = v.w1y;
    out.vx = v.vx;
    out.vy = v.vy;
  }
}

void CidCodeMap::SetUnicodeGlyphs(CMapHandle to_unicode, CMapHandle ucs) {
  characters_ = CidCharacters::kMaps;
  to_unicode_ = std::move(to_unicode);
  ucs_ = std::move(ucs);
}

void CidCodeMap::SetCodeUnitGlyphs() { characters_ = CidCharacters::kCodeUnits; }

void CidCodeMap::SetMacOrderGlyphs() { characters_ = CidCharacters::kMacOrder; }

uint32_t CidCodeMap::StandardGlyphOf(const uint8_t* code, const uint8_t* code_end,
                                     uint32_t cid) const {
  return StandardGlyphOfUnicode(UnicodeOf(code, code_end, cid));
}

size_t CidCodeMap::MemorySize() const {
  return sizeof(*this) + metrics_.MemorySize() + cid_to_gid_.CapacityBytes();
}

void CidCodeMap::ReadCidToGidMap(const PdfObject& stream) {
  ProviderHandle provider = OpenStreamData(stream);
  ByteBuffer bytes(ctx_, kMaxCidToGidBytes);
  size_t filled = 0;
  while (filled < kMaxCidToGidBytes) {
    BlockHandle block = provider->NextBlock();
    if (block->IsEmpty()) break;
    const size_t take = std::min(block->Length(), kMaxCidToGidBytes - filled);
    std::copy(block->Data(), block->Data() + take, bytes.Data() + filled);
    filled += take;
  }
  bytes.ResizeKeep(filled);
  cid_to_gid_ = std::move(bytes);
}

int32_t OrderingIndex(std::string_view /*registry*/, std::string_view ordering) {
  if (ordering == "Japan1") return 1;
  if (ordering == "GB1") return 2;
  if (ordering == "CNS1") return 3;
  if (ordering == "Korea1") return 4;
  return 0;
}

uint32_t NotdefSubstituteCid(int32_t ordering_index) {
  static constexpr uint32_t kSubstitutes[] = {0, 633, 96, 99, 101};
  return ordering_index >= 0 && ordering_index <= 4 ? kSubstitutes[ordering_index] : 0;
}

}  // namespace scryva
