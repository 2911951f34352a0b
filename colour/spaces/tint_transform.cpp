#include "colour/spaces/tint_transform.h"

#include "colour/device_gamma.h"
#include "pdf/objects/stream_data.h"

namespace scryva {

void TintTransform::EvaluateSamples(const uint8_t* inputs, uint8_t* outputs) {
  Fixed in[kMaxColorComponents];
  Fixed out[kMaxColorComponents];
  const int32_t m = InputCount();
  for (int32_t k = 0; k < m; ++k) in[k] = ByteToFixed(inputs[k]);
  Evaluate(in, out);
  const int32_t n = OutputCount();
  for (int32_t k = 0; k < n; ++k) outputs[k] = FixedToByte(out[k]);
}

}  // namespace scryva
