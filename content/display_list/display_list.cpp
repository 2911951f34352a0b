#include "content/display_list/display_list.h"

#include <algorithm>
#include <cstring>

#include "content/display_list/display_list_recorder.h"

namespace scryva {
namespace {

// Allocations larger than this share of a block get blocks of their own.
constexpr size_t kListArenaLargeShare = 4;
constexpr size_t kMaxNameBytes = 255;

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

std::optional<uint32_t> DisplayList::FindExtGState(std::string_view name) const {
  const ExtGStateNode* node = ext_gstates_.Find(name);
  if (node == nullptr) return std::nullopt;
  return node->index;
}

void DisplayList::AddExtGState(std::string_view name, uint32_t index) {
  auto* copy = static_cast<char*>(stream_arena_->Allocate(name.size() + 1));
  std::memcpy(copy, name.data(), name.size());
  copy[name.size()] = '\0';
  ExtGStateNode* node = stream_arena_->New<ExtGStateNode>();
  node->name = std::string_view(copy, name.size());
  node->index = index;
  ext_gstates_.InsertOrReplace(node, node->name);
}

}  // namespace scryva
