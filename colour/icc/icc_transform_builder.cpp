#include "colour/icc/icc_transform_builder.h"

#include "colour/icc/black_point.h"
#include "colour/icc/clut_stage.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_signature.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// The legacy 16-bit Lab encoding to the engine's and back: 0xFF00 / 0xFFFF and its inverse,
// in 16.16.
constexpr Fixed kLegacyLabIn = 65281;
constexpr Fixed kLegacyLabOut = 65792;

// A short chain being put together beside a transform (the encode and decode chains).
struct ChainBuilder {
  IccStageHandle head;
  IccStage* tail = nullptr;

  void Append(const IccStageHandle& stage) {
    if (!stage) return;
    if (tail == nullptr) {
      head = stage;
    } else {
      tail->next = stage;
    }
    tail = stage.Get();
    while (tail->next) tail = tail->next.Get();
  }
};

bool IsAcceptedDataSpace(uint32_t space) {
  switch (space) {
    case kIccGray:
    case kIccRgb:
    case kIccCmyk:
    case kIccYCbCr:
    case kIccLab:
    case kIccXyz:
      return true;
    default:
      break;
  }
  // '2CLR' .. '8CLR'
  const uint32_t digit = space >> 24;
  return digit >= '2' && digit <= '8' && (space & 0xFFFFFF) == (IccSignature("2CLR") & 0xFFFFFF);
}

void CheckProfileHeader(EngineContext& ctx, const IccProfileColorSpace& profile) {
  const uint32_t major = profile.version >> 24;
  const uint32_t c = profile.device_class;
  if (major < 2 || major > 4) ThrowRuntimeError(ctx, kMalformed);
  if (c != kIccMonitor && c != kIccPrinter && c != kIccScanner && c != kIccColorSpaceClass) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (!IsAcceptedDataSpace(profile.color_space)) ThrowRuntimeError(ctx, kMalformed);
  if (profile.pcs != kIccLab && profile.pcs != kIccXyz) ThrowRuntimeError(ctx, kMalformed);
}

bool HasMatrixTrc(const IccProfileColorSpace& p) {
  return p.ComponentCount() == 3 && p.pcs == kIccXyz && p.colorants[0] && p.colorants[1] &&
         p.colorants[2] && p.curves[kIccRedTrc] && p.curves[kIccGreenTrc] &&
         p.curves[kIccBlueTrc];
}

// Device curves at the end of a table. Forward they belong to the main chain; in reverse
// they are the destination's encode chain, whose inverse is the decode chain.
template <class MakeForward, class MakeInverse>
void FinishDeviceCurves(IccTransform& transform, bool forward, bool split, int32_t count,
                        MakeForward make_forward, MakeInverse make_inverse) {
  EngineContext& ctx = transform.Context();
  ChainBuilder encode;
  for (int32_t channel = 0; channel < count; ++channel) encode.Append(make_forward(channel));
  encode.Append(MakeCounted<ClampStage>(ctx, ctx, count));
  if (forward) {
    AppendStage(transform, encode.head);
    return;
  }
  ChainBuilder decode;
  for (int32_t channel = 0; channel < count; ++channel) decode.Append(make_inverse(channel));
  decode.Append(MakeCounted<ClampStage>(ctx, ctx, count));
  transform.encode = encode.head;
  transform.decode = decode.head;
  if (!split) AppendStage(transform, encode.head);
}

