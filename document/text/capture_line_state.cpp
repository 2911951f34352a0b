#include "document/text/capture_line_state.h"

namespace scryva {

Fixed AverageCharWidth(const CaptureLineState& state) {
  if (state.line_start || state.char_count <= 0 || state.text_box.IsEmpty()) return 0;
  return SaturateToFixed(state.text_box.AlongExtent() / state.char_count);
}

bool LineMatricesAccept(CaptureLineState& state, const FixedMatrix& user_matrix,
                        const FixedMatrix& text_matrix) {
  LineMatrices& m = state.matrices;
  if (m.unset) {
    m.unset = false;
    m.user_matrix = user_matrix;
    m.text_matrix = text_matrix;
    return true;
  }
  if (m.user_matrix == kIdentityMatrix) return true;
  return m.user_matrix.a == user_matrix.a && m.user_matrix.b == user_matrix.b &&
         m.user_matrix.c == user_matrix.c && m.user_matrix.d == user_matrix.d;
}

}  // namespace scryva
