#include "content/display_list/display_list.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "content/display_list/display_list_recorder.h"
#include "content/resources/packed_ext_gstate.h"

namespace scryva {
namespace {

// Allocations larger than this share of a block get blocks of their own.
constexpr size_t kListArenaLargeShare = 4;
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kExtGStatesPerBlock = 64;

uint64_t ExtGStateHash(const uint32_t* packed, size_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= packed[i];
    hash *= 1099511628211ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace

DisplayList::DisplayList(EngineContext& ctx, ContentScopeHandle scope, Arena* stream_arena,
                         const Layout& layout)
    : ctx_(ctx),
      own_arena_(ctx, layout.arena_block, layout.arena_block / kListArenaLargeShare),
      stream_arena_(stream_arena != nullptr ? stream_arena : &own_arena_),
      opcodes_(*stream_arena_, layout.bytes_per_block),
      operand_bytes_(*stream_arena_, layout.bytes_per_block),
      words_(*stream_arena_, layout.words_per_block),
      points_(*stream_arena_, layout.points_per_block),
      objects_(*stream_arena_, layout.objects_per_block),
      scope_(std::move(scope)) {
  recorder_ = MakeCounted<DisplayListRecorder>(ctx, ctx, *this);
}

DisplayList::~DisplayList() = default;

void DisplayList::RecordMore(PathSink* sink) {
  if (IsComplete()) return;
  // The chunk keeps the recorder alive even when it completes the list.
  const CountedHandle<DisplayListRecorder> recorder = recorder_;
  ++chunks_recorded_;
  recorder->RecordChunk(sink);
  if (complete_) recorder_ = CountedHandle<DisplayListRecorder>();
}

size_t DisplayList::RecorderMemorySize() const {
  return IsComplete() ? 0 : recorder_->MemorySize();
}

void DisplayList::RecordAll() {
  while (!IsComplete()) RecordMore(nullptr);
}

void DisplayList::AppendName(std::string_view name) {
  const size_t length = std::min(name.size(), kMaxNameBytes);
  operand_bytes_.PushBack(static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) operand_bytes_.PushBack(static_cast<uint8_t>(name[i]));
}

uint32_t DisplayList::AppendObject(uint8_t opcode, RecordedOperator* object) {
  const auto index = static_cast<uint32_t>(objects_.Count());
  opcodes_.PushBack(opcode);
  words_.PushBack(index);
  objects_.PushBack(object);
  return index;
}

void DisplayList::AppendMatrixOperator(uint8_t opcode, const FixedMatrix& matrix) {
  opcodes_.PushBack(opcode);
  for (Fixed value : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty}) {
    AppendFixed(value);
  }
}

void DisplayList::AppendForm(std::string_view name, const FixedMatrix& matrix,
                             const FixedRect& box) {
  opcodes_.PushBack(kOpForm);
  AppendName(name);
  for (Fixed value : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty}) {
    AppendFixed(value);
  }
  for (Fixed value : {box.x0, box.y0, box.x1, box.y1}) AppendFixed(value);
}

void DisplayList::AppendBox(const FixedRect& box) {
  const FixedRect stored{TruncateToPointPrecision(box.x0), TruncateToPointPrecision(box.y0),
                         box.x1, box.y1};
  for (Fixed value : {stored.x0, stored.y0, stored.x1, stored.y1}) AppendFixed(value);
  // The record's position is known once all four words are in.
  ChunkedIterator<uint32_t> at = words_.end();
  at.Advance(-4);
  last_box_ = stored;
  last_box_at_ = at;
  has_last_box_ = true;
}

void DisplayList::WidenLastBox(const FixedRect& box) {
  if (!has_last_box_) return;
  const FixedRect widened{std::min(last_box_.x0, TruncateToPointPrecision(box.x0)),
                          std::min(last_box_.y0, TruncateToPointPrecision(box.y0)),
                          std::max(last_box_.x1, box.x1), std::max(last_box_.y1, box.y1)};
  // Paths in a run mostly lie inside the box already (a repeated clip always does).
  if (widened == last_box_) return;
  last_box_ = widened;
  ChunkedIterator<uint32_t> at = last_box_at_;
  for (Fixed value : {last_box_.x0, last_box_.y0, last_box_.x1, last_box_.y1}) {
    *at = static_cast<uint32_t>(value);
    ++at;
  }
}

void DisplayList::AppendPathPaint(uint32_t point_count, bool stroke, int32_t fill_rule,
                                  int32_t clip_rule, const FixedRect& box) {
  const uint32_t flags = kPathWordNewBox | EncodePathFlags(stroke, fill_rule, clip_rule);
  opcodes_.PushBack(kOpPaintPath);
  words_.PushBack(point_count | flags << 24);
  AppendBox(box);
  ++path_paint_count_;
}

void DisplayList::AppendPathPaintByPosition(uint64_t position, bool stroke, int32_t fill_rule,
                                            int32_t clip_rule, const FixedRect& box) {
  uint32_t flags = kPathWordByPosition | EncodePathFlags(stroke, fill_rule, clip_rule);
  const bool new_box = !has_last_box_ || path_paint_count_ % kPathsPerBox == 0;
  if (new_box) flags |= kPathWordNewBox;
  const bool long_position = position >= kShortPositionLimit;
  opcodes_.PushBack(kOpPaintPath);
  if (long_position) {
    words_.PushBack((flags | kPathWordLongPosition) << 24);
  } else {
    words_.PushBack(static_cast<uint32_t>(position) | flags << 24);
  }
  if (new_box) {
    AppendBox(box);
  } else {
    WidenLastBox(box);
  }
  if (long_position) {
    words_.PushBack(static_cast<uint32_t>(position >> 32));
    words_.PushBack(static_cast<uint32_t>(position));
  }
  ++path_paint_count_;
}

void DisplayList::AppendClipPathRun(uint32_t count, bool by_position, const FixedRect& box) {
  // A stored path always begins a box; one by position when the count reaches a multiple
  // of kPathsPerBox. Later by-position records widen the box the last of them began.
  const uint32_t to_multiple = (kPathsPerBox - path_paint_count_ % kPathsPerBox) % kPathsPerBox;
  const bool new_box = !by_position || !has_last_box_ || to_multiple < count;
  opcodes_.PushBack(kOpClipPathRun);
  words_.PushBack(count | (new_box ? kPathWordNewBox << 24 : 0));
  if (new_box) {
    AppendBox(box);
  } else {
    WidenLastBox(box);
  }
  path_paint_count_ += count;
}

uint32_t DisplayList::FindEqualExtGState(const uint32_t* packed, size_t length,
                                         size_t& slot) const {
  const HeapVector<uint32_t>& index = *ext_gstate_index_;
  const size_t mask = index.Size() - 1;
  slot = ExtGStateHash(packed, length) & mask;
  while (index[slot] != 0) {
    // The header holds the length: equal headers, records of one length.
    const uint32_t* kept = ext_gstates_->At(index[slot] - 1);
    if (kept[0] == packed[0] && std::memcmp(kept, packed, length * sizeof(uint32_t)) == 0) {
      return index[slot];
    }
    slot = (slot + 1) & mask;
  }
  return 0;
}

void DisplayList::GrowExtGStateIndex() {
  // At most two slots in three used, so that probes stay short.
  const size_t states = ext_gstates_->Count();
  if (ext_gstate_index_ && (states + 1) * 3 <= ext_gstate_index_->Size() * 2) return;
  const size_t capacity = std::bit_ceil((states + 1) * 3 / 2 + 1);
  HeapVector<uint32_t> grown(ctx_, capacity);
  grown.Resize(capacity);
  const size_t mask = capacity - 1;
  uint32_t number = 0;
  for (const uint32_t* kept : *ext_gstates_) {
    size_t slot = ExtGStateHash(kept, PackedExtGStateLength(kept)) & mask;
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = ++number;
  }
  ext_gstate_index_ = std::move(grown);
}

uint32_t DisplayList::AddExtGState(const ParsedExtGState& record) {
  uint32_t packed[kMaxPackedExtGStateWords];
  PackExtGState(record, packed);
  const size_t length = PackedExtGStateLength(packed);
  if (!ext_gstates_) ext_gstates_.emplace(*stream_arena_, kExtGStatesPerBlock);
  // Everything that may run out of memory comes before the state is numbered, so that a
  // failed gs leaves the table and its index as they were.
  GrowExtGStateIndex();
  size_t slot = 0;
  if (const uint32_t shared = FindEqualExtGState(packed, length, slot)) return shared - 1;
  auto* kept = static_cast<uint32_t*>(stream_arena_->Allocate(length * sizeof(uint32_t)));
  std::memcpy(kept, packed, length * sizeof(uint32_t));
  ext_gstates_->PushBack(kept);
  const auto number = static_cast<uint32_t>(ext_gstates_->Count());
  (*ext_gstate_index_)[slot] = number;
  return number - 1;
}

std::optional<uint32_t> DisplayList::FindExtGState(uint32_t entry) const {
  if (entry >= ext_gstate_entries_ || ext_gstate_by_entry_[entry] == 0) return std::nullopt;
  return ext_gstate_by_entry_[entry] - 1;
}

void DisplayList::RememberExtGState(uint32_t entry, size_t entry_count, uint32_t index) {
  if (ext_gstate_by_entry_ == nullptr) {
    ext_gstate_by_entry_ =
        static_cast<uint32_t*>(stream_arena_->Allocate(entry_count * sizeof(uint32_t)));
    std::fill_n(ext_gstate_by_entry_, entry_count, 0u);
    ext_gstate_entries_ = entry_count;
  }
  if (entry < ext_gstate_entries_) ext_gstate_by_entry_[entry] = index + 1;
}

size_t DisplayList::ExtGStateIndexBytes() const {
  return ext_gstate_index_ ? ext_gstate_index_->Capacity() * sizeof(uint32_t) : 0;
}

}  // namespace scryva