void AppendLegacyLut(IccTransform& transform, bool forward, IccLutTransform& lut, uint32_t in_space,
                     uint32_t out_space, bool split) {
  EngineContext& ctx = transform.Context();
  if (in_space == kIccXyz) {
    // 16-bit tables read connection-space XYZ in their own encoding, 1.0 at 0x8000 (the
    // inverse of the output scaling below), and their matrix works on that encoding: a
    // matrix of 2 / white maps the encoded white to 1.0.
    if (!lut.IsEightBit()) {
      AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(32769, 32769, 32769)));
    }
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, lut.matrix));
    // Such a matrix lifts colours brighter than the white past 1.0; the tables are defined on
    // [0, 1.0] only, and the grid would otherwise extrapolate its last cell far off.
    AppendStage(transform, MakeCounted<ClampStage>(ctx, ctx, 3));
  } else if (in_space == kIccLab && !lut.IsEightBit()) {
    // 16-bit tables take Lab in the legacy encoding, whatever the profile's version: L* = 100
    // at 0xFF00 and a* = b* = 0 at 0x8000, each unit 256 codes. The engine's Lab is the
    // 8-bit encoding widened (L* = 100 at 1.0, a* = 0 at 128/255), so all three shrink by
    // 0xFF00 / 0xFFFF. The 8-bit encoding is the engine's own: those tables read it as it is.
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(kLegacyLabIn, kLegacyLabIn,
                                                                                    kLegacyLabIn)));
  }
  for (int32_t i = 0; i < lut.inputs; ++i) {
    AppendStage(transform, MakeCounted<SampledCurveStage>(ctx, ctx, lut.input_tables[static_cast<size_t>(i)], i));
  }
  int32_t grid[kIccMaxChannels];
  for (int32_t& g : grid) g = lut.grid_points;
  AppendStage(transform, MakeClutStage(ctx, lut.clut, lut.inputs, lut.outputs, grid,
                                       transform.source_space, transform.destination_space));
  FinishDeviceCurves(
      transform, forward, split, lut.outputs,
      [&](int32_t c) -> IccStageHandle {
        return MakeCounted<SampledCurveStage>(ctx, ctx, lut.output_tables[static_cast<size_t>(c)], c);
      },
      [&](int32_t c) -> IccStageHandle {
        SharedTableHandle inverted = InvertSampleTable(ctx, *lut.output_tables[static_cast<size_t>(c)]);
        return MakeCounted<SampledCurveStage>(ctx, ctx, inverted, c);
      });
  // What the output tables give is the connection space in the table's encoding, so it is
  // decoded after them (only the forward direction ends in the connection space). Decoded
  // before them, XYZ past 0.5 would reach the tables' clamp at 1.0 and every saturated colour
  // would lose its bright components; a 16-bit device-to-Lab table would come out 0.4% dark
  // with a* and b* half a unit low (its paper white at L* 99.6, a* = b* = -0.5).
  if (!lut.IsEightBit() && out_space == kIccXyz) {
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(131070, 131070, 131070)));
  } else if (!lut.IsEightBit() && out_space == kIccLab) {
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, ColorMatrix::Diagonal(kLegacyLabOut, kLegacyLabOut,
                                                                                   kLegacyLabOut)));
  }
}

void AppendCurveSet(IccTransform& transform, const HeapVector<IccCurveHandle>& curves) {
  for (size_t i = 0; i < curves.Size(); ++i) {
    AppendCurveStage(transform, true, *curves[i], static_cast<int32_t>(i));
  }
}

void AppendClut(IccTransform& transform, IccLutAB& lut) {
  if (!lut.clut) return;
  EngineContext& ctx = transform.Context();
  AppendStage(transform, MakeClutStage(ctx, lut.clut, lut.inputs, lut.outputs, lut.grid_points.Data(),
                                       transform.source_space, transform.destination_space));
}

void AppendDeviceCurveSet(IccTransform& transform, bool forward, bool split,
                          const HeapVector<IccCurveHandle>& curves) {
  if (curves.Size() == 0) return;
  EngineContext& ctx = transform.Context();
  FinishDeviceCurves(
      transform, forward, split, static_cast<int32_t>(curves.Size()),
      [&](int32_t c) { return MakeCurveStage(ctx, true, *curves[static_cast<size_t>(c)], c); },
      [&](int32_t c) { return MakeCurveStage(ctx, false, *curves[static_cast<size_t>(c)], c); });
}

}  // namespace

void MediaWhitePoint(const IccProfileColorSpace& profile, Fixed white[3]) {
  if (profile.device_class == kIccMonitor || !profile.media_white) {
    for (int i = 0; i < 3; ++i) white[i] = profile.illuminant[i];
    return;
  }
  white[0] = profile.media_white->x;
  white[1] = profile.media_white->y;
  white[2] = profile.media_white->z;
}

void AppendLutStages(IccTransform& transform, bool forward, const IccProfileColorSpace& profile,
                     IccLutTag& tag, bool split) {
  EngineContext& ctx = transform.Context();
  const uint32_t in_space = forward ? profile.color_space : profile.pcs;
  const uint32_t out_space = forward ? profile.pcs : profile.color_space;
  if (IccComponentCount(ctx, in_space) != tag.inputs ||
      IccComponentCount(ctx, out_space) != tag.outputs) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (tag.IsLegacy()) {
    AppendLegacyLut(transform, forward, static_cast<IccLutTransform&>(tag), in_space, out_space, split);
    return;
  }
  IccLutAB& lut = static_cast<IccLutAB&>(tag);
  if (lut.IsAToB()) {
    AppendCurveSet(transform, lut.a_curves);
    AppendClut(transform, lut);
    AppendCurveSet(transform, lut.m_curves);
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, lut.matrix));
    AppendDeviceCurveSet(transform, forward, split, lut.b_curves);
  } else {
    AppendCurveSet(transform, lut.b_curves);
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, lut.matrix));
    AppendCurveSet(transform, lut.m_curves);
    AppendClut(transform, lut);
    AppendDeviceCurveSet(transform, forward, split, lut.a_curves);
  }
}

