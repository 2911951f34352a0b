#include "document/text/text_capture_consumer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "document/text/character_classes.h"
#include "document/text/reading_order.h"
#include "content/render/type3_glyph_render.h"
#include "content/text/glyph_ink_box.h"
#include "content/replay/display_list_replay.h"
#include "fonts/font_cache.h"
#include "fonts/unicode/unicode_map.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Points a consumer field at a record for a scope, and clears it however the scope is left.
template <class T>
class CurrentRecord {
 public:
  CurrentRecord(const T*& field, const T* record) : field_(field) { field_ = record; }
  CurrentRecord(const CurrentRecord&) = delete;
  CurrentRecord& operator=(const CurrentRecord&) = delete;
  ~CurrentRecord() { field_ = nullptr; }

 private:
  const T*& field_;
};

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool IsNoncharacter(uint32_t c) { return (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF); }

uint32_t MirroredBracket(uint32_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '<': return '>';
    case '>': return '<';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return c;
  }
}

// The strings of an operation's text, in their order.
struct ShownString {
  const uint8_t* begin;
  const uint8_t* end;
};
std::vector<ShownString> ShownStrings(const ShownText& text) {
  if (!text.IsArray()) return {{text.bytes, text.bytes + text.length}};
  std::vector<ShownString> strings;
  for (const TextArrayElement e : text.array) {
    if (e.type == TextArrayElement::kString) strings.push_back({e.bytes, e.bytes + e.length});
  }
  return strings;
}

}  // namespace

void ThrowTextExtractStop(EngineContext& ctx) {
  ThrowError(ctx, ErrorRecord{kTextExtractDomain, 0, 0});
}

TextCaptureConsumer::TextCaptureConsumer(TextPageContext& page, const ContentScope* resources,
                                         int32_t page_index, bool fold_case, bool fold_quotes,
                                         const ChunkedSequence<ContentRange>* positions)
    : ContentConsumer(page.Context(), page.InitialState(), page_index, resources, positions),
      page_(page),
      fold_case_(fold_case),
      fold_quotes_(fold_quotes) {
  int32_t rotation = 0;
  ReadPageBoxes(page.Context(), GetPageByIndex(page.Document(), page_index), crop_box_,
                rotation);
}

bool TextCaptureConsumer::IsBoxVisible(const FixedRect& /*box*/, bool /*stroke*/) {
  return false;
}

void TextCaptureConsumer::PaintPath(ReplayCursor& /*cursor*/, bool /*visible*/,
                                    PathPointPosition /*first*/, PathPointPosition /*end*/,
                                    bool /*stroke*/, int32_t /*fill_rule*/,
                                    int32_t /*clip_rule*/) {
  SettleHeldLine();
}

void TextCaptureConsumer::BeginMarkedContent(const MarkedContentOp& /*marked*/) {
  SettleHeldLine();
}

void TextCaptureConsumer::EndMarkedContent() { SettleHeldLine(); }

void TextCaptureConsumer::DrawInlineImage(const RecordedOperator& /*image*/) { FlushHeldLine(); }

void TextCaptureConsumer::SettleHeldLine() {
  if (!held_.HasRightToLeft()) FlushHeldLine();
}

void RunFormKeepingPage(ContentConsumer& consumer, std::string_view name,
                        const FixedMatrix& matrix, const FixedRect& box) {
  EngineContext& ctx = consumer.Context();
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { consumer.ContentConsumer::RunForm(name, matrix, box); });
  if (!error) return;
  // Stops, cancellation and memory end the capture; a broken form does not.
  if (!error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) ThrowError(ctx, *error);
}

void TextCaptureConsumer::RunForm(std::string_view name, const FixedMatrix& matrix,
                                  const FixedRect& box) {
  // A held line never reaches into or out of a form: its operations share one content.
  FlushHeldLine();
  RunFormKeepingPage(*this, name, matrix, box);
  FlushHeldLine();
}

void TextCaptureConsumer::DrawXObject(std::string_view /*name*/) { FlushHeldLine(); }
void TextCaptureConsumer::PaintShading(std::string_view /*name*/) { FlushHeldLine(); }

FontCache* TextCaptureConsumer::GetFontCache() { return &page_.Source().Fonts(); }
Type3FontMaker TextCaptureConsumer::GetType3FontMaker() { return MakeType3Font; }

