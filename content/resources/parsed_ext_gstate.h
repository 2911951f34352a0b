#pragma once
// ExtGState dictionaries, parsed once when content is recorded.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"
#include "runtime/fixed.h"

namespace scryva {

class Arena;
class ObjectResolver;
class PdfObject;

// The entries of a graphics-state dictionary that the renderer applies; each with a flag
// that is set when the dictionary has the key. The display list keeps it packed
// (`packed_ext_gstate.h`) and hands consumers this form.
struct ParsedExtGState {
  bool has_line_width = false;
  Fixed line_width = kFixedOne;
  bool has_line_cap = false;
  int32_t line_cap = 0;
  bool has_line_join = false;
  int32_t line_join = 0;
  bool has_miter_limit = false;
  Fixed miter_limit = 10 * kFixedOne;
  bool has_dash = false;
  Fixed dash_phase = 0;
  size_t dash_count = 0;
  const Fixed* dash_array = nullptr;  // in the parse arena
  bool has_alpha_is_shape = false;
  bool alpha_is_shape = false;
  bool has_fill_alpha = false;
  Fixed fill_alpha = kFixedOne;
  bool has_stroke_alpha = false;
  Fixed stroke_alpha = kFixedOne;
  bool has_font = false;
  PdfReference font;
  ObjectResolver* font_document = nullptr;
  Fixed font_size = 0;
  bool has_text_knockout = false;
  bool text_knockout = true;
  bool has_blend_mode = false;
  int32_t blend_mode = 0;
  bool has_stroke_overprint = false;
  bool stroke_overprint = false;
  bool has_fill_overprint = false;
  bool fill_overprint = false;
  bool has_rendering_intent = false;
  int32_t rendering_intent = 1;
  // A soft-mask dictionary is only noted: it is not applied.
  bool has_soft_mask = false;
};

// Parses `dictionary` into `record`, the dash array on `arena`. Runtime code 2 for a
// malformed entry: a non-number where a number belongs; a line cap or join outside 0..2 or
// a negative line width (as the operators J, j and w refuse them); a dash array with a
// negative element, or non-empty and all zero; a blend mode that is neither a name nor an
// array; an SMask that is neither "None" nor a dictionary.
void ReadExtGState(ParsedExtGState& record, Arena& arena, const PdfObject& dictionary);

}  // namespace scryva
