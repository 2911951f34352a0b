#include "fonts/cmap/packed_cmap.h"

#include <algorithm>
#include <array>

#include "pdf/io/memory_block.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/engine_error.h"

namespace scryva {

extern const uint8_t kPackedCMapsJapan1[];
extern const uint8_t kPackedCMapsGb1[];
extern const uint8_t kPackedCMapsCns1[];
extern const uint8_t kPackedCMapsKorea1[];

namespace {

struct PackedCMapRow {
  int32_t ordering;
  const char* name;
  size_t offset;
  size_t length;
};

// {ordering, name, offset, length} rows written by tools/data/make_packed_cmaps.py.
constexpr PackedCMapRow kPackedCMapRows[] = {
#include "fonts/data/packed_cmaps.inc"
};
constexpr size_t kPackedCMapCount = std::size(kPackedCMapRows);

// Indexes 0 to 3 are followed by one newline, 4 to 7 by two, the rest by none.
constexpr const char* kPackedCMapKeywords[64] = {
#include "fonts/data/packed_cmap_keywords.inc"
};

constexpr const char* kUcsCMapNames[] = {nullptr, "Adobe-Japan1-UCS2", "Adobe-GB1-UCS2",
                                         "Adobe-CNS1-UCS2", "Adobe-Korea1-UCS2"};

const uint8_t* CollectionData(int32_t ordering) {
  switch (ordering) {
    case kJapan1Collection: return kPackedCMapsJapan1;
    case kGb1Collection: return kPackedCMapsGb1;
    case kCns1Collection: return kPackedCMapsCns1;
    case kKorea1Collection: return kPackedCMapsKorea1;
    default: return nullptr;
  }
}

PackedCMap RowCMap(const PackedCMapRow& row) {
  return PackedCMap{CollectionData(row.ordering) + row.offset, row.length, row.name};
}

PackedCMap FindIn(int32_t ordering, std::string_view name) {
  for (const PackedCMapRow& row : kPackedCMapRows) {
    if (row.ordering == ordering && name == row.name) return RowCMap(row);
  }
  return PackedCMap{};
}

}  // namespace

PackedCMap FindPackedCMap(int32_t ordering, std::string_view name) {
  if (ordering == kAnyCollection) {
    for (const int32_t each :
         {kJapan1Collection, kGb1Collection, kCns1Collection, kKorea1Collection}) {
      const PackedCMap found = FindIn(each, name);
      if (found.data != nullptr) return found;
    }
    return PackedCMap{};
  }
  if (ordering < kJapan1Collection || ordering > kKorea1Collection) return PackedCMap{};
  return FindIn(ordering, name);
}

PackedCMap FindUcsPackedCMap(int32_t ordering) {
  if (ordering < kJapan1Collection || ordering > kKorea1Collection) return PackedCMap{};
  return FindIn(ordering, kUcsCMapNames[ordering]);
}

std::span<const PackedCMap> AllPackedCMaps() {
  // Built on first use: the data pointers of the embedded arrays are not constants.
  static const std::array<PackedCMap, kPackedCMapCount> kAll = [] {
    std::array<PackedCMap, kPackedCMapCount> all{};
    for (size_t i = 0; i < kPackedCMapCount; ++i) all[i] = RowCMap(kPackedCMapRows[i]);
    return all;
  }();
  return kAll;
}

PackedCMapProvider::PackedCMapProvider(EngineContext& ctx, const uint8_t* data, size_t length)
    : ctx_(ctx),
      stream_(MakeAccounted<DataSourceStream>(
          ctx, MakeCounted<MemoryDataSource>(ctx, ctx, data, length), 0)),
      bits_(*stream_) {}

void PackedCMapProvider::Rewind() { ThrowRuntimeError(ctx_, kUnsupported); }

BlockHandle PackedCMapProvider::NextBlock() {
  length_ = 0;
  while (!ended_ && length_ + kLineLimit <= kBlockSize) Step();
  if (length_ == 0) {
    at_end_ = true;
    return MakeEmptyBlock(ctx_);
  }
  return MakeMemoryBlockCopy(ctx_, reinterpret_cast<const uint8_t*>(text_), length_);
}

void PackedCMapProvider::Step() {
  if (state_.lines_left > 0) {
    Line();
  } else {
    Record();
  }
}

void PackedCMapProvider::PutText(std::string_view text) {
  std::copy(text.begin(), text.end(), text_ + length_);
  length_ += text.size();
}

void PackedCMapProvider::PutHex(uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // printf's "%0*X": at least `digits` digits, more when the value needs them.
  int needed = 1;
  while (needed < 8 && (value >> (4 * needed)) != 0) ++needed;
  const int count = std::max(digits, needed);
  for (int i = count - 1; i >= 0; --i) {
    Put(i >= 8 ? '0' : kDigits[(value >> (4 * i)) & 15]);
  }
}

void PackedCMapProvider::Record() {
  switch (bits_.ReadBits(2)) {
    case 0:
      ended_ = true;
      return;
    case 1: {
      const uint32_t count = bits_.ReadBits(8);
      for (uint32_t i = 0; i < count; ++i) Put(static_cast<char>(bits_.ReadBits(8)));
      return;
    }
    case 2: {
      const uint32_t index = bits_.ReadBits(6);
      Put(' ');
      PutText(kPackedCMapKeywords[index]);
      if (index < 8) Put('\n');
      if (index >= 4 && index < 8) Put('\n');
      return;
    }
    default: {
      PackedLineState fresh;
      fresh.hex = bits_.ReadBits(1) != 0;
      fresh.range = bits_.ReadBits(1) != 0;
      fresh.lines_left = static_cast<int>(bits_.ReadBits(8));
      state_ = fresh;
      return;
    }
  }
}

void PackedCMapProvider::Line() {
  PackedLineState& s = state_;
  --s.lines_left;
  if (bits_.ReadBits(1) != 0) {
    for (;;) {
      const uint32_t selector = bits_.ReadBits(2);
      if (selector == 0) break;
      const uint32_t op = bits_.ReadBits(3);
      int& width = selector == 1 ? s.code_width : selector == 2 ? s.delta_width : s.range_width;
      if (op == 0) {
        s.code = 0;
      } else if (op == 1) {
        const uint32_t v = bits_.ReadBits(2);
        if (selector == 1) {
          s.code_bytes = static_cast<int>(v) + 1;
        } else {
          s.destination_bytes = v == 3 ? static_cast<int>(bits_.ReadBits(5)) : 1 << v;
        }
      } else if (op == 2) {
        width = 0;
      } else {
        width = std::min(32, width + (1 << (op - 3)));
      }
    }
  }
  s.code += bits_.ReadBits(s.code_width);
  uint8_t raw[32];
  if (s.destination_bytes < 5) {
    const uint32_t magnitude = bits_.ReadBits(s.delta_width);
    s.destination = bits_.ReadBits(1) != 0 ? s.destination - magnitude : s.destination + magnitude;
  } else {
    for (int i = 0; i < s.destination_bytes; ++i) raw[i] = static_cast<uint8_t>(bits_.ReadBits(8));
  }
  const uint32_t extent = s.range ? bits_.ReadBits(s.range_width) : 0;
  Put('<');
  PutHex(s.code, 2 * s.code_bytes);
  Put('>');
  if (s.range) {
    s.code += extent;
    Put('<');
    PutHex(s.code, 2 * s.code_bytes);
    Put('>');
  }
  if (s.destination_bytes >= 5) {
    Put('<');
    for (int i = 0; i < s.destination_bytes; ++i) PutHex(raw[i], 2);
    Put('>');
  } else if (s.hex) {
    Put('<');
    PutHex(s.destination, 2 * s.destination_bytes);
    Put('>');
  } else {
    const int32_t value = static_cast<int32_t>(s.destination);
    char digits[12];
    int count = 0;
    int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    Put(' ');
    if (value < 0) Put('-');
    while (count > 0) Put(digits[--count]);
  }
  Put('\n');
  s.code += 1;
  s.destination += extent;
}

ProviderHandle MakePackedCMapProvider(EngineContext& ctx, const PackedCMap& packed) {
  return MakeCounted<PackedCMapProvider>(ctx, ctx, packed.data, packed.length);
}

}  // namespace scryva
