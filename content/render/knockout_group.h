#pragma once
// Knockout groups in the page renderer. A knockout group keeps a copy of its initial backdrop;
// each element drawn into it (a fill, a stroke, a glyph run, a nested group or clip layer) is
// drawn over that backdrop and then replaces what earlier elements left, as far as its shape
// reaches. A layer drawn into a knockout group, or into such a layer, keeps its own shape (the
// union of its elements' coverage), since that shape is what knocks out when it is composed.

#include "runtime/fixed_rect.h"

namespace scryva {

class GroupPainter;
class PaintSource;
class PixelSnapshot;
class ShapeMap;
struct RenderContext;

// What the render context keeps for a layer with knockout work.
struct LayerTrack {
  GroupPainter* painter = nullptr;
  // The group's initial backdrop; null when the layer is not a knockout group.
  PixelSnapshot* initial = nullptr;
  // The union of the shapes drawn into the layer; null when the layer's parent is untracked.
  ShapeMap* shape = nullptr;
  LayerTrack* outer = nullptr;
};

// The track of `painter`, or null.
LayerTrack* FindLayerTrack(const RenderContext& render, const GroupPainter* painter);

// Registers a layer drawn into `parent` for the run of its content when it needs a track: it
// is a knockout group, or `parent` is tracked. Unregisters it when the scope ends.
class LayerTrackScope {
 public:
  LayerTrackScope(RenderContext& render, GroupPainter& parent, GroupPainter& layer,
                  bool knockout);
  LayerTrackScope(const LayerTrackScope&) = delete;
  LayerTrackScope& operator=(const LayerTrackScope&) = delete;
  ~LayerTrackScope();

  // The layer's track, or null when it needed none.
  LayerTrack* Track() const { return track_; }

 private:
  RenderContext& render_;
  LayerTrack* track_ = nullptr;
  LayerTrack* previous_ = nullptr;
};

// One element drawn into `painter` over `rect`. Made before the element draws: in a knockout
// group the area is reset to the initial backdrop, what lay there kept. Inactive (and free)
// for an untracked painter.
class KnockoutElement {
 public:
  KnockoutElement(RenderContext& render, GroupPainter& painter, const IntRect& rect);
  KnockoutElement(const KnockoutElement&) = delete;
  KnockoutElement& operator=(const KnockoutElement&) = delete;

  bool Active() const { return track_ != nullptr; }
  // The element turned out to draw into a layer of its own after all: what lay there returns.
  void Cancel();
  // The element is drawn with `shape`: the knockout combination, and the shape joins the
  // painter's own.
  void Finish(const ShapeMap& shape);
  // The shape of a finished layer composed as this element: the layer's shape (full when it
  // kept none) times `mask` when given, inside the render context's clip. Made before the
  // layer is composed.
  ShapeMap& LayerShape(const LayerTrack* layer, PaintSource* mask, const IntRect& rect);

 private:
  RenderContext& render_;
  GroupPainter& painter_;
  IntRect rect_;
  LayerTrack* track_ = nullptr;
  PixelSnapshot* before_ = nullptr;
};

}  // namespace scryva
