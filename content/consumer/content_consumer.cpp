#include "content/consumer/content_consumer.h"

#include <algorithm>

#include "content/marked/optional_content.h"
#include "content/resources/parsed_ext_gstate.h"
#include "fonts/font_cache.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/resource_lookup.h"
#include "runtime/arena.h"
#include "runtime/continued_work_task.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "runtime/unwind_guard.h"

namespace scryva {
namespace {

// -value, saturated: a leading of 0x80000000 must not overflow.
Fixed NegateSaturated(Fixed value) {
  return value == INT32_MIN ? kFixedMax : -value;
}

// Puts the consumer's previous state back when a nested run ends or unwinds.
class StateRestorer {
 public:
  StateRestorer(ContentConsumer& consumer, GraphicsState* state)
      : consumer_(consumer), previous_(consumer.ExchangeState(state)) {}
  StateRestorer(const StateRestorer&) = delete;
  StateRestorer& operator=(const StateRestorer&) = delete;
  ~StateRestorer() { consumer_.ExchangeState(previous_); }

 private:
  ContentConsumer& consumer_;
  GraphicsState* previous_;
};

// Pops the innermost form when its run ends or unwinds.
class FormEntry {
 public:
  FormEntry(HeapVector<const PdfValue*>& forms, const PdfValue* form) : forms_(forms) {
    forms_.PushBack(form);
  }
  FormEntry(const FormEntry&) = delete;
  FormEntry& operator=(const FormEntry&) = delete;
  ~FormEntry() { forms_.PopBack(); }

