#pragma once
// The Top DICT values of a CFF font.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// Offsets are absolute file positions once read (the sfnt base added); -1 means absent.
// The charset and encoding keep the predefined ids 0 to 2 (0 to 1) as they are.
struct CffTopDict {
  int32_t version = -1, notice = -1, copyright = -1, full_name = -1, family_name = -1,
          weight = -1;  // SIDs
  int32_t is_fixed_pitch = 0;
  Fixed italic_angle = 0;
  Fixed underline_position = -100 * kFixedOne;
  Fixed underline_thickness = 50 * kFixedOne;
  int32_t unique_id = -1;
  FixedRect font_bbox;
  Fixed stroke_width = 0;
  int32_t postscript = -1, base_font_name = -1;  // SIDs
  FixedMatrix top_matrix = kIdentityMatrix;
  int32_t registry = -1, ordering = -1, supplement = -1;
  Fixed cid_font_version = 0;
  int32_t cid_font_revision = 0;
  int32_t cid_count = 8720;
  int32_t uid_base = -1;
  int64_t charset = 0;
  int64_t encoding = 0;
  int64_t charstrings = -1;
  int64_t fd_select = -1;
  int64_t fd_array = -1;
  bool cid_keyed = false;
};

}  // namespace scryva
