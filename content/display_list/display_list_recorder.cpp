#include "content/display_list/display_list_recorder.h"

#include <cstring>

#include "colour/color_space_family.h"
#include "content/display_list/inline_image_op.h"
#include "content/marked/marked_content_op.h"
#include "content/resources/blend_intent_names.h"
#include "content/resources/parsed_ext_gstate.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/structured_values.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/time_slice_meter.h"
#include "runtime/try_frame.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// Operand values of one chunk's scan, per block of the operand stack.
constexpr size_t kOperandsPerBlock = 10;
// A clip path recorded as a repeat, unparsed, is charged as one token of the scan would be.
constexpr int32_t kWorkPerRepeatedPath = 10'000;
// The count byte of SC, SCN, sc and scn cannot say more.
constexpr size_t kMaxColorComponents = 255;

// Times one recording chunk and hands its ticks to the list's sink when the chunk ends, the
// error of a failed or cancelled chunk unwinding included. Without a sink it does nothing.
class ChunkRecordingTimer {
 public:
  ChunkRecordingTimer(EngineContext& ctx, RecordingTimeSink* sink)
      : sink_(sink), meter_(ctx, sink != nullptr ? &ticks_ : nullptr, nullptr) {
    meter_.Start();
  }
  ChunkRecordingTimer(const ChunkRecordingTimer&) = delete;
  ChunkRecordingTimer& operator=(const ChunkRecordingTimer&) = delete;
  ~ChunkRecordingTimer() {
    meter_.End();
    if (sink_ != nullptr) sink_->ChargeRecordingTime(ticks_);
  }

 private:
  RecordingTimeSink* sink_;
  uint64_t ticks_ = 0;
  TimeSliceMeter meter_;
};

constexpr int32_t kPageOrPath = kPageLevel | kPathUnderConstruction;
constexpr int32_t kPagePathOrClip = kPageLevel | kPathUnderConstruction | kClipPending;
constexpr int32_t kPagePathOrText = kPageLevel | kPathUnderConstruction | kInTextObject;
constexpr int32_t kPageOrText = kPageLevel | kInTextObject;
// Text positioning and showing: inside a text object, and also at page level, where other
// readers draw text shown outside BT ... ET with the text matrices as they stand.
constexpr int32_t kTextPlacement = kPageOrText;

// Adds without undefined overflow, wrapping.
Fixed WrappingAdd(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool IsNumber(const PdfValue& value) {
  return value.type == kValueInteger || value.type == kValueReal ||
         value.type == kValueOverflowInteger;
}

template <class T>
void TruncateTo(ChunkedSequence<T>& sequence, size_t count) {
  while (sequence.Count() > count) sequence.PopBack();
}

}  // namespace

DisplayListRecorder::DisplayListRecorder(EngineContext& ctx, DisplayList& list)
    : ContentOperatorSink(ctx), list_(list), lock_(ctx, 1), cache_(ctx) {
  OpenContentAt(0);
  MarkCommitted();
}

void DisplayListRecorder::OpenContentAt(uint64_t position) {
  provider_ = list_.Scope().OpenContents();
  ResetStream(provider_, position);
}

size_t DisplayListRecorder::MemorySize() const {
  size_t size = sizeof(*this) + cache_.MemorySize();
  if (const InputStream* stream = OwnedStream()) size += sizeof(*stream);
  if (provider_) size += provider_->MemorySize();
  return size;
}

void DisplayListRecorder::RecordChunk(PathSink* sink) {
  if (list_.complete_) return;
  SemaphoreLock lock(lock_);
  // Another task may have completed the recording while this one waited.
  if (list_.complete_) return;
  EngineContext& ctx = Context();
  // Timed from here, not while it waited for the lock: another chunk's time is not this one's.
  const ChunkRecordingTimer timer(ctx, list_.time_sink_);
  Arena& arena = ctx.CurrentTask().TransientArena();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    if (restart_) {
      SetGraphicsState(resume_.state);
      SetClipRule(resume_.clip_rule);
      OpenContentAt(resume_.position);
      MarkCommitted();
      restart_ = false;
    }
    ArenaCheckpoint checkpoint(arena);
    sink_ = sink;
    if (!RecordClipPathRun()) {
      ChunkedSequence<PdfValue> values(arena, kOperandsPerBlock);
      OperandStack stack(values, arena);
      Scan(stack);
    }
    // Completing here, rather than at the next chunk, releases the recorder before the
    // form the chunk ended at is drawn: a chain of nested forms that each end with the next
    // one then holds no recorder per open form.
    if (OnlyWhitespaceLeft()) list_.Complete();
  });
  sink_ = nullptr;
  if (!error) return;
  RollBack();
  // A quiet error stops the work for now, and memory may come back: either way the list
  // stays restartable at its last committed operator rather than cut there for good.
  if (IsQuietError(*error) || error->IsRuntime(kOutOfMemory)) {
    restart_ = true;
    ThrowError(ctx, *error);
  }
  list_.stored_error_ = *error;
  list_.stored_error_position_ = resume_.position;
  list_.Complete();
}

