#include "fonts/programs/truetype_font_program.h"

#include <algorithm>
#include <cstdlib>

#include "fonts/programs/truetype_glyph_loader.h"
#include "fonts/programs/truetype_hinting.h"
#include "fonts/truetype_scaled_font.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

constexpr uint32_t kHeadMagic = 0x5F0F3CF5;

// unitsPerEm as 16.16; the few values too large for it saturate (such fonts draw nothing).
Fixed UnitsPerEmFixed(uint16_t units_per_em) {
  return units_per_em >= 0x8000 ? INT32_MAX : static_cast<Fixed>(units_per_em) << 16;
}

}  // namespace

TrueTypeFontProgram::TrueTypeFontProgram(EngineContext& ctx, DataSourceHandle data)
    : FontProgram(ctx, std::move(data)), directory_(ctx), hinting_arena_(ctx, 4096, 1024) {
  data_length_ = FontData()->Length();
  DataSourceStream stream(FontData(), 0);
  SeekFirstSfntFont(stream);
  const uint32_t version = ReadUInt32BE(stream);
  if (version != 0x00010000 && version != SfntTag("OTTO") && version != SfntTag("true") &&
      version != SfntTag("typ1")) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  ReadDirectory(stream);
  head_magic_valid_ = ReadHead(stream);
  ReadMaxp(stream);
  unusable_ = tables_.glyf == nullptr || tables_.loca == nullptr;
  ReadMetricsHeaders(stream);
  font_matrix_ = FixedMatrix{FixedDiv(kFixedOne, UnitsPerEmFixed(tables_.units_per_em)), 0, 0,
                             FixedDiv(kFixedOne, UnitsPerEmFixed(tables_.units_per_em)), 0, 0};
}

TrueTypeFontProgram::~TrueTypeFontProgram() = default;

void TrueTypeFontProgram::ReadDirectory(DataSourceStream& stream) {
  const uint32_t count = stream.ReadUInt16BE();
  SkipBytes(stream, 6);  // searchRange, entrySelector, rangeShift
  directory_.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SfntTableEntry entry;
    entry.tag = ReadUInt32BE(stream);
    entry.checksum = ReadUInt32BE(stream);
    entry.offset = ReadUInt32BE(stream);
    entry.length = ReadUInt32BE(stream);
    directory_.EmplaceBack(entry);
  }
  tables_.glyf = FindTable(SfntTag("glyf"));
  tables_.loca = FindTable(SfntTag("loca"));
}

const SfntTableEntry& TrueTypeFontProgram::RequireTable(uint32_t tag) const {
  const SfntTableEntry* entry = FindTable(tag);
  if (entry == nullptr) ThrowRuntimeError(Context(), kMalformed);
  return *entry;
}

bool TrueTypeFontProgram::ReadHead(DataSourceStream& stream) {
  const SfntTableEntry& head = RequireTable(SfntTag("head"));
  stream.Seek(uint64_t{head.offset} + 12);
  // A wrong magic number alone does not make the header unreadable: subsetters have written
  // fonts with it, every other reader draws them, and the fields after it decide whether the
  // outlines can be scaled.
  const bool magic_valid = ReadUInt32BE(stream) == kHeadMagic;
  tables_.head_flags = stream.ReadUInt16BE();
  tables_.units_per_em = stream.ReadUInt16BE();
  if (tables_.units_per_em == 0) ThrowRuntimeError(Context(), kMalformed);
  SkipBytes(stream, 16);  // created, modified
  tables_.x_min = static_cast<int16_t>(ReadInt16BE(stream));
  tables_.y_min = static_cast<int16_t>(ReadInt16BE(stream));
  tables_.x_max = static_cast<int16_t>(ReadInt16BE(stream));
  tables_.y_max = static_cast<int16_t>(ReadInt16BE(stream));
  SkipBytes(stream, 6);  // macStyle, lowestRecPPEM, fontDirectionHint
  tables_.index_to_loc_format = std::min<uint16_t>(stream.ReadUInt16BE(), 1);
  return magic_valid;
}

void TrueTypeFontProgram::ReadMaxp(DataSourceStream& stream) {
  const SfntTableEntry& maxp = RequireTable(SfntTag("maxp"));
  stream.Seek(maxp.offset);
  MaxProfile& p = tables_.maxp;
  if (ReadUInt32BE(stream) != 0x00010000) ThrowRuntimeError(Context(), kMalformed);
  p.num_glyphs = stream.ReadUInt16BE();
  if (p.num_glyphs == 0) ThrowRuntimeError(Context(), kMalformed);
  uint16_t* fields[] = {&p.max_points, &p.max_contours, &p.max_composite_points,
                        &p.max_composite_contours, &p.max_zones, &p.max_twilight_points,
                        &p.max_storage, &p.max_function_defs, &p.max_instruction_defs,
                        &p.max_stack_elements, &p.max_size_of_instructions,
                        &p.max_component_elements, &p.max_component_depth};
  for (uint16_t* field : fields) *field = stream.ReadUInt16BE();
  p.max_component_elements = std::max<uint16_t>(p.max_component_elements, 3);
  p.max_component_depth = std::max<uint16_t>(p.max_component_depth, 1);
}

