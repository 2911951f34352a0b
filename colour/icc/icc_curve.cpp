#include "colour/icc/icc_curve.h"

#include "colour/icc/handle_memory_size.h"
#include "colour/icc/icc_reader.h"
#include "colour/icc/icc_signature.h"
#include "runtime/engine_error.h"

namespace scryva {

size_t IccCurve::MemorySize() const { return sizeof(*this) + HandleMemorySize(samples); }

IccCurveHandle ReadCurveTag(IccReader& reader) {
  EngineContext& ctx = reader.Context();
  const uint32_t type = reader.ReadU32();
  reader.Skip(4);
  if (type == IccSignature("curv")) {
    const uint32_t n = reader.ReadU32();
    if (n == 0) return MakeCounted<IccCurve>(ctx, IccCurveKind::kIdentity);
    if (n == 1) {
      IccCurveHandle curve = MakeCounted<IccCurve>(ctx, IccCurveKind::kGamma);
      curve->g = static_cast<Fixed>(reader.ReadU16()) << 8;  // u8Fixed8Number
      return curve;
    }
    if (n > kMaxCurveEntries) ThrowRuntimeError(ctx, kMalformed);
    IccCurveHandle curve = MakeCounted<IccCurve>(ctx, IccCurveKind::kSampled);
    curve->samples = IccSampleTable::Read(reader, n, 2);
    return curve;
  }
  if (type == IccSignature("para")) {
    const uint16_t function = reader.ReadU16();
    reader.Skip(2);
    if (function > 4) ThrowRuntimeError(ctx, kMalformed);
    IccCurveHandle curve = MakeCounted<IccCurve>(ctx, static_cast<IccCurveKind>(function));
    static constexpr int kParameterCounts[] = {1, 3, 4, 5, 7};
    Fixed* const slots[] = {&curve->g, &curve->a, &curve->b, &curve->c,
                            &curve->d, &curve->e, &curve->f};
    for (int i = 0; i < kParameterCounts[function]; ++i) *slots[i] = reader.ReadFixed();
    return curve;
  }
  ThrowRuntimeError(ctx, kMalformed);
}

}  // namespace scryva