DocumentColorContext* TextCaptureConsumer::GetListParameter() {
  return &page_.Source().ListParameter();
}

bool TextCaptureConsumer::IsRunOnPage(const GlyphRun& run) const {
  FixedRect box = run.BaseBounds();
  // A layout's range moved the run into its column, often above or below the page: whether
  // it shows is decided where the page puts it, as the layout itself decided it.
  std::optional<FixedMatrix> to_page;
  if (const ContentRange* range = CurrentRange()) {
    // The range lies on the page's base, also inside a form (see CurrentUserMatrix).
    const FixedMatrix& base = State().base_matrix;
    const std::optional<FixedMatrix> base_inverse = InvertMatrix(base);
    const std::optional<FixedMatrix> range_inverse = InvertMatrix(range->matrix);
    if (!base_inverse || !range_inverse) return false;
    to_page =
        ::scryva::ConcatMatrix(::scryva::ConcatMatrix(*base_inverse, *range_inverse), base);
    box = TransformRectBounds(box, *to_page);
  }
  const auto meets_page = [&](const FixedRect& r) {
    return std::max(r.x0, crop_box_.x0) <= std::min(r.x1, crop_box_.x1) &&
           std::max(r.y0, crop_box_.y0) <= std::min(r.y1, crop_box_.y1);
  };
  if (!meets_page(box)) return false;
  if (RectContainsRect(crop_box_, box)) return true;
  // Across the page's edge, the advances and the font's ascent and descent can reach far
  // past the glyphs' ink (a printer's marks font: thin marks with wide advances beside the
  // crop box). The page shows the run only where its outlines meet the crop box. The run is
  // judged before any layout moved its glyphs.
  std::optional<FixedRect> ink = GlyphRunInkBox(run);
  if (!ink) return true;
  if (to_page) ink = TransformRectBounds(*ink, *to_page);
  return meets_page(*ink);
}

void TextCaptureConsumer::AppendShown(GlyphRun& run, const ShownText& text, FixedMatrix& tm,
                                      TextBoundsRecord& record) {
  if (text.IsArray()) {
    run.AppendPositioned(text.array, tm, record);
  } else {
    run.AppendString(text.bytes, text.length, tm, record);
  }
}

void TextCaptureConsumer::CaptureShow(const ShownText& text, const TextBoundsRecord& bounds) {
  EngineContext& ctx = Context();
  GraphicsState& s = State();
  // Held for the operation: the state's font may change under a nested run.
  const PdfFontHandle font = s.font;
  const PdfFont& shown = s.RequireFont();
  // A font that cannot draw but decodes its codes still shows text.
  if (shown.CodeMap() == nullptr) return;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  const FixedMatrix user_matrix = CurrentUserMatrix();
  const FixedMatrix text_matrix = TextMatrix();
  GlyphRun run(arena, s, user_matrix, TextMatrix());
  // The list's record belongs to the renderers: a capture writes into a copy.
  TextBoundsRecord record = bounds;
  AppendShown(run, text, TextMatrix(), record);
  // A font whose Unicode map cannot be read shows glyphs without text: the page goes on.
  CodeMappingHandle map;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    map = LookupCachedUnicodeMap(page_.Source().UnicodeMaps(), shown.Dictionary(),
                                 page_.Source().Fonts());
  });
  if (error) {
    if (error->code != kMalformed && error->code != kUnsupported) ThrowError(ctx, *error);
    return;
  }
  if (run.Count() == 0) return;
  const bool on_page = IsRunOnPage(run);
  if (Ranges() != nullptr && RangeCursor() != Ranges()->end() && map->IsUnicode()) {
    run.Rebase(RangeCursor(), Ranges()->end(), Position());
  }
  const RunSignature signature = MakeRunSignature(run);
  const bool duplicate = RunSignaturesEqual(previous_, signature);
  previous_ = signature;
  // Only a capture that meets the content in its order holds lines: a layout's ranges place
  // every operation on its own.
  const bool holdable = hold_lines_ && Ranges() == nullptr && map->IsUnicode() && !run.Vertical();
  const ShowGeometry geometry = MeasureShow(run);
  if (!held_.Empty() &&
      (!holdable || held_.Size() >= kMostHeldShows || !held_.Continues(geometry))) {
    FlushHeldLine();
  }
  // Every line is held: which way it reads shows only once its pieces are all seen, and its
  // first pieces may be digits or Latin.
  if (holdable) {
    HeldShow held{s};
    held.user_matrix = user_matrix;
    held.text_matrix = text_matrix;
    held.bounds = bounds;
    held.map = map;
    held.position = Position();
    held.duplicate = duplicate;
    held.on_page = on_page;
    CopyShownText(text, held);
    held_.Add(std::move(held), geometry, CountShownSides(*map, text));
    return;
  }
  PassOnShow(run, *map, text, duplicate, on_page);
}

