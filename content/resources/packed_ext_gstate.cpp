#include "content/resources/packed_ext_gstate.h"

#include <cstring>

namespace scryva {
namespace {

// The header's bits, one per entry, in the order of the values that follow it.
enum PackedEntry : uint32_t {
  kPackedLineWidth = 1u << 0,
  kPackedLineCap = 1u << 1,
  kPackedLineJoin = 1u << 2,
  kPackedMiterLimit = 1u << 3,
  kPackedDash = 1u << 4,  // phase, count, the array's address
  kPackedAlphaIsShape = 1u << 5,
  kPackedFillAlpha = 1u << 6,
  kPackedStrokeAlpha = 1u << 7,
  kPackedFont = 1u << 8,  // number, generation, the document's address, size
  kPackedTextKnockout = 1u << 9,
  kPackedBlendMode = 1u << 10,
  kPackedStrokeOverprint = 1u << 11,
  kPackedFillOverprint = 1u << 12,
  kPackedRenderingIntent = 1u << 13,
  kPackedSoftMask = 1u << 14,  // no value
};
constexpr uint32_t kEntryBits = 0xFFFF;
constexpr int kLengthShift = 16;
constexpr size_t kPointerWords = sizeof(void*) / sizeof(uint32_t) + (sizeof(void*) % 4 != 0);

class Writer {
 public:
  explicit Writer(uint32_t* out) : out_(out) {}
  void Word(uint32_t word) {
    if (out_ != nullptr) out_[count_] = word;
    ++count_;
  }
  void Signed(int32_t value) { Word(static_cast<uint32_t>(value)); }
  void Pointer(const void* pointer) {
    uint32_t words[kPointerWords] = {};
    std::memcpy(words, &pointer, sizeof(pointer));
    for (uint32_t word : words) Word(word);
  }
  size_t Count() const { return count_; }

 private:
  uint32_t* out_;
  size_t count_ = 0;
};

class Reader {
 public:
  explicit Reader(const uint32_t* in) : in_(in) {}
  uint32_t Word() { return *in_++; }
  int32_t Signed() { return static_cast<int32_t>(Word()); }
  bool Flag() { return Word() != 0; }
  template <class T>
  T* Pointer() {
    T* pointer = nullptr;
    std::memcpy(&pointer, in_, sizeof(pointer));
    in_ += kPointerWords;
    return pointer;
  }