void AppendMatrixTrcStages(IccTransform& transform, bool forward,
                           const IccProfileColorSpace& profile, bool split) {
  EngineContext& ctx = transform.Context();
  ColorMatrix matrix;
  for (int32_t column = 0; column < 3; ++column) {
    const IccXyz& colorant = *profile.colorants[column];
    matrix.m[0][column] = colorant.x;
    matrix.m[1][column] = colorant.y;
    matrix.m[2][column] = colorant.z;
  }
  NormalizeColorantMatrix(matrix, profile.illuminant[0], profile.illuminant[1],
                          profile.illuminant[2], 1310);
  const IccCurve* curves[3] = {profile.curves[kIccRedTrc].Get(), profile.curves[kIccGreenTrc].Get(),
                               profile.curves[kIccBlueTrc].Get()};
  if (forward) {
    for (int32_t c = 0; c < 3; ++c) AppendCurveStage(transform, true, *curves[c], c);
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, matrix));
    return;
  }
  if (!matrix.Invert()) ThrowRuntimeError(ctx, kMalformed);
  AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, matrix));
  FinishDeviceCurves(
      transform, false, split, 3, [&](int32_t c) { return MakeCurveStage(ctx, false, *curves[c], c); },
      [&](int32_t c) { return MakeCurveStage(ctx, true, *curves[c], c); });
}

void AppendGrayTrcStages(IccTransform& transform, bool forward,
                         const IccProfileColorSpace& profile, bool split) {
  EngineContext& ctx = transform.Context();
  const Fixed* w = profile.illuminant;
  const IccCurve& curve = *profile.curves[kIccGrayTrc];
  const bool lab = profile.pcs == kIccLab;
  ColorMatrix matrix;
  if (forward) {
    AppendCurveStage(transform, true, curve, 0);
    if (lab) {
      matrix.m[0][0] = kFixedOne;
      matrix.m[1][3] = 0x8000;
      matrix.m[2][3] = 0x8000;
    } else {
      for (int r = 0; r < 3; ++r) matrix.m[r][0] = w[r];
    }
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, matrix));
    return;
  }
  if (lab) {
    matrix.m[0][0] = kFixedOne;
  } else {
    matrix.m[0][1] = w[1] == 0 ? 0 : FixedDiv(kFixedOne, w[1]);
  }
  AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, matrix));
  // The inverse of a curve: the encode chain is the gray curve inverted.
  FinishDeviceCurves(
      transform, false, split, 1, [&](int32_t) { return MakeCurveStage(ctx, false, curve, 0); },
      [&](int32_t) { return MakeCurveStage(ctx, true, curve, 0); });
}