void TextCaptureConsumer::PassOnShow(const GlyphRun& run, const CodeMapping& map,
                                     const ShownText& text, bool duplicate, bool on_page,
                                     const ShowStretch* plan) {
  CurrentRecord<GlyphRun> current(glyph_run_, &run);
  if (BeginShow(duplicate, map.IsUnicode(), on_page)) {
    WalkShow(run, map, text, duplicate || !on_page, plan);
  }
  EndShow();
}

void TextCaptureConsumer::FlushHeldLine() {
  if (held_.Empty()) return;
  TakenLine line = held_.Take();
  EngineContext& ctx = Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  // The content goes on where it was, whatever a consumer threw.
  struct Restore {
    TextCaptureConsumer& consumer;
    GraphicsState* state;
    ContentPosition position;
    ~Restore() {
      consumer.ExchangeState(state);
      consumer.Position() = position;
      consumer.passing_held_ = false;
    }
  } restore{*this, &State(), Position()};
  passing_held_ = true;
  std::vector<ShownText> texts;
  for (HeldShow& held : line.shows) texts.push_back(held.Text());
  const auto pass = [&](uint32_t k, const ShowStretch* plan) {
    HeldShow& held = line.shows[k];
    ExchangeState(&held.state);
    Position() = held.position;
    ArenaCheckpoint checkpoint(arena);
    FixedMatrix tm = held.text_matrix;
    GlyphRun run(arena, held.state, held.user_matrix, tm);
    TextBoundsRecord record = held.bounds;
    AppendShown(run, texts[k], tm, record);
    PassOnShow(run, *held.map, texts[k], held.duplicate, held.on_page, plan);
  };
  if (!line.right_to_left) {
    for (uint32_t k = 0; k < line.shows.size(); ++k) pass(k, nullptr);
    return;
  }
  // Where each string of the line stands along it.
  std::vector<LineString> strings;
  for (uint32_t k = 0; k < line.shows.size(); ++k) {
    HeldShow& held = line.shows[k];
    ExchangeState(&held.state);
    ArenaCheckpoint checkpoint(arena);
    FixedMatrix tm = held.text_matrix;
    GlyphRun run(arena, held.state, held.user_matrix, tm);
    TextBoundsRecord record = held.bounds;
    AppendShown(run, texts[k], tm, record);
    const std::vector<ShownString> shown = ShownStrings(texts[k]);
    for (uint32_t n = 0; n < shown.size(); ++n) {
      const uint32_t count = SegmentGlyphCount(run, n);
      if (count == 0) continue;
      const int64_t start = line.Along(run.GlyphDevicePoint(n, 0, 0, 1));
      const int64_t end = line.Along(run.GlyphDevicePoint(n, count - 1, 1, 1));
      strings.push_back({k, n, std::min(start, end), shown[n].begin, shown[n].end,
                         count, &*held.map});
    }
  }
  for (const ShowStretch& stretch : PlanRightToLeftReading(std::move(strings))) {
    pass(stretch.show, &stretch);
  }
}

void TextCaptureConsumer::ShowText(const uint8_t* bytes, size_t length,
                                   TextBoundsRecord& bounds) {
  ShownText text;
  text.bytes = bytes;
  text.length = length;
  CaptureShow(text, bounds);
}

void TextCaptureConsumer::ShowTextArray(const PackedTextArray& array,
                                        TextBoundsRecord& bounds) {
  ShownText text;
  text.array = array;
  text.is_array = true;
  CaptureShow(text, bounds);
}

