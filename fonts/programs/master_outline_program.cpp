#include "fonts/programs/master_outline_program.h"

#include <algorithm>

#include "fonts/programs/charstring_interpreter.h"

namespace scryva {

namespace {

// The kept outlines of a family take some tens of kilobytes.
constexpr size_t kOutlineArenaBlock = 8192;
constexpr size_t kOutlineArenaLarge = 2048;

}  // namespace

MasterOutlineProgram::MasterOutlineProgram(EngineContext& ctx, DataSourceHandle data)
    : CffFontProgram(ctx, std::move(data)),
      outline_arena_(ctx, kOutlineArenaBlock, kOutlineArenaLarge),
      outlines_(ctx) {
  outlines_.Resize(GlyphCount());
}

void MasterOutlineProgram::DrawBlended(CharstringProgram& bending, DataSourceStream* stream,
                                       GlyphOutlineSink& path, const ResolvedGlyph& resolved,
                                       const FixedMatrix& matrix) {
  KeptOutline* kept = resolved.glyph < outlines_.Size() ? &outlines_[resolved.glyph] : nullptr;
  if (kept != nullptr && kept->state == OutlineState::kKept) {
    ReplayCharstringOutline(bending, path, {kept->words, kept->count}, *resolved.dict, matrix);
    return;
  }
  ++charstring_runs_;
  const CharstringLocation range = bending.CharstringRange(stream, resolved.glyph);
  if (kept == nullptr || kept->state == OutlineState::kNotKept) {
    RunCharstring(bending, stream, path, range, *resolved.dict, matrix, false, 0, 0);
    return;
  }
  CharstringOutlineRecord record(Context());
  RunAndRecordCharstring(bending, stream, path, range, *resolved.dict, matrix, record);
  if (!record.IsUsable()) {
    kept->state = OutlineState::kNotKept;
    return;
  }
  const std::span<const int32_t> words = record.Words();
  auto* copy = static_cast<int32_t*>(outline_arena_.Allocate(words.size() * sizeof(int32_t)));
  std::copy(words.begin(), words.end(), copy);
  kept->words = copy;
  kept->count = words.size();
  kept->state = OutlineState::kKept;
  RefreshCacheCost();
}

size_t MasterOutlineProgram::MemorySize() const {
  return CffFontProgram::MemorySize() + (sizeof(*this) - sizeof(CffFontProgram)) +
         outline_arena_.TotalBytes() + outlines_.Capacity() * sizeof(KeptOutline);
}

}  // namespace scryva
