#pragma once
// Offscreen drawing targets: the page and every transparency group that needs a buffer of its
// own are drawn into a GroupPainter, which lies on a Backdrop (the white page, a transparent
// cell, or its parent painter) and composes back into its parent when it ends.

#include <cstdint>

#include "runtime/counted_handle.h"
#include "raster/color_space.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "raster/plane_buffer.h"

namespace scryva {

class ClipRegion;
class EngineContext;

// What lies under a painter. Sources are made on the current task's transient arena.
class Backdrop {
 public:
  Backdrop() = default;
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;
  virtual ~Backdrop() = default;

  // What lies here composited, in `wanted`'s colours; with `colour_only` its colour with zero
  // shape and alpha (where a group starts from).
  virtual PaintSource* MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                           bool colour_only) = 0;
  // The planes themselves, in `wanted`'s colours.
  virtual PaintSource* MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) = 0;
};

// The blank page: the space's white (255s, or 0s for a subtractive space) with nothing
// painted on it yet (alpha 0).
class UniformBackdrop final : public Backdrop {
 public:
  UniformBackdrop(EngineContext& ctx, ColorSpace& space);

  PaintSource* MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                   bool colour_only) override;
  PaintSource* MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) override;

 private:
  EngineContext& ctx_;
  CountedHandle<ColorSpace> space_;
  PlaneBuffer pixel_;
  PlaneDescriptor zero_;
  PlaneDescriptor color_;
};

// Fully transparent and empty: what pattern cells and glyph procedures are drawn onto.
class PlanarSourceFactory final : public Backdrop {
 public:
  PlanarSourceFactory(EngineContext& ctx, ColorSpace& space);

  PaintSource* MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                   bool colour_only) override;
  PaintSource* MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) override;

 private:
  EngineContext& ctx_;
  CountedHandle<ColorSpace> space_;
  PlaneDescriptor zero_;
};

class GroupPainter final : public Backdrop {
 public:
  // Paints the backdrop's colour (zero shape and alpha) into the buffer's planes. Knockout is
  // accepted and drawn as a plain group.
  GroupPainter(EngineContext& ctx, const PaintExtent& extent, PixelBuffer& buffer,
               ColorSpace& space, Backdrop& backdrop, bool isolated, bool knockout);

  PaintSource* MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                   bool colour_only) override;
  // Outside the painter's extent, what lies under it (its backdrop's region source).
  PaintSource* MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) override;

  // The painter's content with what lies under it taken out of its colour: the blending
  // backdrop of every paint drawn with a blend mode into this painter.
  PaintSource* CompositeResult(const PaintExtent& extent);
  // The painter's read planes as a source (its own colour space).
  PaintSource* ResultSource(const PaintExtent& extent);
  // Cursors over the stored planes, for writing (fresh ones per call).
  PlaneTriple TargetCursors();
  // The planes a reader of the finished painter uses; null where absent.
  const PlaneDescriptor* ResultShape() const { return has_shape_ ? &read_shape_ : nullptr; }
  const PlaneDescriptor* ResultAlpha() const { return has_alpha_ ? &read_alpha_ : nullptr; }
  const PlaneDescriptor* ResultColor() const { return has_color_ ? &read_color_ : nullptr; }

  EngineContext& Context() const { return ctx_; }
  const PaintExtent& Extent() const { return extent_; }
  const PixelLayout& Layout() const { return layout_; }
  ColorSpace& Space() const { return *space_; }
  bool Isolated() const { return isolated_; }
  PixelBuffer& Buffer() const { return buffer_; }

  // Every writer of the buffer after the backdrop names the pixels it may have changed:
  // outside their union the buffer still holds the backdrop's colour with nothing painted,
  // which a Normal composition leaves as it found it, so that composition is skipped there.
  void NoteWritten(const IntRect& rect);
  const IntRect& Written() const { return written_; }
  // Whether the painter was made over `backdrop`, whose colour it starts from.
  bool LiesOn(const Backdrop& backdrop) const { return &backdrop_ == &backdrop; }

 private:
  void PaintBackdrop();

  EngineContext& ctx_;
  CountedHandle<ColorSpace> space_;
  bool isolated_;
  PaintExtent extent_;
  PixelLayout layout_;
  PixelBuffer& buffer_;
  PlaneDescriptor read_shape_;
  PlaneDescriptor read_alpha_;
  PlaneDescriptor read_color_;
  bool has_shape_ = false;
  bool has_alpha_ = false;
  bool has_color_ = false;
  Backdrop& backdrop_;
  IntRect written_{};
};

// The page: one alpha byte and the space's colours per pixel over the white page, on the
// current task's transient arena.
GroupPainter* CreatePageGroupPainter(EngineContext& ctx, const PaintExtent& extent,
                                     ColorSpace& space);
// A group drawn into `parent` over `extent` (inside the parent's), in `space` (the parent's
// colour space when null): one alpha byte is added when it is isolated or drawn with a blend
// mode.
GroupPainter* CreateGroupPainter(EngineContext& ctx, GroupPainter& parent,
                                 const PaintExtent& extent, bool isolated, int32_t blend_mode,
                                 ColorSpace* space = nullptr);

// Paints `paint` (premultiplied: coverage and constant alpha already applied) into the
// painter over the extent, blended by `blend_mode` (Normal outside 1 to 11), only inside the
// clip when one is given.
void CompositePaintInto(EngineContext& ctx, GroupPainter& painter, const PaintExtent& extent,
                        PaintSource& paint, int32_t blend_mode,
                        const ClipRegion* clip = nullptr);
// Composes a finished group into its parent through the group's constant alpha (16.16) and
// blend mode, and through `mask` (a one-entry source read at every column, such as a
// CreateCoverageMask) and the clip when given.
void ComposeGroupInto(EngineContext& ctx, GroupPainter& group, GroupPainter& parent,
                      int32_t blend_mode, Fixed constant_alpha, PaintSource* mask = nullptr,
                      const ClipRegion* clip = nullptr);

}  // namespace scryva
