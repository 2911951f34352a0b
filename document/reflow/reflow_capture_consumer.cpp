#include "document/reflow/reflow_capture_consumer.h"

#include <cstdlib>

#include "document/reflow/image_box_consumer.h"
#include "document/reflow/reflow_geometry.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// A far gap is bridged by a picture within this many average character widths of the run.
constexpr int64_t kImageBridge = 10;

}  // namespace

ImageFigure MakeImageFigure(const FixedMatrix& matrix, Fixed dx, Fixed dy) {
  ImageFigure figure;
  if (TransformFitsRange(matrix, kUnitSquare)) {
    figure.rect = TransformRectBounds(kUnitSquare, matrix);
  }
  figure.box = RectangleBox(figure.rect, dx, dy);
  return figure;
}

ReflowCaptureConsumer::ReflowCaptureConsumer(TextPageContext& page,
                                             const ContentScope* resources, int32_t page_index,
                                             ReflowScratch& scratch,
                                             std::span<const FixedRect> images,
                                             std::span<const FixedRect> links)
    : TextCaptureConsumer(page, resources, page_index, false, false),
      scratch_(scratch),
      images_(images),
      builder_(page.Context(), scratch, page_index, images, links) {
  // A block's leaves are ranges of content positions that the layout's text job walks in the
  // content's order: their lines are read in that order too.
  KeepContentOrder();
}

void ReflowCaptureConsumer::NoteFirstContent(uint32_t operator_index) {
  if (first_content_operator_ == 0) first_content_operator_ = operator_index;
}

void ReflowCaptureConsumer::CheckLimits() {
  if (builder_.BlockCount() <= kMaxReflowBlocks && show_count_ <= kMaxReflowShows) return;
  builder_.DropBlock();
  LineState().Reset();
  builder_.MakeWholePageBlock(CropBox(), first_content_operator_);
  scratch_.whole_page_cause = show_count_ > kMaxReflowShows ? WholePageCause::kTooManyShows
                                                            : WholePageCause::kTooManyBlocks;
  ThrowError(Context(), ErrorRecord{kTextExtractDomain, 0, 1});
}

void ReflowCaptureConsumer::DrawXObject(std::string_view name) {
  if (!IsPictureXObject(*this, name)) return;
  NoteFirstContent(Position().operator_count);
  AddFigure(CurrentUserMatrix());
}

void ReflowCaptureConsumer::DrawInlineImage(const RecordedOperator& image) {
  if (!IsPictureInlineImage(Context(), image)) return;
  NoteFirstContent(Position().operator_count);
  AddFigure(CurrentUserMatrix());
}

template <class Show>
void ReflowCaptureConsumer::CaptureShowOperator(const Show& show) {
  text_seen_ = false;
  const uint32_t operator_index = Position().operator_count;
  show();
  if (text_seen_) NoteFirstContent(operator_index);
}

void ReflowCaptureConsumer::ShowText(const uint8_t* bytes, size_t length,
                                     TextBoundsRecord& bounds) {
  CaptureShowOperator([&] { TextCaptureConsumer::ShowText(bytes, length, bounds); });
}

void ReflowCaptureConsumer::ShowTextArray(const PackedTextArray& array,
                                          TextBoundsRecord& bounds) {
  CaptureShowOperator([&] { TextCaptureConsumer::ShowTextArray(array, bounds); });
}

bool ReflowCaptureConsumer::BeginShow(bool /*duplicate*/, bool /*has_unicode*/,
                                      bool /*on_page*/) {
  ++show_count_;
  return true;
}

bool ReflowCaptureConsumer::BeginRun(const uint8_t* /*begin*/, const uint8_t* /*end*/,
                                     const CodeMapping& /*map*/, bool /*last_string_of_show*/,
                                     bool starts_line, RunRelation /*relation*/) {
  CheckLimits();
  if (starts_line) {
    FlushCaptureLine(false);
    // The flush may have opened the block past the limit, and this run follows it.
    CheckLimits();
  }
  return false;
}

void ReflowCaptureConsumer::EndRun(bool /*stopped_early*/) {
  figure_line_ = false;
  const CapturedRun* run = CurrentCapturedRun();
  if (run != nullptr) builder_.AddLinkPairs(builder_.PendingLinks(), run->box, run->operator_index);
  text_seen_ = true;
}

