#pragma once
// The table directory and header values of an sfnt font file, read once when the program is
// built.

#include <cstdint>
#include <span>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/input_stream.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// One record of the table directory, as stored in the file.
struct SfntTableEntry {
  uint32_t tag = 0;
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

constexpr uint32_t SfntTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// The first entry with `tag`, or null.
const SfntTableEntry* FindSfntTable(std::span<const SfntTableEntry> tables, uint32_t tag);

// Moves the stream to the version field of the file's first font: the start, or for a
// TrueType collection ("ttcf") the first entry of its offset table (the collection's table
// offsets count from the start of the file as a single font's do). Returns that position.
// Runtime code 2 for a collection without fonts or data too short.
uint64_t SeekFirstSfntFont(DataSourceStream& stream);

// Big-endian fields; short data is the stream's runtime code 2.
int32_t ReadInt16BE(InputStream& stream);
uint32_t ReadUInt32BE(InputStream& stream);
// Skips `n` bytes that must be there.
void SkipBytes(InputStream& stream, size_t n);
// The next `n` bytes, contiguous and consumed; valid until the next read.
const uint8_t* TakeBytes(InputStream& stream, size_t n);

// The limits of "maxp", in file order after numGlyphs.
struct MaxProfile {
  uint32_t num_glyphs = 0;  // unsigned: fonts of more than 32,767 glyphs are common
  uint16_t max_points = 0;
  uint16_t max_contours = 0;
  uint16_t max_composite_points = 0;
  uint16_t max_composite_contours = 0;
  uint16_t max_zones = 0;
  uint16_t max_twilight_points = 0;
  uint16_t max_storage = 0;
  uint16_t max_function_defs = 0;
  uint16_t max_instruction_defs = 0;
  uint16_t max_stack_elements = 0;
  uint16_t max_size_of_instructions = 0;
  uint16_t max_component_elements = 0;
  uint16_t max_component_depth = 0;
};

// What the header tables say about the whole font.
struct SfntTables {
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // "head", font units
  uint16_t number_of_h_metrics = 0;
  uint16_t number_of_v_metrics = 0;
  bool has_vertical_metrics = false;
  int16_t ascender = 0;
  int16_t descender = 0;
  int16_t line_descender = 0;
  const SfntTableEntry* loca = nullptr;
  const SfntTableEntry* glyf = nullptr;
  uint16_t units_per_em = 0;
  uint16_t head_flags = 0;
  FixedRect normalised_box;  // em units, a tenth of an em larger on every side
  uint16_t index_to_loc_format = 0;  // 0 short offsets, 1 long
  MaxProfile maxp;
};

}  // namespace scryva