void DisplayListRecorder::RememberPosition() {
  operator_position_ = OwnedStream()->Position();
  operator_compatibility_depth_ = CompatibilityDepth();
}

void DisplayListRecorder::RequireState(int32_t mask) {
  if ((GraphicsState() & mask) != 0) return;
  SetFailureKind(kMalformedPlacement);
  ThrowRuntimeError(Context(), kMalformed);
}

void DisplayListRecorder::RequireTextPlacement() {
  RequireState(kTextPlacement);
  if (GraphicsState() == kPageLevel) NoteRepaired(kMalformedPlacement);
}

void DisplayListRecorder::NoteRepaired(MalformedOperatorKind kind) {
  list_.malformed_operators_ |= kind;
}

void DisplayListRecorder::OnOperatorDropped(MalformedOperatorKind kind) {
  // Every operator that writes records commits them last, and path construction writes only
  // points: what lies beyond the last commit in the three record streams is the dropped
  // operator's own. The points of the path under construction stay.
  TruncateTo(list_.opcodes_, resume_.opcodes);
  TruncateTo(list_.operand_bytes_, resume_.bytes);
  TruncateTo(list_.words_, resume_.words);
  list_.malformed_operators_ |= kind;
  ++dropped_operators_;
  // A path begun after it is re-read from after it.
  RememberPosition();
}

void DisplayListRecorder::MarkCommitted() {
  resume_.position = OwnedStream()->Position();
  resume_.state = GraphicsState();
  resume_.clip_rule = ClipRule();
  resume_.opcodes = list_.opcodes_.Count();
  resume_.bytes = list_.operand_bytes_.Count();
  resume_.words = list_.words_.Count();
  resume_.points = list_.points_.Count();
  resume_.opcode_at = list_.opcodes_.end();
  resume_.bytes_at = list_.operand_bytes_.end();
  resume_.words_at = list_.words_.end();
  // Only the operator just committed may be repeated unparsed.
  repeated_clip_.Forget();
}

void DisplayListRecorder::RollBack() {
  TruncateTo(list_.opcodes_, resume_.opcodes);
  TruncateTo(list_.operand_bytes_, resume_.bytes);
  TruncateTo(list_.words_, resume_.words);
  TruncateTo(list_.points_, resume_.points);
}

void DisplayListRecorder::Commit(bool lookup, size_t lookup_words) {
  if (lookup) {
    const uint8_t opcode = *resume_.opcode_at;
    const size_t byte_count = list_.operand_bytes_.Count() - resume_.bytes;
    size_t word_count = list_.words_.Count() - resume_.words;
    if (word_count > lookup_words) word_count = lookup_words;
    const int index = FindOrAddRecentOperator(cache_, opcode, resume_.bytes_at, byte_count,
                                              resume_.words_at, word_count);
    if (index >= 0) {
      *resume_.opcode_at = static_cast<uint8_t>(kOpFirstRepeat + index);
      TruncateTo(list_.operand_bytes_, resume_.bytes);
      ChunkedIterator<uint32_t> looked_up_end = resume_.words_at;
      looked_up_end.Advance(static_cast<std::ptrdiff_t>(word_count));
      list_.words_.EraseRange(resume_.words_at, looked_up_end);
    }
  }
  MarkCommitted();
}

bool DisplayListRecorder::SetValue(int32_t mask, uint8_t opcode, Fixed value) {
  RememberPosition();
  RequireState(mask);
  list_.AppendOpcode(opcode);
  list_.AppendFixed(value);
  Commit(true);
  return true;
}

