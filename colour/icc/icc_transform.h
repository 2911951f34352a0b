#pragma once
// A colour transform: a chain of stages between two data colour spaces, and the cache of
// recent results through which single values run.

#include <cstddef>
#include <cstdint>

#include "colour/icc/icc_stage.h"
#include "runtime/accounted_memory.h"
#include "runtime/counted_handle.h"
#include "runtime/typed_buffer.h"

namespace scryva {

struct IccCurve;

// 256 slots of recent inputs and their results, chosen by a hash of the inputs. Solid fills
// and indexed images run the same few colours again and again.
class TransformResultCache {
 public:
  static constexpr int32_t kSlotCount = 256;

  TransformResultCache(EngineContext& ctx, int32_t inputs, int32_t outputs);

  // The slot for the first `inputs` values.
  static int32_t SlotFor(const Fixed* values, int32_t inputs);
  size_t MemorySize() const;

  int32_t inputs;
  int32_t outputs;
  IntArray keys;     // kSlotCount x inputs
  IntArray results;  // kSlotCount x outputs
  int32_t current_slot = 0;
  Fixed current_key[kIccMaxChannels] = {};
};

class IccTransform final : public CountedObject {
 public:
  IccTransform(EngineContext& ctx, uint32_t source_space, uint32_t destination_space,
               int32_t inputs, int32_t outputs);

  EngineContext& Context() const { return ctx_; }
  // The record (and its result cache) and each chain it is the only holder of.
  size_t MemorySize() const;
  // Gives the transform a result cache (replacing any it had).
  void MakeResultCache();

  IccStageHandle head;
  IccStageHandle tail;
  // Beside the main chain, lent by the destination side: device values to the linear values
  // the main chain ends in, and back.
  IccStageHandle decode;
  IccStageHandle encode;
  uint32_t source_space;       // data colour space signatures; they choose the grid kernels
  uint32_t destination_space;
  int32_t input_count;
  int32_t output_count;
  AccountedPtr<TransformResultCache> result_cache;

 private:
  EngineContext& ctx_;
};

using IccTransformHandle = CountedHandle<IccTransform>;

// Links `chain` (one stage or several) behind the transform's tail, or makes it the head,
// and moves the tail to the chain's last stage.
void AppendStage(IccTransform& transform, const IccStageHandle& chain);
// MakeCurveStage and AppendStage.
void AppendCurveStage(IccTransform& transform, bool forward, const IccCurve& curve,
                      int32_t channel);
// Appends the scaling of XYZ from one white to another (each component's ratio); runtime
// code 2 when a component of either white is <= 0.
void AppendXyzScaling(IccTransform& transform, const Fixed from_white[3], const Fixed to_white[3]);

// Removes work before any pixel runs: identity stages go, neighbouring matrices merge into
// their product (unless it overflows), and a Lab-to-XYZ stage next to an XYZ-to-Lab stage
// (either order) goes with it. Stages of shared chains are never changed: a merged matrix is
// a new stage. `tail` is set to the last stage left.
void OptimizeStageChain(IccStageHandle& head, IccStageHandle& tail);
inline void OptimizeStageChain(IccTransform& transform) {
  OptimizeStageChain(transform.head, transform.tail);
}

// Runs the chain on `values` (room for kIccMaxChannels), through the result cache when the
// transform has one.
void RunStages(IccTransform& transform, Fixed* values);

}  // namespace scryva
