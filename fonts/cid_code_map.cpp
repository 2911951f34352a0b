#include "fonts/cid_code_map.h"

#include <algorithm>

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
  if (result.IsList()) ThrowRuntimeError(ctx_, kMalformed);
  return result.value;
}

namespace {

// The character a list of UTF-16 units begins with: a surrogate pair stands for one code
// point above 0xFFFF, which the platform draws as one character.
uint32_t FirstCodePoint(const uint32_t* begin, const uint32_t* end) {
  const uint32_t first = *begin;
  if (first >= 0xD800 && first <= 0xDBFF && end - begin >= 2 && begin[1] >= 0xDC00 &&
      begin[1] <= 0xDFFF) {
    return 0x10000 + ((first - 0xD800) << 10) + (begin[1] - 0xDC00);
  }
  return first;
}

}  // namespace

void CidCodeMap::Decode(const uint8_t*& cursor, const uint8_t* end, DecodedGlyph& out) const {
  bool space = false;
  uint32_t cid = CodeToCid(cursor, end, &space);
  out.word_space = space;
  if (cid == 0) cid = notdef_cid_;
  if (!cid_to_gid_.IsEmpty()) {
    // In 64 bits: 2 x CID + 1 wraps for CIDs near 2^31 in 32.
    const uint64_t at = uint64_t{cid} * 2;
    out.glyph = at + 1 < cid_to_gid_.Size()
                    ? (uint32_t{cid_to_gid_[at]} << 8) | cid_to_gid_[at + 1]
                    : 0;
  } else if (ucs_) {
    const uint8_t code[2] = {static_cast<uint8_t>(cid >> 8), static_cast<uint8_t>(cid)};
    const uint8_t* p = code;
    const CodeMappingResult result = ucs_->Lookup(p, code + 2, nullptr);
    out.glyph = result.IsList() ? FirstCodePoint(result.list_begin, result.list_end) : result.value;
  } else {
    out.glyph = cid;
  }
  out.advance = metrics_.Advance(cid);
  if (vertical_) {
    const CidVerticalMetrics v = metrics_.Vertical(cid, out.advance);
    out.w1y = v.w1y;
    out.vx = v.vx;
    out.vy = v.vy;
  }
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
