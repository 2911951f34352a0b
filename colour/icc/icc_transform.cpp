#include "colour/icc/icc_transform.h"

#include "colour/icc/curve_stages.h"
#include "colour/icc/handle_memory_size.h"
#include "colour/icc/icc_curve.h"
#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {

TransformResultCache::TransformResultCache(EngineContext& ctx, int32_t inputs_, int32_t outputs_)
    : inputs(inputs_),
      outputs(outputs_),
      keys(ctx, static_cast<size_t>(kSlotCount * inputs_)),
      results(ctx, static_cast<size_t>(kSlotCount * outputs_)) {
  for (int32_t& word : keys) word = 0;
  for (int32_t& word : results) word = 0;
  // No input in [0, 1.0] equals this, so a fresh slot never matches.
  for (int32_t slot = 0; slot < kSlotCount; ++slot) keys[static_cast<size_t>(slot * inputs)] = 0x7FFFFFFF;
}

int32_t TransformResultCache::SlotFor(const Fixed* values, int32_t inputs) {
  uint32_t slot = 0;
  for (int32_t i = 0; i < inputs; ++i) {
    const int32_t h = WrapAdd32(WrapMul32(values[i], 1664525), 1013904223);
    const uint32_t t = static_cast<uint32_t>(h >> (i + 3));
    slot ^= t ^ (t >> 8) ^ (t >> 16) ^ (t >> 24);
  }
  return static_cast<int32_t>(slot & 0xFF);
}

size_t TransformResultCache::MemorySize() const {
  return sizeof(*this) + keys.CapacityBytes() + results.CapacityBytes();
}

IccTransform::IccTransform(EngineContext& ctx, uint32_t source_space_,
                           uint32_t destination_space_, int32_t inputs, int32_t outputs)
    : source_space(source_space_),
      destination_space(destination_space_),
      input_count(inputs),
      output_count(outputs),
      ctx_(ctx) {}

size_t IccTransform::MemorySize() const {
  size_t bytes = sizeof(*this) + HandleMemorySize(head) - sizeof(head) + HandleMemorySize(decode) -
                 sizeof(decode) + HandleMemorySize(encode) - sizeof(encode);
  // The tail lies inside the head's chain: it is charged there.
  if (result_cache) bytes += result_cache->MemorySize();
  return bytes;
}

void IccTransform::MakeResultCache() {
  result_cache = MakeAccounted<TransformResultCache>(ctx_, ctx_, input_count, output_count);
}

void AppendStage(IccTransform& transform, const IccStageHandle& chain) {
  if (!chain) return;
  if (transform.head) {
    transform.tail->next = chain;
  } else {
    transform.head = chain;
  }
  IccStage* last = chain.Get();
  while (last->next) last = last->next.Get();
  transform.tail.Reset(&transform.Context(), last);
}

void AppendCurveStage(IccTransform& transform, bool forward, const IccCurve& curve,
                      int32_t channel) {
  AppendStage(transform, MakeCurveStage(transform.Context(), forward, curve, channel));
}

void AppendXyzScaling(IccTransform& transform, const Fixed from_white[3], const Fixed to_white[3]) {
  EngineContext& ctx = transform.Context();
  for (int i = 0; i < 3; ++i) {
    if (from_white[i] <= 0 || to_white[i] <= 0) ThrowRuntimeError(ctx, kMalformed);
  }
  const ColorMatrix scaling =
      ColorMatrix::Diagonal(FixedDiv(to_white[0], from_white[0]), FixedDiv(to_white[1], from_white[1]),
                            FixedDiv(to_white[2], from_white[2]));
  AppendStage(transform, MakeCounted<MatrixStage>(ctx, ctx, scaling));
}

namespace {

bool IsLabXyzPair(const IccStage& first, const IccStage& second) {
  const IccStage::Kind a = first.StageKind(), b = second.StageKind();
  return (a == IccStage::kLabToXyz && b == IccStage::kXyzToLab) ||
         (a == IccStage::kXyzToLab && b == IccStage::kLabToXyz);
}

}  // namespace

void OptimizeStageChain(IccStageHandle& head, IccStageHandle& tail) {
  // `link` is the handle that holds the stage under consideration; unlinking changes only
  // that handle, never the stages it passes over.
  IccStageHandle* link = &head;
  IccStage* last = nullptr;
  while (*link) {
    IccStage& stage = **link;
    IccStage* next = stage.next.Get();
    if (stage.IsIdentity()) {
      *link = stage.next;
      continue;
    }
    if (next != nullptr && IsLabXyzPair(stage, *next)) {
      *link = next->next;
      continue;
    }
    if (next != nullptr && stage.StageKind() == IccStage::kMatrix &&
        next->StageKind() == IccStage::kMatrix) {
      ColorMatrix product = static_cast<const MatrixStage*>(next)->Matrix();
      if (product.Multiply(static_cast<const MatrixStage&>(stage).Matrix())) {
        EngineContext& ctx = stage.Context();
        IccStageHandle merged = MakeCounted<MatrixStage>(ctx, ctx, product);
        merged->next = next->next;
        *link = merged;
        continue;
      }
    }
    last = &stage;
    link = &stage.next;
  }
  if (last == nullptr) {
    tail.Release();
  } else {
    tail.Reset(&last->Context(), last);
  }
}

void RunStages(IccTransform& transform, Fixed* values) {
  TransformResultCache* cache = transform.result_cache.get();
  if (cache == nullptr || cache->inputs > kIccMaxChannels) {
    for (const IccStage* stage = transform.head.Get(); stage != nullptr; stage = stage->next.Get()) {
      stage->Apply(values);
    }
    return;
  }
  const int32_t m = cache->inputs;
  for (int32_t i = 0; i < kIccMaxChannels; ++i) cache->current_key[i] = i < m ? values[i] : 0;
  const int32_t slot = TransformResultCache::SlotFor(values, m);
  cache->current_slot = slot;
  Fixed* key = cache->keys.Data() + slot * m;
  Fixed* result = cache->results.Data() + slot * cache->outputs;
  bool hit = true;
  for (int32_t i = 0; i < m && hit; ++i) hit = key[i] == cache->current_key[i];
  if (hit) {
    for (int32_t o = 0; o < cache->outputs; ++o) values[o] = result[o];
    return;
  }
  for (const IccStage* stage = transform.head.Get(); stage != nullptr; stage = stage->next.Get()) {
    stage->Apply(values);
  }
  for (int32_t i = 0; i < m; ++i) key[i] = cache->current_key[i];
  for (int32_t o = 0; o < cache->outputs; ++o) result[o] = values[o];
}

}  // namespace scryva