void TrueTypeFontProgram::ReadMetricsHeaders(DataSourceStream& stream) {
  const SfntTableEntry* hhea = FindTable(SfntTag("hhea"));
  if (hhea != nullptr) {
    stream.Seek(uint64_t{hhea->offset} + 34);
    tables_.number_of_h_metrics = stream.ReadUInt16BE();
  }
  if (hhea == nullptr || tables_.number_of_h_metrics == 0) {
    unusable_ = true;
    return;
  }
  stream.Seek(uint64_t{hhea->offset} + 4);
  const int16_t hhea_ascender = static_cast<int16_t>(ReadInt16BE(stream));
  const int16_t hhea_descender = static_cast<int16_t>(ReadInt16BE(stream));
  tables_.line_descender = hhea_descender;
  if (const SfntTableEntry* os2 = FindTable(SfntTag("OS/2"))) {
    stream.Seek(uint64_t{os2->offset} + 68);
    tables_.ascender = static_cast<int16_t>(ReadInt16BE(stream));
    tables_.descender = static_cast<int16_t>(ReadInt16BE(stream));
  } else {
    tables_.ascender = hhea_ascender;
    tables_.descender = hhea_descender;
  }
  const SfntTableEntry* vhea = FindTable(SfntTag("vhea"));
  if (vhea != nullptr && FindTable(SfntTag("vmtx")) != nullptr) {
    stream.Seek(uint64_t{vhea->offset} + 34);
    tables_.number_of_v_metrics = stream.ReadUInt16BE();
    tables_.has_vertical_metrics = true;
  }

  const Fixed u = UnitsPerEmFixed(tables_.units_per_em);
  const Fixed m = FixedMul(u, 6553);
  const int32_t lowest = std::min<int32_t>(
      tables_.y_min, -std::max(std::abs(int32_t{tables_.descender}),
                               std::abs(int32_t{tables_.line_descender})));
  const int32_t highest = std::max<int32_t>(tables_.y_max, tables_.ascender);
  // Font units of -32768 less the margin lie below the 16.16 range: divide in 64 bits.
  const auto scaled = [&](int32_t units, Fixed margin) {
    return FixedDiv64(int64_t{units} * 65536 + margin, u);
  };
  tables_.normalised_box = {scaled(tables_.x_min, -m), scaled(lowest, -m),
                            scaled(tables_.x_max, m), scaled(highest, m)};
}

GlyphMetrics TrueTypeFontProgram::ReadGlyphMetrics(DataSourceStream& stream, uint32_t glyph,
                                                   int32_t y_max) const {
  GlyphMetrics metrics;
  // A record that would lie outside its table reads as 0.
  const auto read_pair = [&](const SfntTableEntry* table, uint32_t long_count, int32_t& advance,
                             int32_t& bearing) {
    if (table == nullptr || long_count == 0) return;
    const uint64_t long_record = uint64_t{std::min(glyph, long_count - 1)} * 4;
    if (long_record + 4 <= table->length) {
      stream.Seek(uint64_t{table->offset} + long_record);
      advance = stream.ReadUInt16BE();
    }
    const uint64_t bearing_at =
        glyph < long_count ? uint64_t{glyph} * 4 + 2 : uint64_t{long_count} * 4 + uint64_t{glyph - long_count} * 2;
    if (bearing_at + 2 <= table->length) {
      stream.Seek(uint64_t{table->offset} + bearing_at);
      bearing = ReadInt16BE(stream);
    }
  };
  read_pair(FindTable(SfntTag("hmtx")), tables_.number_of_h_metrics, metrics.advance_width,
            metrics.left_side_bearing);
  if (tables_.has_vertical_metrics) {
    read_pair(FindTable(SfntTag("vmtx")), tables_.number_of_v_metrics, metrics.advance_height,
              metrics.top_side_bearing);
  } else {
    metrics.advance_height = int32_t{tables_.ascender} - tables_.descender;
    metrics.top_side_bearing = int32_t{tables_.ascender} - y_max;
  }
  return metrics;
}

const TrueTypeSize& TrueTypeFontProgram::SizeFor(const FixedMatrix& h) {
  if (!size_ || size_->hinting_matrix != h) {
    size_ = MakeTrueTypeSize(h, tables_.units_per_em, (tables_.head_flags & 8) != 0);
  }
  return *size_;
}

GlyphZone& TrueTypeFontProgram::LoadZone() {
  if (load_zone_ == nullptr) {
    const MaxProfile& p = tables_.maxp;
    load_zone_ = NewGlyphZone(hinting_arena_, std::max(p.max_points, p.max_composite_points) + kPhantomPointCount,
                              std::max(p.max_contours, p.max_composite_contours));
    RefreshCacheCost();
  }
  return *load_zone_;
}

TrueTypeHinting* TrueTypeFontProgram::PrepareHinting(const TrueTypeSize& size) {
  if (!hinting_enabled_) return nullptr;
  if (hinting_ == nullptr) {
    DataSourceStream stream(FontData(), 0);
    hinting_ = std::make_unique<TrueTypeHinting>(*this, stream, hinting_arena_);
    RefreshCacheCost();
  }
  return hinting_->PrepareSize(size) ? hinting_.get() : nullptr;
}

void TrueTypeFontProgram::DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                                    const FixedMatrix& m) {
  const Fixed u = UnitsPerEmFixed(tables_.units_per_em);
  LoadTrueTypeGlyph(*this, path, residual, glyph, ConcatMatrix(FixedMatrix{u, 0, 0, u, 0, 0}, m));
}

bool TrueTypeFontProgram::HasCharMap() const { return FindTable(SfntTag("cmap")) != nullptr; }

size_t TrueTypeFontProgram::MemorySize() const {
  return FontProgram::MemorySize() - sizeof(FontProgram) + sizeof(*this) +
         directory_.Capacity() * sizeof(SfntTableEntry) + hinting_arena_.TotalBytes() +
         (hinting_ != nullptr ? hinting_->MemorySize() : 0);
}

CountedHandle<ScaledFont> TrueTypeFontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<TrueTypeScaledFont>(Context(), Context(), m, *this);
}

}  // namespace scryva