 private:
  HeapVector<const PdfValue*>& forms_;
};

// A form stream at most this long (its Length, before any filter) records a few operators.
constexpr int32_t kSmallFormLength = 256;

// The small layout for a form whose stream says it is short; the Length is only a hint, so an
// indirect or missing one gives the usual layout.
const DisplayList::Layout& FormListLayout(const PdfObject& form) {
  const PdfObject length = form.GetUnresolved("Length");
  const bool small = length.Type() == kValueInteger && length.Value().payload.integer >= 0 &&
                     length.Value().payload.integer <= kSmallFormLength;
  return small ? DisplayList::kSmallFormLayout : DisplayList::kFormLayout;
}

// What a font that could not be built leaves in the state: it shows nothing.
class UnusableFont final : public PdfFont {
 public:
  explicit UnusableFont(const PdfObject& dictionary) : PdfFont(dictionary) { SetUsable(false); }
};

}  // namespace

ContentConsumer::ContentConsumer(EngineContext& ctx, InitialGraphicsState& start, int32_t run,
                                 const ContentScope* resources,
                                 const ChunkedSequence<ContentRange>* ranges)
    : ctx_(ctx),
      start_(start),
      own_state_(start.state),
      state_(&own_state_),
      base_matrix_(&start.base_matrix),
      ranges_(ranges),
      forms_(ctx) {
  own_state_.resources = resources;
  own_state_.fill_paint =
      MakeCounted<LazyColorSpace>(ctx, kSelectDeviceGray, std::nullopt, resources);
  own_state_.stroke_paint = own_state_.fill_paint;
  own_state_.fill_color = RecordedColor{};
  own_state_.stroke_color = RecordedColor{};
  position_.run = run;
  if (ranges_ != nullptr) range_at_ = ranges_->begin();
}

ContentConsumer::~ContentConsumer() = default;

// --- General graphics state

void ContentConsumer::ApplyExtGState(const ParsedExtGState& entries) {
  if (!entries.has_font) return;
  if (entries.font_document == nullptr) ThrowRuntimeError(ctx_, kMalformed);
  const PdfObject dictionary = entries.font_document->FetchObject(ctx_, entries.font);
  if (dictionary.Type() != kValueDictionary) ThrowRuntimeError(ctx_, kMalformed);
  FontCache* cache = GetFontCache();
  if (cache != nullptr) {
    state_->font = LookupCachedFont(*cache, dictionary, GetType3FontMaker());
  }
  state_->font_size = entries.font_size;
}

void ContentConsumer::RunSavedState(ReplayRange& range, ReplayCursor& cursor) {
  Runner().RunSavedState(*this, range, cursor);
}

void ContentConsumer::BeginMarkedContent(const MarkedContentOp& /*marked*/) {}
void ContentConsumer::EndMarkedContent() {}

void ContentConsumer::SetRenderingIntent(int32_t intent) { state_->rendering_intent = intent; }

void ContentConsumer::SetColorSpace(int32_t kind, bool stroke,
                                    std::optional<ListNamePosition> name) {
  state_->SetColorSpace(kind, stroke, name);
}

void ContentConsumer::SetColor(bool stroke, uint32_t count, ListWordPosition components,
                               std::optional<ListNamePosition> pattern_name) {
  if (count == 0 && !pattern_name) ThrowRuntimeError(ctx_, kMalformed);
  state_->Color(stroke) = RecordedColor{count > 0, false, count, components, pattern_name};
}

void ContentConsumer::ConcatMatrix(const FixedMatrix& matrix) { state_->Concat(matrix); }

void ContentConsumer::Translate(Fixed tx, Fixed ty) {
  ConcatMatrix(FixedMatrix{kFixedOne, 0, 0, kFixedOne, tx, ty});
}

void ContentConsumer::SetLineWidth(Fixed width) { state_->stroke.line_width = width; }
void ContentConsumer::SetLineCap(int32_t cap) { state_->stroke.line_cap = cap; }
void ContentConsumer::SetLineJoin(int32_t join) { state_->stroke.line_join = join; }
void ContentConsumer::SetMiterLimit(Fixed limit) { state_->stroke.miter_limit = limit; }

void ContentConsumer::SetDash(const Fixed* elements, size_t count, Fixed phase) {
  SmallIntArray<8> copy(ctx_, count);
  for (size_t i = 0; i < count; ++i) copy[i] = elements[i];
  state_->stroke.dash_lengths.Swap(copy);
  state_->stroke.dash_count = static_cast<int32_t>(count);
  state_->stroke.dash_phase = phase;
}

void ContentConsumer::SetFlatness(Fixed /*flatness*/) {}

// --- Drawing

void ContentConsumer::RunForm(std::string_view name, const FixedMatrix& matrix,
                              const FixedRect& box) {
  GraphicsState& outer = State();
  if (outer.resources == nullptr) ThrowRuntimeError(ctx_, kMalformed);
  const PdfObject form =
      LookupResourceDictionary(ctx_, *outer.resources, "XObject", name);
  if (IsOptionalContentHidden(form.GetUnresolved("OC"))) return;
  const PdfObject group_entry = form.Get("Group");
  std::optional<PdfObject> group;
  if (!group_entry.IsNull()) {
    if (group_entry.Type() != kValueDictionary) ThrowRuntimeError(ctx_, kMalformed);
    group = group_entry;
  }
  // A form that runs itself, directly or through others, is skipped where it recurs: it
  // would never end. A chain of distinct forms runs as deep as the file goes, each step on a
  // fresh stack when the current one is nearly used, until the engine's depth ends it.
  const PdfValue* identity = &form.Value();
  if (std::find(forms_.begin(), forms_.end(), identity) != forms_.end()) {
    NoteSkippedForm();
    return;
  }
  FormEntry entry(forms_, identity);
  auto run = [&] {
    CheckStackDepth(ctx_);
    Arena& arena = ctx_.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const ContentScopeHandle scope = MakeNestedScope(*outer.resources, form);
    DisplayList* list =
        arena.New<DisplayList>(ctx_, scope, nullptr, FormListLayout(form));
    GraphicsState* copy = arena.New<GraphicsState>(outer);
    copy->resources = &list->Scope();
    copy->Concat(matrix);
    // The form runs in its own device space: its base matrix is the copy's device matrix.
    auto* base = arena.New<FixedMatrix>(copy->device_matrix);
    FormStateRestorer restorer(*this, copy, base);
    RunList(*list, group ? &*group : nullptr, &box);
  };
  RunWithStackRoom(ctx_, run);
}

void ContentConsumer::DrawInlineImage(const RecordedOperator& /*image*/) {}

// --- Text

void ContentConsumer::SetCharSpacing(Fixed value) { state_->text.char_spacing = value; }
void ContentConsumer::SetWordSpacing(Fixed value) { state_->text.word_spacing = value; }
void ContentConsumer::SetHorizontalScaling(Fixed factor) {
  state_->text.horizontal_scaling = factor;
}
void ContentConsumer::SetLeading(Fixed leading) { state_->text.leading = NegateSaturated(leading); }
void ContentConsumer::SetTextRenderMode(int32_t mode) { state_->text.render_mode = mode; }
void ContentConsumer::SetTextRise(Fixed value) { state_->text.rise = value; }

void ContentConsumer::MoveText(Fixed tx, Fixed ty, bool set_leading) {
  if (set_leading) SetLeading(NegateSaturated(ty));
  text_line_matrix_ = ::scryva::ConcatMatrix(FixedMatrix{kFixedOne, 0, 0, kFixedOne, tx, ty},
                                   text_line_matrix_);
  text_matrix_ = text_line_matrix_;
}

void ContentConsumer::SetTextMatrix(const FixedMatrix& matrix) {
  text_matrix_ = matrix;
  text_line_matrix_ = matrix;
}

void ContentConsumer::NextLine() { MoveText(0, state_->text.leading, false); }

void ContentConsumer::SetFont(Fixed size, std::string_view name) {
  const ContentScope* scope = state_->resources;
  if (scope == nullptr) return;
  // A broken font must not end the page; anything else (memory, cancellation) must.
  const auto keep_on = [&](const ErrorRecord& error) {
    if (error.code != kMalformed && error.code != kUnsupported) ThrowError(ctx_, error);
  };
  OptionalObject font;
  if (const std::optional<ErrorRecord> error = TryRun(ctx_, [&] {
        font = LookupOptionalSubDictionary(*scope, "Font", name);
      })) {
    // An entry whose object cannot be read: its text draws nothing, and says so.
    keep_on(*error);
    if (GetFontCache() != nullptr) {
      state_->font = MakeCounted<UnusableFont>(ctx_, scope->Resources().Get());
    }
    state_->font_size = size;
    return;
  }
  if (!font) return;
  if (FontCache* cache = GetFontCache()) {
    const std::optional<ErrorRecord> error = TryRun(ctx_, [&] {
      state_->font = LookupCachedFont(*cache, font.Get(), GetType3FontMaker());
    });
    if (error) {
      keep_on(*error);
      state_->font = MakeCounted<UnusableFont>(ctx_, font.Get());
    }
  }
  state_->font_size = size;
}

void ContentConsumer::RunTextObject(ReplayRange& range, ReplayCursor& cursor) {
  // A BT that no ET follows opens nothing: what follows it is replayed where it stands.
  Runner().BoundTextObject(range, cursor);
  text_matrix_ = kIdentityMatrix;
  text_line_matrix_ = kIdentityMatrix;
  BeginTextObject();
  Runner().RunRecordedRange(range, *this, cursor);
  EndTextObject(range, cursor);
}

void ContentConsumer::BeginTextObject() {}
void ContentConsumer::EndTextObject(ReplayRange& /*range*/, ReplayCursor& /*cursor*/) {}

// --- Runs

void ContentConsumer::RunNestedList(DisplayList& list) {
  Arena& arena = ctx_.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  GraphicsState* copy = arena.New<GraphicsState>(*state_);
  copy->resources = &list.Scope();
  StateRestorer restorer(*this, copy);
  Runner().RunStream(list, *this);
}

void ContentConsumer::RunList(DisplayList& list, const PdfObject* /*group*/,
                              const FixedRect* /*box*/) {
  Runner().RunStream(list, *this);
}

const ContentRunner& ContentConsumer::Runner() const {
  if (runner_ == nullptr) ThrowRuntimeError(ctx_, kUnsupported);
  return *runner_;
}

void ContentConsumer::BeginOperator() {
  ++position_.operator_count;
  position_.first_counter = 0;
  position_.second_counter = 0;
  position_.byte = 0;
  position_.flag = false;
  if (ranges_ == nullptr) return;
  while (range_at_ != ranges_->end() && PositionLess(range_at_->high, position_)) ++range_at_;
}

void ContentConsumer::BeginOperators(uint32_t count) {
  if (count == 0) return;
  // The range cursor only moves forward: where the last call would leave it, one walk does.
  position_.operator_count += count - 1;
  BeginOperator();
}

const ContentRange* ContentConsumer::CurrentRange() const {
  if (ranges_ == nullptr || range_at_ == ranges_->end()) return nullptr;
  return &*range_at_;
}

const FixedMatrix& ContentConsumer::CurrentUserMatrix() {
  const ContentRange* range = CurrentRange();
  if (range == nullptr) return state_->device_matrix;
  // The state's user matrix runs from the page's base, forms' matrices included: the range
  // goes between it and that base, not the form's base, which would count a form twice.
  range_user_matrix_ = ::scryva::ConcatMatrix(
      ::scryva::ConcatMatrix(state_->user_matrix, range->matrix), state_->base_matrix);
  return range_user_matrix_;
}

PathSink* ContentConsumer::GetPathSink() { return nullptr; }

}  // namespace scryva