void TextCaptureConsumer::WalkShow(const GlyphRun& run, const CodeMapping& map,
                                   const ShownText& text, bool skip, const ShowStretch* plan) {
  const std::vector<ShownString> strings = ShownStrings(text);
  if (plan == nullptr && Position().first_counter == 0 && strings.size() > 1) {
    // Strings of a right-to-left line (a word kerned apart, words set apart by numbers, a
    // number split anywhere) read from the right, glyph by glyph; only a whole array is
    // reordered.
    bool right_to_left = false;
    for (const ShownString& e : strings) {
      right_to_left = right_to_left || StringReadingSide(map, e.begin, e.end) ==
                                           ReadingSide::kRightToLeft;
    }
    if (right_to_left) {
      std::vector<LineString> line;
      for (uint32_t k = 0; k < strings.size(); ++k) {
        // Drawn one after the other from the left.
        line.push_back({0, k, k, strings[k].begin, strings[k].end, SegmentGlyphCount(run, k),
                        &map});
      }
      const std::vector<ShowStretch> read = PlanRightToLeftReading(std::move(line));
      if (!read.empty()) {
        WalkShow(run, map, text, skip, &read.front());
        return;
      }
    }
  }
  if (plan != nullptr) {
    struct Walking {
      bool& walking;
      ~Walking() { walking = false; }
    } walking{walking_strings_in_reading_order_};
    walking_strings_in_reading_order_ = true;
    const std::vector<StringStretch>& stretches = plan->strings;
    for (size_t n = 0; n < stretches.size(); ++n) {
      const StringStretch& stretch = stretches[n];
      if (stretch.string >= strings.size()) ThrowRuntimeError(Context(), kMalformed);
      const ShownString& e = strings[stretch.string];
      Position().first_counter = stretch.string;
      CaptureGlyphRun(e.begin, e.end, SegmentGlyphCount(run, stretch.string), map,
                      n + 1 == stretches.size(), skip, &stretch.glyphs);
    }
    Position().first_counter = static_cast<uint32_t>(strings.size());
    return;
  }
  for (uint32_t k = 0; k < strings.size(); ++k) {
    const ShownString& e = strings[k];
    if (Position().first_counter == k) {
      CaptureGlyphRun(e.begin, e.end, SegmentGlyphCount(run, k), map, k + 1 == strings.size(),
                      skip);
    }
  }
}

void TextCaptureConsumer::CaptureGlyphRun(const uint8_t* begin, const uint8_t* end,
                                          uint32_t glyph_count, const CodeMapping& map,
                                          bool last, bool skip,
                                          const std::vector<GlyphStep>* steps) {
  EngineContext& ctx = Context();
  ContentPosition& position = Position();
  const CapturedRun run = BuildCapturedRun(*glyph_run_, position.first_counter,
                                           position.operator_count, map, begin, end, skip);
  CurrentRecord<CapturedRun> current(captured_run_, &run);
  const TextPosition at = CurrentPosition();
  RunRelation relation = ClassifyRun(line_, run, at, GetRelationParameter());
  // A right-to-left line read glyph by glyph jumps over a number to read it from its left
  // end, and back over it after its right end: the room jumped over is the number, not a gap
  // between columns.
  const bool left_to_right = steps != nullptr && !steps->empty() && !steps->front().mirrored;
  if (relation == kRelationFarGap && steps != nullptr &&
      (left_to_right || left_to_right_stretch_before_)) {
    relation = kRelationWordBreak;
  }
  left_to_right_stretch_before_ = left_to_right;
  if (relation == kRelationFarGap) relation = ResolveAmbiguousRelation();
  const bool starts_line = relation == kRelationLineStart || relation == kRelationNewLine;
  const bool walk = BeginRun(begin, end, map, last, starts_line, relation);
  if (relation == kRelationNewLine) {
    line_.Reset();
    ClassifyRun(line_, run, at, false);
  }
  UpdateLineState(line_, run, at, relation);
  if (walk) {
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      if (steps != nullptr) {
        CaptureGlyphsInReadingOrder(*steps, end, map, last, starts_line);
        return;
      }
      if ((run.script_flags & kScriptRightToLeft) != 0) {
        const std::vector<ShowStretch> read =
            PlanRightToLeftReading({{0, 0, 0, begin, end, glyph_count, &map}});
        if (!read.empty()) {
          CaptureGlyphsInReadingOrder(read.front().strings.front().glyphs, end, map, last,
                                      starts_line);
        }
        return;
      }
      const uint8_t* cursor = begin;
      for (uint32_t i = 0; i < glyph_count && cursor < end; ++i) {
        CaptureGlyph(cursor, end, map, last && i + 1 == glyph_count, starts_line && i == 0);
      }
    });
    if (error) {
      if (error->Is(kTextExtractDomain, 0)) EndRun(true);
      ThrowError(ctx, *error);
    }
  }
  EndRun(false);
  ++position.first_counter;
  position.second_counter = 0;
  position.byte = 0;
  position.flag = false;
  glyph_char_count_ = 0;
}

