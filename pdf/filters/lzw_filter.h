#pragma once
// LZWDecode.

#include <cstdint>

#include "pdf/filters/predictor_filter.h"
#include "pdf/filters/stream_filter.h"

namespace scryva {

struct LzwParameters {
  // Codes widen one code early, as most encoders do; off exactly when this is not 1.
  int32_t early_change = 1;
};

// Variable-width codes of 9 to 12 bits, most significant bit first, with the clear code 256
// and the end-of-data code 257. A code beyond the table, the end-of-data code or the end of
// the input ends the data quietly; what was decoded up to there is delivered.
//
// A code makes its table entry when it is read (prefix = the code, length = its string's
// length + 1); the entry's last byte becomes known with the next code, as that code's first
// byte. Strings are written backwards by following the prefixes.
class LzwFilter final : public StreamFilter {
 public:
  LzwFilter(EngineContext& ctx, ProviderHandle upstream, const LzwParameters& parameters);
  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  struct Entry {
    uint16_t prefix;
    uint8_t length;  // of the entry's string; 255 stands for 255 or more
    uint8_t last;
  };
  // Entries for the codes 258 to 4096.
  static constexpr int kTableSize = 3839;

  // The next code, or kEndOfData when the input ends first; makes the code's table entry.
  int ReadCode();
  int FirstByte(int code) const;
  size_t StringLength(int code) const;
  // The entry made by the code before the current one gets its last byte.
  void CompletePreviousEntry(uint8_t first_byte);
  void ResetTable();

  int early_change_;
  int width_ = 9;
  int bits_used_ = 0;  // bits of the byte at the cursor already taken
  int entries_ = 0;    // made since the last clear code
  int growth_point_ = 0;
  int held_code_ = -1;       // read, but its string did not fit
  bool made_entry_ = false;  // the current code made an entry
  Entry table_[kTableSize] = {};
};

// Builds an LzwFilter over `provider`, followed by a PredictorFilter when `predictor` asks
// for one: LZW data takes the same predictors as Flate data.
void CreateLzwFilter(EngineContext& ctx, ProviderHandle& provider,
                     const LzwParameters& parameters = {},
                     const PredictorParameters& predictor = {});

}  // namespace scryva
