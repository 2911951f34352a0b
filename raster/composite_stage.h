#pragma once
// The innermost workers of compositing: stages that combine the pixels of one, two or three
// input plane triples into a destination triple over the columns of the current row, in
// premultiplied bytes. Stages are built by the stage assembly (stage_assembly.h) and live on
// the render's transient arena.

#include <cstdint>

#include "raster/plane_records.h"

namespace scryva {

class Arena;

// The entries a combining source hands out: its destination triple (the current entry) and
// every triple a run may end in. Stages add the destination; forwarders add what they forward.
class EntryTable {
 public:
  // Room for `capacity` entries on the arena.
  EntryTable(Arena& arena, const PlaneTriple& destination, int32_t capacity);

  // Appends a triple and answers its index; beyond the capacity the table grows.
  int32_t Add(const PlaneTriple& triple);

  const PlaneTriple& Current() const { return current_; }
  PlaneTriple* Entries() const { return entries_; }
  int32_t Count() const { return count_; }

 private:
  Arena& arena_;
  PlaneTriple current_;
  PlaneTriple* entries_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// One handler of a combining source: it runs over [x0, x1) and names the entry the run ended
// in. The run may stop early only where an input it runs itself ends.
class StageHandler {
 public:
  StageHandler() = default;
  StageHandler(const StageHandler&) = delete;
  StageHandler& operator=(const StageHandler&) = delete;
  virtual ~StageHandler() = default;

  virtual int32_t Run(int32_t x0, int32_t x1) = 0;

  int32_t output_index = 0;
};

// Passes one input entry through: the run's result is that triple itself.
class EntryForwardStage final : public StageHandler {
 public:
  EntryForwardStage(EntryTable& table, const PlaneTriple& forwarded) {
    output_index = table.Add(forwarded);
  }
  int32_t Run(int32_t, int32_t x1) override { return x1; }
};

// The kinds of stage. The blend kinds are the sixteen byte functions of blend_formulas.h:
// the additive eleven and the subtractive Overlay, HardLight, SoftLight, Difference, Exclusion.
enum class StageKind {
  kMaskMultiply,        // every plane of B times A's shape
  kMaskUnion,           // every plane of B united with A's shape
  kNormal,              // B over A
  kSourceOverColour,    // B's shape and alpha, B's colour over A's colour
  kShapeAlphaUnion,     // shape and alpha united, B's colour
  kAlphaUnion,          // B's shape, alphas united, B's colour
  kBackdropRemoval,     // A's uncovered share taken out of B's accumulated colour
  kMaskLerp,            // B moved towards E by A's shape
  kShapeAlphaLerp,      // B towards E: shape by A's shape, alpha and colour by A's alpha
  kBlend,               // B's shape and alpha, colour blended with A (mode below)
};

// Builds a stage on the arena writing the table's current entry; `e` only for the lerp kinds,
// `blend_mode` and `subtractive` only for kBlend (a mode outside 1 to 11 is rejected by the
// caller). The stage adds the destination to the table.
StageHandler* MakeCompositeStage(Arena& arena, StageKind kind, EntryTable& table,
                                 const PlaneTriple* a, const PlaneTriple* b,
                                 const PlaneTriple* e = nullptr, int32_t blend_mode = 0,
                                 bool subtractive = false);

}  // namespace scryva