void AppendProfileStages(IccTransform& transform, bool forward, IccProfileColorSpace& profile,
                         int32_t intent, bool split) {
  EngineContext& ctx = transform.Context();
  CheckProfileHeader(ctx, profile);
  const int32_t n = intent == kIntentPerceptual ? 0 : intent == kIntentSaturation ? 2 : 1;
  const int32_t family = forward ? kIccA2B0 : kIccB2A0;
  IccLutTag* chosen = nullptr;
  if (profile.luts[family + n]) {
    chosen = profile.luts[family + n].Get();
  } else if (profile.luts[family]) {
    chosen = profile.luts[family].Get();
  } else if (HasMatrixTrc(profile)) {
    AppendMatrixTrcStages(transform, forward, profile, split);
    return;
  } else if (profile.color_space == kIccGray && profile.curves[kIccGrayTrc]) {
    AppendGrayTrcStages(transform, forward, profile, split);
    return;
  } else if (profile.luts[family + 1]) {
    chosen = profile.luts[family + 1].Get();
  } else if (profile.luts[family + 2]) {
    chosen = profile.luts[family + 2].Get();
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  AppendLutStages(transform, forward, profile, *chosen, split);
}

namespace {

bool SameWhite(const Fixed a[3], const Fixed b[3]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void AppendPcsGlue(IccTransform& transform, const IccProfileColorSpace& source,
                   const IccProfileColorSpace& destination, bool absolute,
                   const Fixed source_white[3], const Fixed destination_white[3], bool compensate,
                   Fixed source_black, Fixed destination_black) {
  EngineContext& ctx = transform.Context();
  const Fixed* si = source.illuminant;
  const Fixed* di = destination.illuminant;
  if (absolute) {
    if (source.pcs == kIccLab) AppendStage(transform, MakeCounted<LabToXyzStage>(ctx, ctx, si));
    if (!SameWhite(si, source_white)) AppendXyzScaling(transform, si, source_white);
    if (!SameWhite(destination_white, di)) AppendXyzScaling(transform, destination_white, di);
    if (destination.pcs == kIccLab) AppendStage(transform, MakeCounted<XyzToLabStage>(ctx, ctx, di));
    return;
  }
  uint32_t pcs = source.pcs;
  if (compensate) {
    if (pcs == kIccLab) AppendStage(transform, MakeCounted<LabToXyzStage>(ctx, ctx, si));
    const Fixed ys = LabFInverse(source_black * 100);
    const Fixed yd = LabFInverse(destination_black * 100);
    if (FixedDivOverflows(kFixedOne - yd, kFixedOne - ys)) ThrowRuntimeError(ctx, kMalformed);
    const Fixed t = FixedDiv(kFixedOne - yd, kFixedOne - ys);
    // Each component is scaled about the white's own component, so that the white stays
    // where it is and a neutral black stays neutral: offsets of 1 - t on every component
    // would move the white's X and Z and push a neutral black's X and Z below 0.
    ColorMatrix scale = ColorMatrix::Diagonal(t, t, t);
    for (int r = 0; r < 3; ++r) scale.m[r][3] = FixedMul(kFixedOne - t, si[r]);
    AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, scale));
    if (pcs == kIccLab) AppendStage(transform, MakeCounted<XyzToLabStage>(ctx, ctx, di));
  }
  const uint32_t to = destination.pcs;
  if (pcs == kIccXyz && to == kIccXyz) {
    if (!SameWhite(si, di)) AppendXyzScaling(transform, si, di);
  } else if (pcs == kIccXyz && to == kIccLab) {
    AppendStage(transform, MakeCounted<XyzToLabStage>(ctx, ctx, si));
  } else if (pcs == kIccLab && to == kIccXyz) {
    AppendStage(transform, MakeCounted<LabToXyzStage>(ctx, ctx, di));
  }
}

// The source's last stage and the destination's first are often both matrices (colorants
// into XYZ, XYZ into the destination's colorants): one product runs in place of the two. The
// destination's chain is shared and already optimised, so the pass changes only the join.
void MergeAcrossJoin(IccTransform& transform) { OptimizeStageChain(transform); }

}  // namespace

IccTransformHandle BuildIccTransform(IccProfileColorSpace& source,
                                     IccProfileColorSpace& destination, int32_t intent,
                                     int32_t cache_kind, bool split, bool compensate_black) {
  EngineContext& ctx = source.Context();
  IccTransformHandle transform =
      MakeCounted<IccTransform>(ctx, ctx, source.color_space, destination.color_space,
                                source.ComponentCount(), destination.ComponentCount());
  if (cache_kind == kConverterForValues) transform->MakeResultCache();

  Fixed source_white[3] = {};
  Fixed destination_white[3] = {};
  bool absolute = false;
  if (intent == kIntentAbsolute) {
    MediaWhitePoint(source, source_white);
    MediaWhitePoint(destination, destination_white);
    absolute = !SameWhite(source_white, destination_white);
  }

  // Absolute colorimetry keeps the source's black as it is: no compensation there.
  bool compensate = false;
  Fixed source_black = 0;
  Fixed destination_black = 0;
  if (compensate_black && intent != kIntentAbsolute) {
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      source_black = SourceBlackPoint(source, intent);
      destination_black = DestinationBlackPoint(destination, intent);
    });
    if (error) {
      if (!error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
    } else {
      compensate = source_black != destination_black;
    }
  }

  AppendProfileStages(*transform, true, source, intent, split);
  AppendPcsGlue(*transform, source, destination, absolute, source_white, destination_white,
                compensate, source_black, destination_black);
  OptimizeStageChain(*transform);

  IccProfileColorSpace::DestinationChain& cached = destination.destination_chain;
  if (cached.head && cached.intent == intent && cached.split == split) {
    AppendStage(*transform, cached.head);
    transform->encode = cached.encode;
    transform->decode = cached.decode;
    MergeAcrossJoin(*transform);
    return transform;
  }
  IccStage* remembered = transform->tail.Get();
  AppendProfileStages(*transform, false, destination, intent, split);
  IccStageHandle& first = remembered == nullptr ? transform->head : remembered->next;
  IccStageHandle tail;
  OptimizeStageChain(first, tail);
  if (tail) {
    transform->tail = tail;
  } else if (remembered != nullptr) {
    transform->tail.Reset(&ctx, remembered);
  } else {
    transform->tail.Release();
  }
  cached.intent = intent;
  cached.split = split;
  cached.head = first;
  cached.encode = transform->encode;
  cached.decode = transform->decode;
  MergeAcrossJoin(*transform);
  return transform;
}

}  // namespace scryva
