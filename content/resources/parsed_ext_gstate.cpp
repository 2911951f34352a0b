#include "content/resources/parsed_ext_gstate.h"

#include "content/resources/blend_intent_names.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/value_checks.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// An entry present with a value other than null.
bool Present(const PdfObject& entry) { return !entry.IsNull(); }

// A dash array with a negative element, or non-empty with all elements 0, is refused: the
// stroker would loop without advancing or read a pattern that cannot be drawn.
void ReadDash(ParsedExtGState& record, Arena& arena, const PdfObject& entry) {
  EngineContext& ctx = entry.Context();
  const PdfObject pair = entry.AsArray();
  const PdfObject elements = pair.At(0).AsArray();
  record.dash_phase = pair.FixedAt(1);
  const size_t count = elements.Count();
  Fixed* dashes = count == 0 ? nullptr : static_cast<Fixed*>(arena.Allocate(count * sizeof(Fixed)));
  bool all_zero = true;
  for (size_t i = 0; i < count; ++i) {
    dashes[i] = elements.FixedAt(static_cast<int64_t>(i));
    if (dashes[i] < 0) ThrowRuntimeError(ctx, kMalformed);
    if (dashes[i] != 0) all_zero = false;
  }
  if (count != 0 && all_zero) ThrowRuntimeError(ctx, kMalformed);
  record.dash_array = dashes;
  record.dash_count = count;
  record.has_dash = true;
}

// A name, or the first recognised name of an array; an unrecognised name alone is Normal.
int32_t ReadBlendMode(const PdfObject& entry) {
  int32_t mode = kBlendNormal;
  if (entry.Type() == kValueName) {
    BlendModeFromName(entry.NameText(), mode);
    return mode;
  }
  if (entry.Type() != kValueArray) ThrowRuntimeError(entry.Context(), kMalformed);
  for (size_t i = 0; i < entry.Count(); ++i) {
    if (BlendModeFromName(entry.NameAt(static_cast<int64_t>(i)).NameText(), mode)) return mode;
  }
  return kBlendNormal;
}

int32_t ReadStyle(const PdfObject& entry) {
  const int32_t value = PdfValueToInt(entry.Context(), entry.Value());
  if (value < 0 || value > 2) ThrowRuntimeError(entry.Context(), kMalformed);
  return value;
}

}  // namespace

void ReadExtGState(ParsedExtGState& record, Arena& arena, const PdfObject& dictionary) {
  EngineContext& ctx = dictionary.Context();
  if (const PdfObject lw = dictionary.Get("LW"); Present(lw)) {
    record.line_width = PdfValueToFixed(ctx, lw.Value());
    if (record.line_width < 0) ThrowRuntimeError(ctx, kMalformed);
    record.has_line_width = true;
  }
  if (const PdfObject lc = dictionary.Get("LC"); Present(lc)) {
    record.line_cap = ReadStyle(lc);
    record.has_line_cap = true;
  }
  if (const PdfObject lj = dictionary.Get("LJ"); Present(lj)) {
    record.line_join = ReadStyle(lj);
    record.has_line_join = true;
  }
  if (const PdfObject ml = dictionary.Get("ML"); Present(ml)) {
    record.miter_limit = PdfValueToFixed(ctx, ml.Value());
    record.has_miter_limit = true;
  }
  if (const PdfObject d = dictionary.Get("D"); Present(d)) ReadDash(record, arena, d);
  if (const PdfObject ri = dictionary.Get("RI"); Present(ri)) {
    record.rendering_intent = RenderingIntentFromName(ri.AsName().NameText());
    record.has_rendering_intent = true;
  }
  const PdfObject fill_overprint = dictionary.Get("op");
  const PdfObject stroke_overprint = dictionary.Get("OP");
  if (Present(fill_overprint)) {
    record.fill_overprint = PdfValueToBool(ctx, fill_overprint.Value());
    record.has_fill_overprint = true;
    if (Present(stroke_overprint)) {
      record.stroke_overprint = PdfValueToBool(ctx, stroke_overprint.Value());
      record.has_stroke_overprint = true;
    }
  } else if (Present(stroke_overprint)) {
    // Without op, OP sets both.
    record.stroke_overprint = PdfValueToBool(ctx, stroke_overprint.Value());
    record.fill_overprint = record.stroke_overprint;
    record.has_stroke_overprint = true;
    record.has_fill_overprint = true;
  }
  if (const PdfObject bm = dictionary.Get("BM"); Present(bm)) {
    record.blend_mode = ReadBlendMode(bm);
    record.has_blend_mode = true;
  }
  if (const PdfObject ais = dictionary.Get("AIS"); Present(ais)) {
    record.alpha_is_shape = PdfValueToBool(ctx, ais.Value());
    record.has_alpha_is_shape = true;
  }
  if (const PdfObject tk = dictionary.Get("TK"); Present(tk)) {
    record.text_knockout = PdfValueToBool(ctx, tk.Value());
    record.has_text_knockout = true;
  }
  if (const PdfObject ca = dictionary.Get("ca"); Present(ca)) {
    record.fill_alpha = PdfValueToFixed(ctx, ca.Value());
    record.has_fill_alpha = true;
  }
  if (const PdfObject stroke_alpha = dictionary.Get("CA"); Present(stroke_alpha)) {
    record.stroke_alpha = PdfValueToFixed(ctx, stroke_alpha.Value());
    record.has_stroke_alpha = true;
  }
  if (const PdfObject font = dictionary.Get("Font"); Present(font)) {
    const PdfObject pair = font.AsArray();
    record.font = ValueAsReference(ctx, pair.AtUnresolved(0).Value());
    record.font_size = pair.FixedAt(1);
    record.font_document = dictionary.Document();
    record.has_font = true;
  }
  if (const PdfObject smask = dictionary.Get("SMask"); Present(smask)) {
    if (smask.Type() == kValueName) {
      if (smask.NameText() != "None") ThrowRuntimeError(ctx, kMalformed);
    } else if (smask.Type() == kValueDictionary) {
      record.has_soft_mask = true;
    } else {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

}  // namespace scryva
