#pragma once
// The Private values of one font dictionary, shared by the CFF and Type 1 programs, the
// charstring interpreter and the stem hint map.

#include <cstdint>

#include "fonts/programs/cff_index.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

// A delta array of a Private DICT, accumulated into absolute 16.16 values.
template <int N>
struct BlueArray {
  static constexpr int kCapacity = N;
  int32_t count = 0;
  Fixed values[N] = {};
};

struct CffFontDict {
  explicit CffFontDict(EngineContext& ctx) : local_subrs(ctx) {}

  // Bit 0: BlueValues given, or the Private DICT empty.
  uint32_t flags = 0;
  int64_t private_start = -1;
  int64_t private_end = 0;
  int64_t subrs_offset = -1;
  CffIndex local_subrs;
  Fixed default_width_x = 0;
  Fixed nominal_width_x = 0;
  int32_t font_name = -1;  // SID
  int32_t paint_type = 0;
  FixedMatrix font_matrix{65, 0, 0, 65, 0, 0};
  BlueArray<14> blue_values;
  BlueArray<10> other_blues;
  BlueArray<14> family_blues;
  BlueArray<10> family_other_blues;
  BlueArray<12> stem_snap_h;
  BlueArray<12> stem_snap_v;
  Fixed blue_scale = 2596;  // 0.039625 truncated
  Fixed blue_shift = 7 * kFixedOne;
  Fixed blue_fuzz = kFixedOne;
  Fixed std_hw = -kFixedOne;  // absent
  Fixed std_vw = -kFixedOne;  // absent
  int32_t force_bold = 0;
  int32_t language_group = 0;
  Fixed expansion_factor = 3932;  // 0.06 truncated
  Fixed initial_random_seed = 0;
};

}  // namespace scryva