 private:
  const uint32_t* in_;
};

uint32_t EntryBits(const ParsedExtGState& r) {
  uint32_t bits = 0;
  if (r.has_line_width) bits |= kPackedLineWidth;
  if (r.has_line_cap) bits |= kPackedLineCap;
  if (r.has_line_join) bits |= kPackedLineJoin;
  if (r.has_miter_limit) bits |= kPackedMiterLimit;
  if (r.has_dash) bits |= kPackedDash;
  if (r.has_alpha_is_shape) bits |= kPackedAlphaIsShape;
  if (r.has_fill_alpha) bits |= kPackedFillAlpha;
  if (r.has_stroke_alpha) bits |= kPackedStrokeAlpha;
  if (r.has_font) bits |= kPackedFont;
  if (r.has_text_knockout) bits |= kPackedTextKnockout;
  if (r.has_blend_mode) bits |= kPackedBlendMode;
  if (r.has_stroke_overprint) bits |= kPackedStrokeOverprint;
  if (r.has_fill_overprint) bits |= kPackedFillOverprint;
  if (r.has_rendering_intent) bits |= kPackedRenderingIntent;
  if (r.has_soft_mask) bits |= kPackedSoftMask;
  return bits;
}

// The values, header excluded; counts them when `writer` has no output.
void WriteValues(const ParsedExtGState& r, Writer& writer) {
  if (r.has_line_width) writer.Signed(r.line_width);
  if (r.has_line_cap) writer.Signed(r.line_cap);
  if (r.has_line_join) writer.Signed(r.line_join);
  if (r.has_miter_limit) writer.Signed(r.miter_limit);
  if (r.has_dash) {
    writer.Signed(r.dash_phase);
    // A dash array counts fewer elements than a container can hold, under 2^32.
    writer.Word(static_cast<uint32_t>(r.dash_count));
    writer.Pointer(r.dash_array);
  }
  if (r.has_alpha_is_shape) writer.Word(r.alpha_is_shape ? 1 : 0);
  if (r.has_fill_alpha) writer.Signed(r.fill_alpha);
  if (r.has_stroke_alpha) writer.Signed(r.stroke_alpha);
  if (r.has_font) {
    writer.Signed(r.font.number);
    writer.Signed(r.font.generation);
    writer.Pointer(r.font_document);
    writer.Signed(r.font_size);
  }
  if (r.has_text_knockout) writer.Word(r.text_knockout ? 1 : 0);
  if (r.has_blend_mode) writer.Signed(r.blend_mode);
  if (r.has_stroke_overprint) writer.Word(r.stroke_overprint ? 1 : 0);
  if (r.has_fill_overprint) writer.Word(r.fill_overprint ? 1 : 0);
  if (r.has_rendering_intent) writer.Signed(r.rendering_intent);
}

}  // namespace

size_t PackedExtGStateWords(const ParsedExtGState& record) {
  Writer counter(nullptr);
  WriteValues(record, counter);
  return 1 + counter.Count();
}

void PackExtGState(const ParsedExtGState& record, uint32_t* out) {
  Writer writer(out + 1);
  WriteValues(record, writer);
  out[0] = EntryBits(record) | static_cast<uint32_t>(1 + writer.Count()) << kLengthShift;
}

size_t PackedExtGStateLength(const uint32_t* packed) { return packed[0] >> kLengthShift; }

ParsedExtGState UnpackExtGState(const uint32_t* packed) {
  const uint32_t bits = packed[0] & kEntryBits;
  Reader in(packed + 1);
  ParsedExtGState r;
  if ((bits & kPackedLineWidth) != 0) {
    r.has_line_width = true;
    r.line_width = in.Signed();
  }
  if ((bits & kPackedLineCap) != 0) {
    r.has_line_cap = true;
    r.line_cap = in.Signed();
  }
  if ((bits & kPackedLineJoin) != 0) {
    r.has_line_join = true;
    r.line_join = in.Signed();
  }
  if ((bits & kPackedMiterLimit) != 0) {
    r.has_miter_limit = true;
    r.miter_limit = in.Signed();
  }
  if ((bits & kPackedDash) != 0) {
    r.has_dash = true;
    r.dash_phase = in.Signed();
    r.dash_count = in.Word();
    r.dash_array = in.Pointer<const Fixed>();
  }
  if ((bits & kPackedAlphaIsShape) != 0) {
    r.has_alpha_is_shape = true;
    r.alpha_is_shape = in.Flag();
  }
  if ((bits & kPackedFillAlpha) != 0) {
    r.has_fill_alpha = true;
    r.fill_alpha = in.Signed();
  }
  if ((bits & kPackedStrokeAlpha) != 0) {
    r.has_stroke_alpha = true;
    r.stroke_alpha = in.Signed();
  }
  if ((bits & kPackedFont) != 0) {
    r.has_font = true;
    r.font.number = in.Signed();
    r.font.generation = in.Signed();
    r.font_document = in.Pointer<ObjectResolver>();
    r.font_size = in.Signed();
  }
  if ((bits & kPackedTextKnockout) != 0) {
    r.has_text_knockout = true;
    r.text_knockout = in.Flag();
  }
  if ((bits & kPackedBlendMode) != 0) {
    r.has_blend_mode = true;
    r.blend_mode = in.Signed();
  }
  if ((bits & kPackedStrokeOverprint) != 0) {
    r.has_stroke_overprint = true;
    r.stroke_overprint = in.Flag();
  }
  if ((bits & kPackedFillOverprint) != 0) {
    r.has_fill_overprint = true;
    r.fill_overprint = in.Flag();
  }
  if ((bits & kPackedRenderingIntent) != 0) {
    r.has_rendering_intent = true;
    r.rendering_intent = in.Signed();
  }
  r.has_soft_mask = (bits & kPackedSoftMask) != 0;
  return r;
}

}  // namespace scryva