// --- General graphics state

bool DisplayListRecorder::SaveState() {
  RememberPosition();
  RequireState(kPagePathOrClip);
  list_.AppendOpcode(kOpSaveState);
  Commit(false);
  ++saved_states_;
  return false;
}

bool DisplayListRecorder::RestoreState() {
  RememberPosition();
  RequireState(kPageOrPath);
  list_.AppendOpcode(kOpRestoreState);
  Commit(false);
  // A Q without its q is kept: the replay draws on with the state as it stands.
  if (saved_states_ == 0) NoteRepaired(kMalformedPlacement);
  if (saved_states_ > 0) --saved_states_;
  return false;
}

bool DisplayListRecorder::ConcatMatrix(const FixedMatrix& matrix) {
  RememberPosition();
  RequireState(kPagePathOrText);
  // All six words are written before the lookup, so that nothing can fail once the cache has
  // changed; a repeat drops a b c d and keeps e f.
  list_.AppendMatrixOperator(kOpConcatMatrix, matrix);
  Commit(true, 4);
  return true;
}

bool DisplayListRecorder::SetLineWidth(Fixed width) {
  return SetValue(kPagePathOrText, kOpLineWidth, width);
}

bool DisplayListRecorder::SetLineCap(int32_t cap) {
  RememberPosition();
  RequireState(kPagePathOrText);
  list_.AppendOpcode(kOpLineCap);
  list_.AppendByte(static_cast<uint8_t>(cap));
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetLineJoin(int32_t join) {
  RememberPosition();
  RequireState(kPagePathOrText);
  list_.AppendOpcode(kOpLineJoin);
  list_.AppendByte(static_cast<uint8_t>(join));
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetMiterLimit(Fixed limit) {
  return SetValue(kPagePathOrText, kOpMiterLimit, limit);
}

bool DisplayListRecorder::SetDash(const PdfContainer& array, Fixed phase) {
  RememberPosition();
  RequireState(kPageOrText);
  EngineContext& ctx = Context();
  bool all_zero = true;
  for (const PdfValue& element : array.values) {
    const Fixed dash = NumberToFixed(ctx, element);
    if (dash < 0) ThrowRuntimeError(ctx, kMalformed);
    if (dash != 0) all_zero = false;
  }
  if (array.Count() != 0 && all_zero) ThrowRuntimeError(ctx, kMalformed);
  list_.AppendOpcode(kOpDash);
  list_.AppendFixed(phase);
  list_.AppendWord(static_cast<uint32_t>(array.Count()));
  for (const PdfValue& element : array.values) list_.AppendFixed(NumberToFixed(ctx, element));
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetRenderingIntent(const PdfName& name) {
  RememberPosition();
  RequireState(kPageOrText);
  list_.AppendOpcode(kOpRenderingIntent);
  list_.AppendByte(static_cast<uint8_t>(RenderingIntentFromName(name.Text())));
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetFlatness(Fixed flatness) {
  return SetValue(kPageOrText, kOpFlatness, flatness);
}

bool DisplayListRecorder::SetExtGState(const PdfName& name) {
  RememberPosition();
  SetFailureKind(kMalformedResource);
  const std::optional<ResourceEntryPlace> place =
      FindResourceEntryPlace(list_.Scope(), "ExtGState", name.Text());
  std::optional<uint32_t> index;
  if (place) index = list_.FindExtGState(place->number);
  if (!index) {
    EngineContext& ctx = Context();
    const PdfObject dictionary =
        LookupResourceDictionary(ctx, list_.Scope(), "ExtGState", name.Text());
    ParsedExtGState parsed;
    ReadExtGState(parsed, list_.StreamArena(), dictionary);
    index = list_.AddExtGState(parsed);
    if (place) list_.RememberExtGState(place->number, place->count, *index);
  }
  list_.AppendOpcode(kOpExtGState);
  list_.AppendWord(*index);
  Commit(true);
  return true;
}

// --- Paths

void DisplayListRecorder::BeginPath(bool clear_sink) {
  // An earlier path that was never painted leaves nothing behind.
  TruncateTo(list_.points_, path_start_count_);
  path_position_ = operator_position_;
  box_reset_ = true;
  path_start_count_ = list_.points_.Count();
  if (clear_sink && sink_ != nullptr && sink_->path != nullptr) sink_->path->Clear();
  path_copy_.count = 0;
  path_copy_.whole = true;
  path_begun_ = true;
  // A path begun after W (a clip rule pending from before its bytes) is not read alone.
  path_start_ = {GraphicsState() == kPageLevel, list_.opcodes_.Count(), dropped_operators_,
                 operator_compatibility_depth_};
}

uint64_t DisplayListRecorder::RecordedPathPosition() {
  if (!path_copy_.whole) return path_position_;
  const size_t bytes = path_copy_.count * sizeof(PackedPathPoint);
  if (last_copy_.whole && last_copy_.count == path_copy_.count &&
      std::memcmp(last_copy_.points.data(), path_copy_.points.data(), bytes) == 0) {
    return last_copy_position_;
  }
  last_copy_ = path_copy_;
  last_copy_position_ = path_position_;
  return path_position_;
}

void DisplayListRecorder::GrowPointBounds(Fixed x, Fixed y) {
  if (box_reset_) {
    path_box_ = FixedRect{x, y, WrappingAdd(x, 4), WrappingAdd(y, 4)};
    box_reset_ = false;
    return;
  }
  if (x < path_box_.x0) path_box_.x0 = x;
  if (y < path_box_.y0) path_box_.y0 = y;
  if (x > path_box_.x1) path_box_.x1 = x;
  if (y > path_box_.y1) path_box_.y1 = y;
}

void DisplayListRecorder::AddPoint(Fixed x, Fixed y, PathPointKind kind) {
  if (kind != kPointClose) GrowPointBounds(x, y);
  // Each copy is stored from the register (see PackedPointBits).
  const uint64_t point = PackedPointBits(x, y, kind);
  if (!PathIsByPosition()) {
    StorePackedPoint(list_.points_.EmplaceBack(), point);
    return;
  }
  if (path_copy_.count < kComparedPathPoints) {
    StorePackedPoint(path_copy_.points[path_copy_.count++], point);
  } else {
    path_copy_.whole = false;
  }
  if (sink_ != nullptr && sink_->path != nullptr) {
    StorePackedPoint(sink_->path->Points().EmplaceBack(), point);
  }
}

const PackedPathPoint* DisplayListRecorder::LastPoint() {
  if (!PathIsByPosition()) {
    if (list_.points_.IsEmpty()) ThrowRuntimeError(Context(), kMalformed);
    return &list_.points_.Back();
  }
  if (sink_ == nullptr || sink_->path == nullptr || sink_->path->Points().IsEmpty()) {
    return nullptr;
  }
  return &sink_->path->Points().Back();
}

bool DisplayListRecorder::MoveTo(Fixed x, Fixed y) {
  RequireState(kPagePathOrClip);
  if (GraphicsState() != kPathUnderConstruction) BeginPath();
  SetGraphicsState(kPathUnderConstruction);
  AddPoint(x, y, kPointMove);
  return true;
}

bool DisplayListRecorder::LineTo(Fixed x, Fixed y) {
  RequireState(kPageOrPath);
  AddPoint(x, y, kPointLine);
  return true;
}

bool DisplayListRecorder::CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  RequireState(kPathUnderConstruction);
  AddPoint(x1, y1, kPointCurve);
  AddPoint(x2, y2, kPointCurve);
  AddPoint(x3, y3, kPointCurve);
  return true;
}

bool DisplayListRecorder::CurveToV(Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  RequireState(kPathUnderConstruction);
  // The current point as stored. A path recorded by position without a sink keeps no
  // points: its first control point is the current point, which its box already holds.
  if (const PackedPathPoint* current = LastPoint()) {
    AddPoint(PackedPointX(*current), PackedPointY(*current), kPointCurve);
  } else {
    path_copy_.whole = false;
  }
  AddPoint(x2, y2, kPointCurve);
  AddPoint(x3, y3, kPointCurve);
  return true;
}

bool DisplayListRecorder::CurveToY(Fixed x1, Fixed y1, Fixed x3, Fixed y3) {
  RequireState(kPathUnderConstruction);
  AddPoint(x1, y1, kPointCurve);
  AddPoint(x3, y3, kPointCurve);
  AddPoint(x3, y3, kPointCurve);
  return true;
}

bool DisplayListRecorder::ClosePath() {
  RequireState(kPagePathOrClip);
  AddPoint(0, 0, kPointClose);
  return true;
}

bool DisplayListRecorder::AppendRectangle(Fixed x, Fixed y, Fixed width, Fixed height) {
  RequireState(kPagePathOrClip);
  if (GraphicsState() != kPathUnderConstruction) BeginPath();
  SetGraphicsState(kPathUnderConstruction);
  // Corners past the number range stop at its edge, as any clamped operand does: wrapped
  // round, a rectangle reaching past +32767 would turn back across the whole page.
  const Fixed right = FixedAddSaturated(x, width);
  const Fixed top = FixedAddSaturated(y, height);
  if (right != int64_t{x} + width || top != int64_t{y} + height) {
    NoteRepaired(kMalformedClampedNumbers);
  }
  AddPoint(x, y, kPointMove);
  AddPoint(right, y, kPointLine);
  AddPoint(right, top, kPointLine);
  AddPoint(x, top, kPointLine);
  AddPoint(0, 0, kPointClose);
  return true;
}

bool DisplayListRecorder::SetClip(int32_t rule) {
  RequireState(kPageOrPath);
  SetGraphicsState(kClipPending);
  SetClipRule(rule);
  return true;
}

bool DisplayListRecorder::PaintPath(bool stroke, int32_t fill_rule) {
  RememberPosition();
  if (!path_begun_) BeginPath();
  RequireState(kPagePathOrClip);
  const bool read_alone = path_start_.fresh && list_.opcodes_.Count() == path_start_.opcodes &&
                          dropped_operators_ == path_start_.dropped &&
                          CompatibilityDepth() == path_start_.compatibility_depth;
  path_start_.fresh = false;
  const size_t point_count = list_.points_.Count() - path_start_count_;
  const bool by_position = PathIsByPosition();
  const int32_t clip_rule = ClipRule();
  if (by_position) {
    const uint64_t position = RecordedPathPosition();
    list_.AppendPathPaintByPosition(position, stroke, fill_rule, clip_rule, path_box_);
    if (sink_ != nullptr) sink_->position = static_cast<int64_t>(position);
  } else {
    if (point_count >= kMaxStoredPathPoints) ThrowRuntimeError(Context(), kUnsupported);
    list_.AppendPathPaint(static_cast<uint32_t>(point_count), stroke, fill_rule, clip_rule,
                          path_box_);
    if (sink_ != nullptr) sink_->position = -1;
  }
  path_start_count_ = list_.points_.Count();
  SetClipRule(kClipNone);
  SetGraphicsState(kPageLevel);
  Commit(false);
  if (read_alone && !stroke && fill_rule == kFillNone && clip_rule != kClipNone) {
    last_clip_ = {by_position, path_box_};
    repeated_clip_.Remember(*OwnedStream(), path_position_);
  }
  return false;
}

bool DisplayListRecorder::RecordClipPathRun() {
  if (!repeated_clip_.IsRemembered()) return false;
  const LastClipPath clip = last_clip_;
  // A repeat in another form than the path it repeats (the stored points reaching their
  // limit between them), or one whose points were not all kept, is parsed.
  if (PathIsByPosition() != clip.by_position || (clip.by_position && !path_copy_.whole)) {
    repeated_clip_.Forget();
    return false;
  }
  const uint32_t count = repeated_clip_.SkipRepeats(*OwnedStream(), kMaxClipPathRun);
  if (count == 0) return false;
  // Charged as the repeats' first tokens would be, in steps that cannot overflow.
  EngineContext& ctx = Context();
  for (uint32_t left = count; left != 0;) {
    const uint32_t step = left < 100 ? left : 100;
    ChargeWorkBudget(ctx, static_cast<int32_t>(step) * kWorkPerRepeatedPath);
    left -= step;
  }
  // The next path is read from where the last repeat ended, before any white space that
  // looking for one more skipped.
  operator_position_ = repeated_clip_.LastRepeatEnd();
  operator_compatibility_depth_ = CompatibilityDepth();
  // A sink being filled holds what the last repeat would leave in it: the path, labelled
  // with the position it is recorded at (by position, every repeat's is the last one's).
  if (clip.by_position && sink_ != nullptr) {
    const auto position = static_cast<int64_t>(last_copy_position_);
    if (sink_->path != nullptr && sink_->position != position) {
      sink_->path->Clear();
      for (size_t i = 0; i < path_copy_.count; ++i) sink_->path->AppendPoint(path_copy_.points[i]);
    }
    sink_->position = position;
  } else if (sink_ != nullptr) {
    if (sink_->path != nullptr) sink_->path->Clear();
    sink_->position = -1;
  }
  list_.AppendClipPathRun(count, clip.by_position, clip.box);
  Commit(false);
  return true;
}

// --- XObjects, images, shadings

bool DisplayListRecorder::DoXObject(const PdfName& name) {
  RememberPosition();
  RequireState(kPageOrPath);
  SetFailureKind(kMalformedResource);
  EngineContext& ctx = Context();
  const PdfObject xobject =
      LookupResourceDictionary(ctx, list_.Scope(), "XObject", name.Text());
  const std::string_view subtype = xobject.GetName("Subtype").NameText();
  if (subtype == "Image") {
    list_.AppendOpcode(kOpImage);
    list_.AppendName(name.Text());
    Commit(true);
    return false;
  }
  if (subtype == "Form") {
    // A form without content data (a dictionary that no stream follows) draws nothing.
    if (ValueAsDictionary(ctx, xobject.Value()).stream_position <= 0) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    const FixedMatrix matrix = ReadMatrixOrIdentity(xobject.GetOptionalArray("Matrix"));
    const PdfObject bbox = xobject.GetArray("BBox");
    // As stored: the replay normalises what it needs.
    const FixedRect box{bbox.FixedAt(0), bbox.FixedAt(1), bbox.FixedAt(2), bbox.FixedAt(3)};
    list_.AppendForm(name.Text(), matrix, box);
    Commit(false);
    return false;
  }
  // PostScript XObjects and unknown kinds draw nothing.
  Commit(false);
  return true;
}

bool DisplayListRecorder::InlineImage(const PdfValue& dictionary, InputStream& stream) {
  RememberPosition();
  InlineImageOp* op = RecordInlineImage(Context(), list_.StreamArena(),
                                        list_.Scope().Resources(), dictionary, stream);
  list_.AppendObject(kOpRecordedObject, op);
  Commit(false);
  return false;
}

bool DisplayListRecorder::PaintShading(const PdfName& name) {
  RememberPosition();
  // A shading that is not in the resources paints nothing.
  SetFailureKind(kMalformedResource);
  LookupResource(Context(), list_.Scope(), "Shading", name.Text());
  list_.AppendOpcode(kOpShading);
  list_.AppendName(name.Text());
  Commit(true);
  return false;
}

// --- Colour

bool DisplayListRecorder::SetColorSpace(bool stroke, const PdfName& name) {
  RememberPosition();
  RequireState(kPagePathOrText);
  // A name that is neither a family nor a ColorSpace resource leaves the space as it was,
  // rather than failing where the space is first used.
  if (LookupColorSpaceFamily(name.Text(), false) == kColorFamilyNamed) {
    SetFailureKind(kMalformedResource);
    LookupResource(Context(), list_.Scope(), "ColorSpace", name.Text());
  }
  list_.AppendOpcode(kOpColorSpace);
  list_.AppendByte(stroke ? 1 : 0);
  list_.AppendName(name.Text());
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetDeviceColor(int32_t family, bool stroke, OperandStack& stack) {
  RememberPosition();
  RequireState(kPagePathOrText);
  const int count = family == kDeviceGrayFamily ? 1 : family == kDeviceRgbFamily ? 3 : 4;
  // The numbers on top, at most `count`; fewer are the first components and the rest are 0,
  // as SC and sc take too few (none, or another operand on top: dropped).
  Fixed popped[4];
  int given = 0;
  while (given < count && !stack.IsEmpty() && IsNumber(stack.Top())) {
    popped[given++] = PopOperandFixed(stack);
  }
  if (given == 0) ThrowRuntimeError(Context(), kMalformed);
  if (given < count) NoteRepaired(kMalformedOperands);
  Fixed components[4] = {};
  for (int i = 0; i < given; ++i) components[i] = popped[given - 1 - i];
  list_.AppendOpcode(static_cast<uint8_t>(kOpGray + family));
  list_.AppendByte(stroke ? 1 : 0);
  for (int i = 0; i < count; ++i) list_.AppendFixed(components[i]);
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetColor(bool stroke, bool pattern, OperandStack& stack) {
  RememberPosition();
  const PdfName* pattern_name = nullptr;
  if (pattern && !stack.IsEmpty() && stack.Top().type == kValueName) {
    pattern_name = stack.Top().payload.name;
    stack.Pop();
  }
  // Popped top first; recorded bottom first. One more than the count byte holds is refused.
  Fixed components[kMaxColorComponents + 1];
  size_t count = 0;
  while (!stack.IsEmpty() && IsNumber(stack.Top())) {
    if (count == kMaxColorComponents) ThrowRuntimeError(Context(), kMalformed);
    components[count++] = PopOperandFixed(stack);
  }
  // Without a component or a pattern name the operator says nothing: the colour stays.
  if (count == 0 && pattern_name == nullptr) ThrowRuntimeError(Context(), kMalformed);
  list_.AppendOpcode(kOpColor);
  list_.AppendByte(static_cast<uint8_t>((stroke ? kColorStrokeFlag : 0) |
                                        (pattern_name != nullptr ? kColorPatternFlag : 0)));
  if (pattern_name != nullptr) list_.AppendName(pattern_name->Text());
  list_.AppendByte(static_cast<uint8_t>(count));
  for (size_t i = count; i > 0; --i) list_.AppendFixed(components[i - 1]);
  Commit(true);
  return true;
}

// --- Text

bool DisplayListRecorder::BeginText() {
  RememberPosition();
  // A BT inside a text object starts a new one, as other readers take it: the text
  // matrices start again, so the open object ends first.
  if (GraphicsState() == kInTextObject) {
    list_.AppendOpcode(kOpEndText);
    SetGraphicsState(kPageLevel);
    Commit(false);
    NoteRepaired(kMalformedPlacement);
  }
  RequireState(kPageOrPath);
  list_.AppendOpcode(kOpBeginText);
  SetGraphicsState(kInTextObject);
  Commit(false);
  return false;
}

bool DisplayListRecorder::EndText() {
  RememberPosition();
  RequireState(kInTextObject);
  list_.AppendOpcode(kOpEndText);
  SetGraphicsState(kPageLevel);
  Commit(false);
  return false;
}

bool DisplayListRecorder::SetCharSpacing(Fixed value) {
  return SetValue(kPageOrText, kOpCharSpacing, value);
}
bool DisplayListRecorder::SetWordSpacing(Fixed value) {
  return SetValue(kPageOrText, kOpWordSpacing, value);
}
bool DisplayListRecorder::SetHorizontalScaling(Fixed factor) {
  return SetValue(kPageOrText, kOpHorizontalScaling, factor);
}
bool DisplayListRecorder::SetLeading(Fixed value) {
  return SetValue(kPageOrText, kOpLeading, value);
}
bool DisplayListRecorder::SetTextRise(Fixed value) {
  return SetValue(kPageOrText, kOpTextRise, value);
}

bool DisplayListRecorder::SetFont(Fixed size, const PdfName& name) {
  RememberPosition();
  RequireState(kPageOrText);
  list_.AppendOpcode(kOpFont);
  list_.AppendName(name.Text());
  list_.AppendFixed(size);
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetTextRenderMode(int32_t mode) {
  RememberPosition();
  if (mode < 0 || mode > 7) ThrowRuntimeError(Context(), kMalformed);
  RequireState(kPageOrText);
  list_.AppendOpcode(kOpTextRenderMode);
  list_.AppendByte(static_cast<uint8_t>(mode));
  Commit(true);
  return true;
}

bool DisplayListRecorder::MoveText(Fixed tx, Fixed ty) {
  RememberPosition();
  RequireTextPlacement();
  list_.AppendOpcode(kOpMoveText);
  list_.AppendFixed(tx);
  list_.AppendFixed(ty);
  Commit(true);
  return true;
}

bool DisplayListRecorder::MoveTextSetLeading(Fixed tx, Fixed ty) {
  RememberPosition();
  RequireTextPlacement();
  list_.AppendOpcode(kOpMoveTextSetLeading);
  list_.AppendFixed(tx);
  list_.AppendFixed(ty);
  Commit(true);
  return true;
}

bool DisplayListRecorder::SetTextMatrix(const FixedMatrix& matrix) {
  RememberPosition();
  RequireTextPlacement();
  list_.AppendMatrixOperator(kOpTextMatrix, matrix);
  Commit(true, 4);
  return true;
}

bool DisplayListRecorder::NextLine() {
  RememberPosition();
  RequireTextPlacement();
  list_.AppendOpcode(kOpNextLine);
  Commit(false);
  return true;
}

const uint8_t* DisplayListRecorder::CopyBytes(const uint8_t* bytes, size_t length) {
  auto* copy = static_cast<uint8_t*>(list_.StreamArena().Allocate(length == 0 ? 1 : length));
  if (length != 0) std::memcpy(copy, bytes, length);
  return copy;
}

bool DisplayListRecorder::RecordTextObject(RecordedOperator* object) {
  list_.AppendObject(kOpRecordedObject, object);
  Commit(false);
  return true;
}

bool DisplayListRecorder::ShowText(const PdfString& text) {
  RememberPosition();
  RequireTextPlacement();
  const auto length = static_cast<size_t>(text.length);
  return RecordTextObject(
      list_.StreamArena().New<TextShowOp>(CopyBytes(text.Bytes(), length), length, false));
}

bool DisplayListRecorder::NextLineShowText(const PdfString& text) {
  RememberPosition();
  RequireTextPlacement();
  const auto length = static_cast<size_t>(text.length);
  return RecordTextObject(
      list_.StreamArena().New<TextShowOp>(CopyBytes(text.Bytes(), length), length, true));
}

bool DisplayListRecorder::NextLineShowTextSpaced(const PdfString& text, Fixed word_spacing,
                                                 Fixed char_spacing) {
  RememberPosition();
  RequireTextPlacement();
  const auto length = static_cast<size_t>(text.length);
  return RecordTextObject(list_.StreamArena().New<QuoteShowOp>(
      CopyBytes(text.Bytes(), length), length, word_spacing, char_spacing));
}

bool DisplayListRecorder::ShowTextArray(const PdfContainer& array) {
  RememberPosition();
  RequireTextPlacement();
  EngineContext& ctx = Context();
  // The elements are read twice, to size the packed array and to fill it: one allocation
  // whatever the array's length.
  const auto element_of = [&](const PdfValue& value) {
    TextArrayElement element;
    if (value.type == kValueString) {
      element.type = TextArrayElement::kString;
      element.length = static_cast<uint32_t>(value.payload.string->length);
      element.bytes = value.payload.string->Bytes();
    } else if (value.type == kValueInteger || value.type == kValueReal) {
      element.number = NumberToFixed(ctx, value);
    } else {
      ThrowRuntimeError(ctx, kMalformed);
    }
    return element;
  };
  size_t size = 0;
  for (const PdfValue& value : array.values) size += PackedElementSize(element_of(value));
  Arena& arena = list_.StreamArena();
  auto* packed = static_cast<uint8_t*>(arena.Allocate(size == 0 ? 1 : size));
  uint8_t* out = packed;
  for (const PdfValue& value : array.values) out = PackTextArrayElement(element_of(value), out);
  return RecordTextObject(arena.New<TextArrayOp>(PackedTextArray(packed, size, array.Count())));
}

// --- Marked content

bool DisplayListRecorder::BeginMarkedContent(const PdfValue* properties) {
  RememberPosition();
  EngineContext& ctx = Context();
  MarkedContentOp* op = nullptr;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    op = BuildMarkedContentOp(ctx, list_.StreamArena(), list_.Scope(), properties);
  });
  if (error) {
    // Properties that cannot be used still open a section, so that its EMC stays paired.
    if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
    list_.malformed_operators_ |= kMalformedResource;
    op = BuildMarkedContentOp(ctx, list_.StreamArena(), list_.Scope(), nullptr);
  }
  list_.AppendObject(kOpRecordedObject, op);
  Commit(false);
  ++marked_sections_;
  return false;
}

bool DisplayListRecorder::EndMarkedContent() {
  RememberPosition();
  list_.AppendOpcode(kOpEndMarkedContent);
  Commit(false);
  // An EMC without its BMC is kept: the replay closes nothing with it.
  if (marked_sections_ == 0) NoteRepaired(kMalformedPlacement);
  if (marked_sections_ > 0) --marked_sections_;
  return false;
}

}  // namespace scryva
