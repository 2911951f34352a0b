#pragma once
// The cursor the profile parser reads with: big-endian fields at 64-bit offsets of one
// data source, with seeking.

#include <cstdint>

#include "pdf/io/data_source.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/fixed.h"

namespace scryva {

// Every read past the end of the data is runtime code 2.
class IccReader {
 public:
  IccReader(EngineContext& ctx, DataSourceHandle source);

  EngineContext& Context() const { return ctx_; }
  const DataSourceHandle& Source() const { return source_; }
  // The source's length, read once.
  uint64_t Length() const { return length_; }
  uint64_t Position() const { return stream_.Position(); }
  void Seek(uint64_t position) { stream_.Seek(position); }
  void Skip(uint64_t count) { stream_.Advance(count); }

  uint8_t ReadU8() { return stream_.ReadByte(); }
  uint16_t ReadU16() { return stream_.ReadUInt16BE(); }
  uint32_t ReadU32();
  // An s15Fixed16Number is bit for bit a 16.16 Fixed.
  Fixed ReadFixed() { return static_cast<Fixed>(ReadU32()); }

 private:
  EngineContext& ctx_;
  DataSourceHandle source_;
  uint64_t length_;
  DataSourceStream stream_;
};

}  // namespace scryva
