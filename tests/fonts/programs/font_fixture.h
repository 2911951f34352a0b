#pragma once
// Font data in memory for the font tests: the bytes stay alive as long as the fixture.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/programs/cff_font_program.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/counted_handle.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {

class FontBytes {
 public:
  FontBytes(EngineContext& ctx, std::vector<uint8_t> bytes)
      : bytes_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))),
        source_(MakeCounted<MemoryDataSource>(ctx, ctx, bytes_->data(), bytes_->size())) {}
  const DataSourceHandle& Source() const { return source_; }
  const std::vector<uint8_t>& Bytes() const { return *bytes_; }

 private:
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  DataSourceHandle source_;
};

// The whole file, or nothing when it cannot be read.
inline std::optional<std::vector<uint8_t>> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline constexpr char kUrwOpenTypeDir[] = "/usr/share/fonts/opentype/urw-base35";
inline constexpr char kUrwType1Dir[] = "/usr/share/fonts/type1/urw-base35";

// The font's program as the loader detects its format; call it on an engine task. Empty when
// the format is not known.
inline FontProgramHandle LoadDetectedFontProgram(EngineContext& ctx, const FontBytes& bytes) {
  FontProgramHandle program;
  CreateFontProgram(program, DetectFontFormat(ctx, bytes.Source()), ctx, bytes.Source(), false);
  return program;
}

// Builds a CFF program directly, so that its errors reach the test.
inline CountedHandle<CffFontProgram> MakeCffProgram(EngineContext& ctx, const FontBytes& bytes) {
  return MakeCounted<CffFontProgram>(ctx, ctx, bytes.Source());
}

}  // namespace scryva::testing
