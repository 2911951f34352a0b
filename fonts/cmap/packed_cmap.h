#pragma once
// The built-in CMaps of the character collections, kept packed in the program's data, and
// the provider that expands them back into CMap text for the parser.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pdf/io/bit_input.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/accounted_memory.h"

namespace scryva {

// Character collections by ordering index; 0 is any other collection.
inline constexpr int32_t kAnyCollection = 0;
inline constexpr int32_t kJapan1Collection = 1;
inline constexpr int32_t kGb1Collection = 2;
inline constexpr int32_t kCns1Collection = 3;
inline constexpr int32_t kKorea1Collection = 4;

struct PackedCMap {
  const uint8_t* data = nullptr;  // null: not built in
  size_t length = 0;
  std::string_view name;
};

// The packed CMap `name` of a collection: ordering 1 to 4 searches that collection only, 0
// searches Japan1, then GB1, then CNS1, then Korea1; anything else finds nothing.
PackedCMap FindPackedCMap(int32_t ordering, std::string_view name);
// The -UCS2 CMap (CIDs to UTF-16) of a collection, found by its index, never by a name made
// from a file's Registry bytes. Nothing for ordering 0 or an unknown index.
PackedCMap FindUcsPackedCMap(int32_t ordering);
// Every built-in CMap, for tests and benchmarks.
std::span<const PackedCMap> AllPackedCMaps();

// The line state of a block of packed lines.
struct PackedLineState {
  uint32_t code = 0;         // Q
  uint32_t destination = 0;  // D
  int code_bytes = 0;        // K
  int destination_bytes = 0; // L: below 5 a number, else raw bytes
  int code_width = 0;        // Wc
  int range_width = 0;       // Wr
  int delta_width = 0;       // Wd
  bool hex = false;          // H
  bool range = false;        // R
  int lines_left = 0;        // N
};

// Expands packed bytes into CMap text, a few lines per block, reading strictly forward:
// nothing like the whole text is ever held. Reads past the end of the packed bytes are
// runtime code 2; Rewind is code 5.
class PackedCMapProvider final : public BlockProvider {
 public:
  PackedCMapProvider(EngineContext& ctx, const uint8_t* data, size_t length);

  BlockHandle NextBlock() override;
  void Rewind() override;
  bool IsAtEnd() const override { return at_end_; }
  size_t MemorySize() const override { return sizeof(*this); }

  // The longest text one step writes, and the block a call fills up to.
  static constexpr size_t kLineLimit = 263;
  static constexpr size_t kBlockSize = 4096;

 private:
  void Step();
  void Record();
  void Line();
  void Put(char c) { text_[length_++] = c; }
  void PutText(std::string_view text);
  void PutHex(uint32_t value, int digits);

  EngineContext& ctx_;
  AccountedPtr<DataSourceStream> stream_;
  BitInput bits_;
  PackedLineState state_;
  bool ended_ = false;
  bool at_end_ = false;
  size_t length_ = 0;
  char text_[kBlockSize];
};

ProviderHandle MakePackedCMapProvider(EngineContext& ctx, const PackedCMap& packed);

}  // namespace scryva