void TextCaptureConsumer::CaptureGlyphsInReadingOrder(const std::vector<GlyphStep>& steps,
                                                      const uint8_t* end,
                                                      const CodeMapping& map, bool last,
                                                      bool starts_line) {
  ContentPosition& position = Position();
  // However the walk is left, a later run reads in its drawn order again.
  struct Walking {
    bool& walking;
    bool& mirrored;
    ~Walking() { walking = mirrored = false; }
  } walking{walking_in_reading_order_, mirror_brackets_};
  walking_in_reading_order_ = true;
  uint32_t after = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    // Each glyph keeps its own position: a match or a selection still covers the glyphs drawn.
    position.second_counter = steps[k].glyph;
    after = std::max(after, steps[k].glyph + 1);
    const uint8_t* cursor = steps[k].code;
    // A bracket read right to left opens where it was drawn closing.
    mirror_brackets_ = steps[k].mirrored;
    CaptureGlyph(cursor, end, map, last && k + 1 == steps.size(), starts_line && k == 0);
  }
  position.second_counter = after;
}

void TextCaptureConsumer::CaptureGlyph(const uint8_t*& cursor, const uint8_t* end,
                                       const CodeMapping& map, bool last_glyph,
                                       bool first_glyph) {
  const CodeMappingResult code = DecodeNextCode(map, cursor, end);
  ContentPosition& position = Position();
  if (BeginGlyph(last_glyph, first_glyph)) {
    // A glyph that maps to more characters keeps its first 255: the character index is a
    // byte, and one odd glyph must not end the page's text.
    uint32_t chars[kMaxGlyphChars];
    size_t count = 0;
    bool soft_hyphen = false;
    auto add = [&](uint32_t c) {
      // A map pointing at a lone surrogate or a noncharacter (past Unicode, read as two
      // U+FFFF units) gives no text.
      if (IsHighSurrogate(c) || IsLowSurrogate(c) || IsNoncharacter(c)) return;
      if (mirror_brackets_) c = MirroredBracket(c);
      if (c == kSoftHyphen) soft_hyphen = true;
      const NormalizedChars n = NormalizeForMatch(c, fold_case_, fold_quotes_);
      for (size_t i = 0; i < n.count && count < kMaxGlyphChars; ++i) chars[count++] = n.chars[i];
    };
    const std::span<const uint32_t> units = CodeUnits(code);
    for (size_t i = 0; i < units.size(); ++i) {
      const uint32_t u = units[i];
      if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
        add((((u & 0x3FF) << 10) | (units[i + 1] & 0x3FF)) + 0x10000);
        ++i;
      } else {
        add(u);
      }
    }
    glyph_char_count_ = static_cast<uint8_t>(count);
    if (count == 0 && soft_hyphen) AddSoftHyphen(last_glyph);
    for (size_t k = 0; k < count; ++k) {
      AddCharacter(chars[k], last_glyph && k + 1 == count, first_glyph && k == 0);
      ++position.byte;
      position.flag = false;
    }
  }
  EndGlyph();
  ++position.second_counter;
  position.byte = 0;
  position.flag = false;
  glyph_char_count_ = 0;
}

void RunContentForTextExtract(TextCaptureConsumer& consumer, DisplayList& content) {
  EngineContext& ctx = consumer.Context();
  std::optional<ErrorRecord> error = TryRun(ctx, [&] { RunContentStream(content, consumer); });
  // The line held when the content ended, or broke off, is text read before the fault. A
  // stopped or cancelled capture wants nothing more.
  if (!error || (!error->Is(kTextExtractDomain, 0) && !error->IsRuntime(kCancelled))) {
    const std::optional<ErrorRecord> flushed = TryRun(ctx, [&] { consumer.FlushHeldLine(); });
    if (!error) error = flushed;
  }
  if (error && !error->Is(kTextExtractDomain, 0)) ThrowError(ctx, *error);
}

}  // namespace scryva
