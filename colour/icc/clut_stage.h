#pragma once
// Interpolation in a multi-dimensional grid of samples.

#include <cstdint>

#include "colour/icc/icc_sample_table.h"
#include "colour/icc/icc_stage.h"

namespace scryva {

enum class ClutKernel : int32_t {
  kMultilinear4,  // 16 corners, four inputs only
  kTetrahedral,   // 4 corners of a cube, three inputs only
  kSimplex,       // m + 1 corners, any input count
};

// The kernel for a table of `inputs` inputs in a transform between the two data colour
// spaces: CMYK to anything interpolates in four dimensions, RGB to RGB tetrahedrally, everything
// else by simplices. A kernel that does not fit the table's input count (the colour spaces
// say CMYK but the table has three inputs) gives way to the simplex kernel, which fits any.
ClutKernel ChooseClutKernel(int32_t inputs, uint32_t source_space, uint32_t destination_space);

// Samples stored output-fastest, then the last input, ..., the first input slowest. For each
// input j, x = v (g_j - 1); the cell is floor(x) limited to [0, g_j - 2] and the fraction is
// what is left, so inputs outside [0, 1.0] extrapolate the edge cell. Interpolation wraps
// instead of overflowing on tables with values far outside [0, 1.0].
class ClutStage final : public IccStage {
 public:
  // Loads the table; runtime code 2 when it holds fewer than outputs x the product of the
  // grid counts, or when a count is below 2 or the channel counts are out of range.
  ClutStage(EngineContext& ctx, SharedTableHandle table, int32_t inputs, int32_t outputs,
            const int32_t* grid_points, ClutKernel kernel);

  ClutKernel Kernel() const { return kernel_; }
  int32_t InputCount() const { return inputs_; }
  bool IsIdentity() const override;
  void Apply(Fixed* values) const override;
  Kind StageKind() const override { return kClut; }
  // Apply in two halves, so that a caller that sees few distinct values of an input can keep
  // their cells: Locate finds input j's cell (as the offset of its first sample) and fraction,
  // ApplyLocated interpolates from the cells of every input.
  void Locate(int32_t j, Fixed value, uint32_t& base, Fixed& fraction) const;
  void ApplyLocated(const uint32_t* base, const Fixed* fraction, Fixed* values) const;

 protected:
  // The table is charged in full, shared or not.
  size_t OwnMemorySize() const override;

 private:
  void ApplyMultilinear4(const uint32_t* base, const Fixed* fraction, Fixed* out) const;
  void ApplyTetrahedral(const uint32_t* base, const Fixed* fraction, Fixed* out) const;
  void ApplySimplex(const uint32_t* base, const Fixed* fraction, Fixed* out) const;

  SharedTableHandle table_;
  const Fixed* samples_;
  int32_t inputs_;
  int32_t outputs_;
  int32_t grid_[kIccMaxChannels] = {};
  uint32_t stride_[kIccMaxChannels] = {};  // samples from one grid index to the next
  // Corner c of a four-input cell lies one step along input j when bit (3 - j) of c is set.
  uint32_t corner_offset_[16] = {};
  bool wide_ = false;  // the four-input kernel's AVX2 form
  ClutKernel kernel_;
};

// A ClutStage over `table` with the kernel for the transform's colour spaces.
IccStageHandle MakeClutStage(EngineContext& ctx, const SharedTableHandle& table, int32_t inputs,
                             int32_t outputs, const int32_t* grid_points, uint32_t source_space,
                             uint32_t destination_space);

}  // namespace scryva
