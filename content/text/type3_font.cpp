#include "content/text/type3_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list.h"
#include "content/text/glyph_proc_scope.h"
#include "content/text/type3_font_program.h"
#include "content/text/type3_glyph_renderer.h"
#include "fonts/font_code_map.h"
#include "fonts/scaled_font.h"
#include "fonts/simple_font.h"
#include "pdf/objects/object_cursors.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/stream_data.h"
#include "pdf/objects/structured_values.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// The head of a procedure is six numbers and "d1"; this many bytes hold any sane head.
constexpr size_t kGlyphHeadBytes = 512;

bool IsWhiteSpace(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

// Reads the head bytes of a procedure's decoded data.
size_t ReadHead(const PdfObject& procedure, uint8_t* out, size_t capacity) {
  ProviderHandle provider = OpenStreamData(procedure);
  size_t length = 0;
  while (length < capacity) {
    const BlockHandle block = provider->NextBlock();
    if (block->Length() == 0) break;
    const size_t take = std::min(capacity - length, block->Length());
    std::memcpy(out + length, block->Data(), take);
    length += take;
  }
  return length;
}

class HeadReader {
 public:
  HeadReader(const uint8_t* data, size_t length) : at_(data), end_(data + length) {}

  void SkipSpaceAndComments() {
    while (at_ < end_) {
      if (IsWhiteSpace(*at_)) {
        ++at_;
      } else if (*at_ == '%') {
        while (at_ < end_ && *at_ != '\r' && *at_ != '\n') ++at_;
      } else {
        return;
      }
    }
  }
  // A number token at the reader, as 16.16 (saturated); false when none starts here.
  bool ReadNumber(Fixed& out) {
    if (at_ >= end_) return false;
    const uint8_t first = *at_;
    if (!(std::isdigit(first) || first == '+' || first == '-' || first == '.')) return false;
    bool negative = false;
    if (first == '+' || first == '-') {
      negative = first == '-';
      ++at_;
    }
    double value = 0;
    double scale = 0;
    while (at_ < end_ && (std::isdigit(*at_) || *at_ == '.')) {
      if (*at_ == '.') {
        if (scale != 0) break;
        scale = 1;
      } else if (scale == 0) {
        value = value * 10 + (*at_ - '0');
      } else {
        scale /= 10;
        value += scale * (*at_ - '0');
      }
      ++at_;
    }
    if (negative) value = -value;
    value = std::clamp(value * kFixedOne, -2147483648.0, 2147483647.0);
    out = static_cast<Fixed>(value);
    return true;
  }
  bool StartsWith(std::string_view word) const {
    return static_cast<size_t>(end_ - at_) >= word.size() &&
           std::memcmp(at_, word.data(), word.size()) == 0;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

}  // namespace

bool ParseGlyphHead(const PdfObject& procedure, Fixed& wx, FixedRect& box) {
  uint8_t head[kGlyphHeadBytes];
  const size_t length = ReadHead(procedure, head, sizeof(head));
  HeadReader reader(head, length);
  Fixed numbers[6] = {};
  for (Fixed& n : numbers) {
    reader.SkipSpaceAndComments();
    if (!reader.ReadNumber(n)) return false;
  }
  reader.SkipSpaceAndComments();
  if (!reader.StartsWith("d1")) return false;
  wx = numbers[0];
  box = FixedRect{numbers[2], numbers[3], numbers[4], numbers[5]};
  return true;
}

Type3Font::Type3Font(const PdfObject& dictionary, const FontResources& resources,
                     const Type3GlyphRenderer& renderer)
    : PdfFont(dictionary),
      resources_(resources),
      renderer_(&renderer),
      char_procs_(dictionary.Context()),
      font_matrix_(kIdentityMatrix) {
  EngineContext& ctx = dictionary.Context();
  char_procs_ = dictionary.Get("CharProcs").AsDictionary();
  for (DictCursor cursor(char_procs_); !cursor.AtEnd(); ++cursor) ++entry_count_;
  font_matrix_ = ReadMatrix(dictionary.GetArray("FontMatrix"));
  SetSymbolic(true);
  BuildCodeMap();
  MeasureGlyphBoxes();
  if (!bounds_unknown_ && dictionary.Get("Resources").IsNull()) TestRunProcedures();
  if (!bounds_unknown_) {
    program_ = MakeCounted<Type3FontProgram>(ctx, ctx, *this);
  }
}

Type3Font::~Type3Font() {
  if (program_) static_cast<Type3FontProgram&>(*program_).DetachFont();
}

void Type3Font::BuildCodeMap() {
  EngineContext& ctx = Context();
  SingleByteCodeMap* map = NewAccounted<SingleByteCodeMap>(ctx);
  InstallCodeMap(map);
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // A null name first: glyph values are 1-based positions among the CharProcs keys.
  const uint32_t count = entry_count_ + 1;
  auto* names = static_cast<const char**>(arena.Allocate(count * sizeof(const char*)));
  names[0] = nullptr;
  uint32_t i = 1;
  for (DictCursor cursor(char_procs_); !cursor.AtEnd() && i < count; ++cursor, ++i) {
    // An entry that is no stream (null, a number, a missing object) is no glyph: codes
    // naming it draw nothing, as though the name were absent.
    const DictEntry entry = cursor.GetEntry();
    if (!entry.value.IsStream()) {
      names[i] = nullptr;
      continue;
    }
    const std::string_view key = entry.key;
    char* copy = static_cast<char*>(arena.Allocate(key.size() + 1));
    std::memcpy(copy, key.data(), key.size());
    copy[key.size()] = '\0';
    names[i] = copy;
  }
  for (; i < count; ++i) names[i] = nullptr;
  MapEncodingToGlyphs(*map, names, count, Dictionary(), FontProgramHandle(), true);
  // The first coefficient of FontMatrix scales Widths; 0.001 selects the thousandths rule.
  LoadWidths(*map, Dictionary(), 0, font_matrix_.a);
}

void Type3Font::MeasureGlyphBoxes() {
  bool first = true;
  for (DictCursor cursor(char_procs_); !cursor.AtEnd(); ++cursor) {
    const DictEntry entry = cursor.GetEntry();
    if (!entry.value.IsStream()) continue;
    Fixed wx = 0;
    FixedRect box;
    if (!ParseGlyphHead(entry.value, wx, box)) {
      // A one-unit square of text space stands for glyphs of unknown extent.
      bounds_unknown_ = true;
      const Fixed s = MatrixAreaScale(font_matrix_);
      const Fixed unit = s > 0 ? FixedDiv(kFixedOne, s) : kFixedOne;
      glyph_box_ = FixedRect{0, 0, unit, unit};
      break;
    }
    if (box.x0 > box.x1) std::swap(box.x0, box.x1);
    if (box.y0 > box.y1) std::swap(box.y0, box.y1);
    if (first) {
      glyph_box_ = box;
      first = false;
    } else {
      glyph_box_.x0 = std::min(glyph_box_.x0, box.x0);
      glyph_box_.y0 = std::min(glyph_box_.y0, box.y0);
      glyph_box_.x1 = std::max(glyph_box_.x1, box.x1);
      glyph_box_.y1 = std::max(glyph_box_.y1, box.y1);
    }
  }
  text_box_ = TransformRectBounds(glyph_box_, font_matrix_);
}

void Type3Font::TestRunProcedures() {
  EngineContext& ctx = Context();
  const IntRect box = RoundRectOutward(text_box_);
  // The run has no resources at all: a procedure that names one (a font, an image, a
  // shading...) leaves it out, and must be run as a procedure where the page's resources are
  // at hand, as a failed run does.
  bool whole = true;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    DictCursor cursor(char_procs_);
    for (uint32_t glyph = 1; glyph <= entry_count_ && whole; ++glyph) {
      if (!cursor.EntryAt(glyph - 1).value.IsStream()) continue;
      whole = renderer_->RenderProcedure(*this, glyph, font_matrix_, box, nullptr,
                                         OptionalObject(), nullptr);
    }
  });
  if (error && error->code == kCancelled && std::strcmp(error->domain, kRuntimeDomain) == 0) {
    ThrowError(ctx, *error);
  }
  if (error || !whole) bounds_unknown_ = true;
}