RunRelation ReflowCaptureConsumer::ResolveAmbiguousRelation() {
  CaptureLineState& line = LineState();
  const int64_t reach = kImageBridge * std::llabs(int64_t{AverageCharWidth(line)});
  const DirectionBox& run = line.turned_run_box;
  for (const FixedRect& image : images_) {
    const DirectionBox box = RectAsFreeBox(image);
    const DirectionBox t = DirectionBox::Turn(box, DirectionBox::TurnBetween(box, run));
    if (t.IsEmpty()) continue;
    if (t.across_low <= run.across_high && run.across_low <= t.across_high &&
        std::llabs(int64_t{run.along_high} - t.along_low) <= reach &&
        std::llabs(int64_t{run.along_low} - t.along_high) <= reach) {
      return kRelationFarGap;
    }
  }
  return kRelationNewLine;
}

void ReflowCaptureConsumer::AddFigure(const FixedMatrix& matrix) {
  CheckLimits();
  CaptureLineState& line = LineState();
  const DirectionBox& frame = builder_.Block().frame;
  const DirectionBox& direction =
      !frame.IsEmpty() ? frame : !line.text_box.IsEmpty() ? line.text_box : DirectionBox{};
  const ImageFigure figure = direction.IsEmpty()
                                 ? MakeImageFigure(matrix, kFixedOne, 0)
                                 : MakeImageFigure(matrix, direction.dx, direction.dy);
  if (figure_line_) {
    // Two figures in a row: each stands alone.
    FlushCaptureLine(true);
    builder_.CloseBlock();
  } else {
    RunRelation r = RelateFigureToLine(figure);
    if (r == kRelationFarGap) r = ResolveAmbiguousRelation();
    if (r == kRelationNewLine) {
      FlushCaptureLine(true);
      if (RelateFigureToLine(figure) == kRelationNewLine) {
        ThrowRuntimeError(Context(), kOutOfRange);
      }
    }
  }
  // A flush above may have opened the block past the limit, and this figure follows it.
  CheckLimits();
  StartOrExtendFigureLine(figure, CurrentPosition());
  builder_.AddLinkPairs(builder_.BlockLinks(), figure.box, Position().operator_count);
  figure_line_ = true;
}

RunRelation ReflowCaptureConsumer::RelateFigureToLine(const ImageFigure& figure) {
  CaptureLineState& line = LineState();
  line.run_box.MakeEmpty();
  line.spare_box.MakeEmpty();
  line.joined_box.MakeEmpty();
  line.joined_full_box.MakeEmpty();
  if (line.line_start) return kRelationLineStart;
  if (line.no_unicode_line || line.blank_start) return kRelationNewLine;
  line.run_box = figure.box;
  line.joined_box = DirectionBox::Join(line.line_box, figure.box);
  line.joined_full_box = DirectionBox::Join(line.full_box, figure.box);
  return MeasureRunAgainstLine(line, false);
}

void ReflowCaptureConsumer::StartOrExtendFigureLine(const ImageFigure& figure,
                                                    const TextPosition& position) {
  CaptureLineState& line = LineState();
  if (!line.line_start) {
    line.line_box = line.joined_box;
    line.full_box = line.joined_full_box;
    line.rect = UnionBox(line.rect, figure.rect);
    line.last_position = position;
    line.no_unicode_run = false;
    return;
  }
  const DirectionBox& box = figure.box;
  line.line_start = false;
  line.matrices = LineMatrices{};
  line.start_position = position;
  line.last_position = position;
  line.line_box = box;
  line.full_box = box;
  line.rect = figure.rect;
  line.first_point = {box.along_low, box.across_low};
  line.last_start = line.first_point;
  line.last_end = {box.along_high, box.across_low};
  const Fixed height = SaturateToFixed(box.AcrossExtent());
  line.ascent = {FixedMul(height, FixedNegate(box.dy)), FixedMul(height, box.dx)};
  line.descent = {0, 0};
  line.no_unicode_run = true;
  line.figure_start = true;
}

void ReflowCaptureConsumer::FlushCaptureLine(bool at_end) {
  CaptureLineState& line = LineState();
  if (line.line_start) return;
  if (builder_.AddLine(line, at_end) != kLineTaken) {
    builder_.CloseBlock();
    // An empty block takes any line: a refusal here is a broken line state.
    if (builder_.AddLine(line, at_end) != kLineTaken) ThrowRuntimeError(Context(), kOutOfRange);
  }
  line.Reset();
  builder_.PendingLinks().Clear();
}

void ReflowCaptureConsumer::EndCapturePage() {
  FlushCaptureLine(true);
  if (!builder_.Block().empty) builder_.CloseBlock();
  if (builder_.BlockCount() == 0) {
    builder_.MakeWholePageBlock(CropBox(), first_content_operator_);
    scratch_.whole_page_cause = WholePageCause::kNothingFound;
  }
  scratch_.orientation = builder_.TextOrientation();
}

}  // namespace scryva
