#include "fonts/programs/truetype_hinting.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
#include "pdf/io/data_source_stream.h"

namespace scryva {

namespace {

HintingLimits LimitsOf(const MaxProfile& maxp, uint32_t cvt_count) {
  HintingLimits limits;
  limits.max_stack = maxp.max_stack_elements;
  limits.max_storage = maxp.max_storage;
  limits.max_function_defs = maxp.max_function_defs;
  limits.max_instruction_defs = maxp.max_instruction_defs;
  limits.cvt_count = cvt_count;
  return limits;
}

const SfntTableEntry* ReadableTable(const TrueTypeFontProgram& program, uint32_t tag, bool& readable) {
  const SfntTableEntry* table = program.FindTable(tag);
  if (table != nullptr && uint64_t{table->offset} + table->length > program.DataLength()) {
    readable = false;
    return nullptr;
  }
  return table;
}

std::vector<uint8_t> ReadTableBytes(DataSourceStream& stream, const SfntTableEntry* table) {
  if (table == nullptr || table->length == 0) return {};
  stream.Seek(table->offset);
  const uint8_t* bytes = TakeBytes(stream, table->length);
  return {bytes, bytes + table->length};
}

uint32_t CvtCount(const TrueTypeFontProgram& program) {
  const SfntTableEntry* cvt = program.FindTable(SfntTag("cvt "));
  if (cvt == nullptr || uint64_t{cvt->offset} + cvt->length > program.DataLength()) return 0;
  return cvt->length / 2;
}

// Whether the size matrix turns or stretches the glyphs, for GETINFO.
void RotationAndStretch(const FixedMatrix& s, bool& rotated, bool& stretched) {
  int64_t a = s.a, b = s.b, c = s.c, d = s.d;
  // Scale by a common power of two so the largest magnitude lies in 32.0..64.0: the
  // products below then stay exact in 64 bits.
  const int64_t largest = std::max({a < 0 ? -a : a, b < 0 ? -b : b, c < 0 ? -c : c, d < 0 ? -d : d});
  if (largest == 0) {
    rotated = stretched = false;
    return;
  }
  int64_t m = largest;
  int shift = 0;
  while (m >= (int64_t{64} << 16)) m >>= 1, ++shift;
  while (m < (int64_t{32} << 16)) m <<= 1, --shift;
  const auto norm = [&](int64_t v) { return shift >= 0 ? v >> shift : v << -shift; };
  a = norm(a), b = norm(b), c = norm(c), d = norm(d);
  if (a * c + b * d == 0) {
    rotated = (a != 0 || d != 0) && (b != 0 || c != 0);
    stretched = c * c + d * d != a * a + b * b;
  } else {
    rotated = a != 0 && b != 0;
    stretched = true;
  }
}

}  // namespace

TrueTypeHinting::TrueTypeHinting(const TrueTypeFontProgram& program, DataSourceStream& stream, Arena& arena)
    : state_(LimitsOf(program.Tables().maxp, CvtCount(program))) {
  const SfntTableEntry* fpgm = ReadableTable(program, SfntTag("fpgm"), tables_readable_);
  const SfntTableEntry* prep = ReadableTable(program, SfntTag("prep"), tables_readable_);
  if (tables_readable_) {
    font_program_ = ReadTableBytes(stream, fpgm);
    cvt_program_ = ReadTableBytes(stream, prep);
  }
  const uint32_t cvt_count = state_.limits.cvt_count;
  if (cvt_count != 0) {
    stream.Seek(program.FindTable(SfntTag("cvt "))->offset);
    cvt_units_.resize(cvt_count);
    for (int16_t& v : cvt_units_) v = static_cast<int16_t>(ReadInt16BE(stream));
  }
  const MaxProfile& maxp = program.Tables().maxp;
  twilight_points_ = std::max<uint32_t>(maxp.max_twilight_points, 1);
  twilight_ = NewGlyphZone(arena, twilight_points_, 1);
  state_.twilight = twilight_;
}

void TrueTypeHinting::BeginGlyph() {
  ResetTwilightContour();
  if (state_.glyph_wrote_tables) {
    state_.cvt = cvt_after_prep_;
    state_.storage = storage_after_prep_;
    state_.glyph_wrote_tables = false;
  }
}

void TrueTypeHinting::ResetTwilightContour() {
  twilight_->contour_count = 1;
  twilight_->point_count = twilight_points_;
  twilight_->contour_start[0] = 0;
  twilight_->contour_end[0] = static_cast<uint16_t>(twilight_points_ - 1);
}

bool TrueTypeHinting::PrepareSize(const TrueTypeSize& size) {
  if (have_size_ && size.hinting_matrix == size_matrix_) return size_usable_;
  have_size_ = true;
  size_matrix_ = size.hinting_matrix;
  size_usable_ = false;
  if (!tables_readable_) return false;
  state_.ppem = static_cast<uint16_t>(std::clamp<int32_t>(size.integer_ppem, 0, 0xFFFF));
  state_.point_size = 72;
  state_.x_scaler = size.x_scaler;
  state_.y_scaler = size.y_scaler;
  state_.larger_scaler = size.larger_scaler;
  state_.x_ratio = size.x_ratio;
  state_.y_ratio = size.y_ratio;
  state_.square_pixels = size.square_pixels;
  state_.measure_scaled = false;
  state_.glyph_zone = GlyphZone{};
  RotationAndStretch(size.size_matrix, state_.rotated, state_.stretched);
  if (!font_program_done_) {
    // The font program runs once; when it fails, the font is never hinted.
    font_program_done_ = true;
    report_.font_program_code = RunHintingProgram(state_, font_program_, kFontProgramKind).code;
  }
  if (report_.font_program_code != kHintingOk || state_.ppem < 2) return false;
  for (uint32_t i = 0; i < state_.cvt.size(); ++i) {
    state_.cvt[i] = i < cvt_units_.size() ? ScaleValue(size.larger_scaler, cvt_units_[i]) : 0;
  }
  GlyphZone& t = *twilight_;
  for (int32_t* coordinates : {t.current_x, t.current_y, t.scaled_x, t.scaled_y, t.unscaled_x, t.unscaled_y}) {
    std::memset(coordinates, 0, twilight_points_ * sizeof(int32_t));
  }
  std::memset(t.on_curve, 0, twilight_points_);
  std::memset(t.touched, 0, twilight_points_);
  ResetTwilightContour();
  // The CVT program starts from the documented defaults; what it leaves becomes the
  // defaults of every glyph program at this size.
  state_.defaults = GraphicsStateBlock{};
  report_.cvt_program_code = RunHintingProgram(state_, cvt_program_, kCvtProgramKind).code;
  if (report_.cvt_program_code != kHintingOk) return false;
  if ((state_.live.instruction_control & 2) == 0) state_.defaults = state_.live;
  cvt_after_prep_ = state_.cvt;
  storage_after_prep_ = state_.storage;
  state_.glyph_wrote_tables = false;
  size_usable_ = true;
  return true;
}

uint32_t TrueTypeHinting::RunGlyphProgram(std::span<const uint8_t> code, const GlyphZone& zone,
                                          bool measure_scaled) {
  state_.glyph_zone = zone;
  state_.measure_scaled = measure_scaled;
  const uint32_t result = RunHintingProgram(state_, code, kGlyphProgramKind).code;
  state_.glyph_zone = GlyphZone{};
  if (result != kHintingOk) {
    ++report_.glyph_failures;
    report_.last_glyph_code = result;
    const uint32_t codes = static_cast<uint32_t>(std::size(report_.glyph_failures_by_code));
    ++report_.glyph_failures_by_code[std::min<uint32_t>(result - 0x1100, codes - 1)];
  }
  return result;
}

size_t TrueTypeHinting::MemorySize() const {
  return sizeof(*this) + font_program_.capacity() + cvt_program_.capacity() + cvt_units_.capacity() * 2 +
         (cvt_after_prep_.capacity() + storage_after_prep_.capacity()) * sizeof(int32_t) +
         (state_.stack.capacity() + state_.storage.capacity() + state_.cvt.capacity()) * sizeof(int32_t) +
         (state_.functions.capacity() + state_.instruction_defs.capacity()) * sizeof(FunctionDef);
}

}  // namespace scryva