void Type3Font::GlyphBoxOffsets(const FixedMatrix& m, FixedPoint& top,
                                FixedPoint& bottom) const {
  FixedMatrix through = ConcatMatrix(font_matrix_, m);
  through.tx = 0;
  through.ty = 0;
  top = TransformPoint(through, {0, glyph_box_.y1});
  bottom = TransformPoint(through, {0, glyph_box_.y0});
}

size_t Type3Font::MemorySize() const {
  return sizeof(*this) + (CodeMap() != nullptr ? CodeMap()->MemorySize() : 0) +
         (program_ ? program_->MemorySize() : 0);
}

OptionalObject Type3Font::FontResourcesEntry() const {
  return Dictionary().GetOptionalDictionary("Resources");
}

PdfObject Type3Font::GlyphProcedure(uint32_t glyph) const {
  EngineContext& ctx = Context();
  if (glyph == 0 || glyph > entry_count_) ThrowRuntimeError(ctx, kMalformed);
  DictCursor cursor(char_procs_);
  const PdfObject procedure = cursor.EntryAt(glyph - 1).value;
  if (!procedure.IsStream()) ThrowRuntimeError(ctx, kMalformed);
  return procedure;
}

void Type3Font::RunGlyphProc(ContentConsumer& consumer, uint32_t glyph,
                             const OptionalObject& inherited) const {
  if (glyph == 0) return;
  EngineContext& ctx = Context();
  const PdfObject procedure = GlyphProcedure(glyph);
  const ContentScopeHandle scope =
      MakeCounted<GlyphProcScope>(ctx, procedure, FontResourcesEntry(), inherited);
  DisplayList list(ctx, scope);
  consumer.RunNestedList(list);
}

}  // namespace scryva
