#include "fonts/programs/truetype_glyph_loader.h"

#include <algorithm>
#include <cstring>

#include "fonts/hinting/truetype_arithmetic.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_hinting.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// Component record flags.
constexpr uint32_t kArgsAreWords = 0x1;
constexpr uint32_t kArgsAreXyValues = 0x2;
constexpr uint32_t kRoundXyToGrid = 0x4;
constexpr uint32_t kHaveScale = 0x8;
constexpr uint32_t kMoreComponents = 0x20;
constexpr uint32_t kHaveXyScale = 0x40;
constexpr uint32_t kHaveTwoByTwo = 0x80;
constexpr uint32_t kHaveInstructions = 0x100;
constexpr uint32_t kUseMyMetrics = 0x200;
constexpr uint32_t kScaledComponentOffset = 0x800;
constexpr uint32_t kUnscaledComponentOffset = 0x1000;

// Simple glyph point flags.
constexpr uint8_t kOnCurve = 0x1;
constexpr uint8_t kXShort = 0x2;
constexpr uint8_t kYShort = 0x4;
constexpr uint8_t kRepeat = 0x8;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// The bytes of one glyph, read with bounds checks: running short is runtime code 2.
class GlyphBytes {
 public:
  GlyphBytes(EngineContext& ctx, const uint8_t* data, uint32_t size) : ctx_(ctx), data_(data), size_(size) {}
  void Need(uint32_t n) const {
    if (size_ - at_ < n) ThrowRuntimeError(ctx_, kMalformed);
  }
  uint32_t U8() {
    Need(1);
    return data_[at_++];
  }
  int32_t S8() { return static_cast<int8_t>(U8()); }
  uint32_t U16() {
    Need(2);
    const uint32_t v = uint32_t{data_[at_]} << 8 | data_[at_ + 1];
    at_ += 2;
    return v;
  }
  int32_t S16() { return static_cast<int16_t>(U16()); }
  const uint8_t* Take(uint32_t n) {
    Need(n);
    const uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }
  void Seek(uint32_t at) {
    if (at > size_) ThrowRuntimeError(ctx_, kMalformed);
    at_ = at;
  }

 private:
  EngineContext& ctx_;
  const uint8_t* data_;
  uint32_t size_;
  uint32_t at_ = 0;
};

enum NodeState : uint8_t {
  kNodeSimple = 0,
  kNodeComposite = 1,
  kNodeCompositeLoaded = 2,
  kNodeUnread = 3,
};

// One glyph or component while it loads. Its points and contours are a view of the glyph's
// zone that starts after what its parent holds so far; contour indices are zone indices.
struct GlyphNode {
  NodeState state = kNodeUnread;
  GlyphNode* first_child = nullptr;
  GlyphNode* last_child = nullptr;
  GlyphNode* next_sibling = nullptr;
  GlyphNode* parent = nullptr;
  uint32_t glyph = 0;
  uint32_t depth = 0;
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  GlyphMetrics metrics;
  // Component placement.
  bool args_are_offsets = false;
  bool round_offset = false;
  bool scaled_offset = false;
  bool use_my_metrics = false;
  int32_t arg1 = 0, arg2 = 0;
  FixedMatrix transform;  // linear part only
  bool has_transform = false;
  FixedMatrix accumulated;
  bool unit_scale = true;
  uint32_t instruction_length = 0;
  const uint8_t* instructions = nullptr;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t point_base = 0, contour_base = 0;
  uint32_t point_count = 0, contour_count = 0;
  bool has_saved_metrics = false;
  int32_t saved_phantom[4] = {};  // x, y of phantom points 0 and 1 of a use-my-metrics child
};

bool IsUnitDiagonal(const FixedMatrix& t) {
  return t.b == 0 && t.c == 0 && (t.a == kFixedOne || t.a == -kFixedOne) &&
         (t.d == kFixedOne || t.d == -kFixedOne);
}

// Scalers made from a node's accumulated matrix, for a component in its own scale.
void NodeScalers(const FixedMatrix& m, uint16_t units_per_em, Scaler& x, Scaler& y) {
  const Fixed upem = static_cast<Fixed>(units_per_em) << 16;
  x = MakeScaler(std::max(FixedAbs(m.a), FixedAbs(m.b)), upem);
  y = MakeScaler(std::max(FixedAbs(m.c), FixedAbs(m.d)), upem);
}

class GlyphTreeLoader {
 public:
  GlyphTreeLoader(TrueTypeFontProgram& program, DataSourceStream& stream, GlyphZone& zone,
                  const TrueTypeSize& size, Arena& arena, TrueTypeHinting* hinting)
      : program_(program), tables_(program.Tables()), stream_(stream), zone_(zone), size_(size),
        arena_(arena), hinting_(hinting != nullptr && !hinting->GlyphProgramsOff() ? hinting : nullptr) {}

  int32_t Walk(uint32_t glyph) {
    GlyphNode* root = NewNode();
    root->glyph = glyph;
    root->accumulated = size_.hinting_matrix;
    GlyphNode* node = root;
    for (;;) {
      if (const int32_t code = Visit(*node); code != kGlyphLoaded) return code;
      if (node->first_child != nullptr) {
        GlyphNode* child = node->first_child;
        node->first_child = nullptr;
        node = child;
        continue;
      }
      // The node is complete: place it, then go on with its next sibling, or finish the
      // parents whose last child it was.
      for (;;) {
        if (node->parent == nullptr) {
          zone_.point_count = node->point_count;
          zone_.contour_count = node->contour_count;
          return kGlyphLoaded;
        }
        if (const int32_t code = Place(*node); code != kGlyphLoaded) return code;
        if (node->next_sibling != nullptr) {
          node = node->next_sibling;
          break;
        }
        node = node->parent;
        if (const int32_t code = FinishComposite(*node); code != kGlyphLoaded) return code;
      }
    }
  }

 private:
  GlyphNode* NewNode() { return arena_.New<GlyphNode>(); }

  uint32_t PointLimit() const {
    return std::max(tables_.maxp.max_points, tables_.maxp.max_composite_points);
  }
  uint32_t ContourLimit() const {
    return std::max(tables_.maxp.max_contours, tables_.maxp.max_composite_contours);
  }

  int32_t Visit(GlyphNode& node) {
    if (node.state != kNodeUnread) return kGlyphLoaded;
    if (++nodes_ > kMaxGlyphLoadNodes) return kGlyphComponentLimit;
    if (node.parent != nullptr) {
      node.point_base = node.parent->point_base + node.parent->point_count;
      node.contour_base = node.parent->contour_base + node.parent->contour_count;
    }
    const GlyphLocation location = LocateGlyph(program_, stream_, node.glyph);
    int32_t contours = 0;
    if (location.length != 0) {
      stream_.Seek(location.position);
      uint8_t* copy = static_cast<uint8_t*>(arena_.Allocate(location.length));
      std::memcpy(copy, TakeBytes(stream_, location.length), location.length);
      node.data = copy;
      node.length = location.length;
      GlyphBytes bytes(stream_.Context(), node.data, node.length);
      contours = bytes.S16();
      if (contours < -1) return kGlyphBadContourKind;
      node.x_min = bytes.S16();
      node.y_min = bytes.S16();
      node.x_max = bytes.S16();
      node.y_max = bytes.S16();
      if (node.x_max < node.x_min || node.y_max < node.y_min) return kGlyphInvertedBox;
      if (contours == 0 && location.length == 10) node.length = 0;
    }
    // Without vertical metrics every node's top bearing is measured from the root's top.
    if (node.parent == nullptr) root_y_max_ = node.y_max;
    node.metrics = program_.ReadGlyphMetrics(stream_, node.glyph, root_y_max_);
    if (node.length != 0 && contours == -1) {
      node.state = kNodeComposite;
      return ReadComponents(node);
    }
    node.state = kNodeSimple;
    if (node.length != 0) {
      if (const int32_t code = ReadSimpleGlyph(node, contours); code != kGlyphLoaded) return code;
    }
    SetPhantomPoints(node);
    if (hinting_ != nullptr) return HintSimpleGlyph(node);
    ScaleSimpleGlyph(node);
    return kGlyphLoaded;
  }

  int32_t ReadSimpleGlyph(GlyphNode& node, int32_t contours) {
    if (contours < 1 || contours > tables_.maxp.max_contours) return kGlyphBadContourCount;
    GlyphBytes bytes(stream_.Context(), node.data, node.length);
    bytes.Seek(10);
    if (node.contour_base + static_cast<uint32_t>(contours) > ContourLimit()) return kGlyphBadPoints;
    int32_t start = 0;
    for (int32_t c = 0; c < contours; ++c) {
      const int32_t end = static_cast<int32_t>(bytes.U16());
      if (end < start) return kGlyphBadPoints;
      zone_.contour_start[node.contour_base + c] = static_cast<uint16_t>(node.point_base + start);
      zone_.contour_end[node.contour_base + c] = static_cast<uint16_t>(node.point_base + end);
      start = end + 1;
    }
    const uint32_t points = static_cast<uint32_t>(start);
    if (node.point_base + points > PointLimit()) return kGlyphBadPoints;
    node.contour_count = static_cast<uint32_t>(contours);
    node.point_count = points;
    node.instruction_length = bytes.U16();
    node.instructions = bytes.Take(node.instruction_length);

    uint8_t* flags = zone_.on_curve + node.point_base;
    for (uint32_t i = 0; i < points;) {
      const uint8_t flag = static_cast<uint8_t>(bytes.U8());
      flags[i++] = flag;
      if ((flag & kRepeat) != 0) {
        const uint32_t repeat = bytes.U8();
        if (repeat > points - i) ThrowRuntimeError(stream_.Context(), kMalformed);
        std::memset(flags + i, flag, repeat);
        i += repeat;
      }
    }
    const auto read_axis = [&](int32_t* out, uint8_t short_bit, uint8_t same_bit) {
      int16_t value = 0;
      for (uint32_t i = 0; i < points; ++i) {
        const uint8_t flag = flags[i];
        if ((flag & short_bit) != 0) {
          const int32_t delta = static_cast<int32_t>(bytes.U8());
          value = static_cast<int16_t>(value + ((flag & same_bit) != 0 ? delta : -delta));
        } else if ((flag & same_bit) == 0) {
          value = static_cast<int16_t>(value + bytes.S16());
        }
        out[i] = value;
      }
    };
    read_axis(zone_.unscaled_x + node.point_base, kXShort, kXSameOrPositive);
    read_axis(zone_.unscaled_y + node.point_base, kYShort, kYSameOrPositive);
    for (uint32_t i = 0; i < points; ++i) flags[i] &= kOnCurve;
    return kGlyphLoaded;
  }

  int32_t ReadComponents(GlyphNode& node) {
    node.state = kNodeCompositeLoaded;
    GlyphBytes bytes(stream_.Context(), node.data, node.length);
    bytes.Seek(10);
    uint32_t records = 0;
    bool instructions = false;
    uint32_t flags = 0;
    do {
      if (tables_.maxp.max_component_depth < node.depth + 1 ||
          records > tables_.maxp.max_component_elements) {
        return kGlyphComponentLimit;
      }
      ++records;
      flags = bytes.U16();
      GlyphNode* child = NewNode();
      child->glyph = bytes.U16();
      child->depth = node.depth + 1;
      child->parent = &node;
      child->args_are_offsets = (flags & kArgsAreXyValues) != 0;
      if ((flags & kArgsAreWords) != 0) {
        child->arg1 = child->args_are_offsets ? bytes.S16() : static_cast<int32_t>(bytes.U16());
        child->arg2 = child->args_are_offsets ? bytes.S16() : static_cast<int32_t>(bytes.U16());
      } else {
        child->arg1 = child->args_are_offsets ? bytes.S8() : static_cast<int32_t>(bytes.U8());
        child->arg2 = child->args_are_offsets ? bytes.S8() : static_cast<int32_t>(bytes.U8());
      }
      const auto f2dot14 = [&] { return bytes.S16() * 4; };
      FixedMatrix& t = child->transform;
      if ((flags & kHaveScale) != 0) {
        t.a = t.d = f2dot14();
        child->has_transform = true;
      } else if ((flags & kHaveXyScale) != 0) {
        t.a = f2dot14();
        t.d = f2dot14();
        child->has_transform = true;
      } else if ((flags & kHaveTwoByTwo) != 0) {
        t.a = f2dot14();
        t.b = f2dot14();
        t.c = f2dot14();
        t.d = f2dot14();
        child->has_transform = true;
      }
      child->round_offset = (flags & kRoundXyToGrid) != 0;
      child->use_my_metrics = (flags & kUseMyMetrics) != 0;
      child->scaled_offset = (flags & kScaledComponentOffset) != 0;
      if ((flags & kUnscaledComponentOffset) != 0) child->scaled_offset = false;
      instructions |= (flags & kHaveInstructions) != 0;
      child->accumulated =
          child->has_transform ? ConcatMatrix(t, node.accumulated) : node.accumulated;
      child->unit_scale = node.unit_scale && (!child->has_transform || IsUnitDiagonal(t));
      if (node.last_child == nullptr) {
        node.first_child = child;
      } else {
        node.last_child->next_sibling = child;
      }
      node.last_child = child;
    } while ((flags & kMoreComponents) != 0);
    if (instructions) {
      node.instruction_length = bytes.U16();
      node.instructions = bytes.Take(node.instruction_length);
    }
    return kGlyphLoaded;
  }

  void SetPhantomPoints(const GlyphNode& node) {
    const uint32_t n = node.point_base + node.point_count;
    const int32_t o = node.x_min - node.metrics.left_side_bearing;
    const int32_t t = node.y_max + node.metrics.top_side_bearing;
    const int32_t xs[kPhantomPointCount] = {o, o + node.metrics.advance_width, 0, 0, o, node.x_min, 0, 0};
    const int32_t ys[kPhantomPointCount] = {0, 0, t, t - node.metrics.advance_height, 0, 0, t, node.y_max};
    for (uint32_t i = 0; i < kPhantomPointCount; ++i) {
      zone_.unscaled_x[n + i] = xs[i];
      zone_.unscaled_y[n + i] = ys[i];
      zone_.on_curve[n + i] = 0;
      zone_.touched[n + i] = 0;
    }
  }

  // Unhinted: a node in the size's scale goes through its scalers; a component in its own
  // scale stays in font units with six fraction bits until it is placed.
  void ScalePoints(const GlyphNode& node, uint32_t first, uint32_t count) {
    const uint32_t at = node.point_base + first;
    if (node.unit_scale) {
      ScaleValues(size_.x_scaler, zone_.unscaled_x + at, zone_.scaled_x + at, count);
      ScaleValues(size_.y_scaler, zone_.unscaled_y + at, zone_.scaled_y + at, count);
    } else {
      for (uint32_t i = at; i < at + count; ++i) {
        zone_.scaled_x[i] = zone_.unscaled_x[i] * 64;
        zone_.scaled_y[i] = zone_.unscaled_y[i] * 64;
      }
    }
    std::memcpy(zone_.current_x + at, zone_.scaled_x + at, count * sizeof(int32_t));
    std::memcpy(zone_.current_y + at, zone_.scaled_y + at, count * sizeof(int32_t));
  }

  void ScaleSimpleGlyph(const GlyphNode& node) {
    ScalePoints(node, 0, node.point_count + kPhantomPointCount);
  }

  int32_t FinishComposite(GlyphNode& node) {
    SetPhantomPoints(node);
    const uint32_t at = node.point_base;
    int32_t code = kGlyphLoaded;
    if (hinting_ != nullptr) {
      code = HintComposite(node);
    } else {
      std::memcpy(zone_.scaled_x + at, zone_.current_x + at, node.point_count * sizeof(int32_t));
      std::memcpy(zone_.scaled_y + at, zone_.current_y + at, node.point_count * sizeof(int32_t));
      ScalePoints(node, node.point_count, kPhantomPointCount);
    }
    if (node.has_saved_metrics) {
      const uint32_t n = at + node.point_count;
      zone_.current_x[n] = node.saved_phantom[0];
      zone_.current_y[n] = node.saved_phantom[1];
      zone_.current_x[n + 1] = node.saved_phantom[2];
      zone_.current_y[n + 1] = node.saved_phantom[3];
    }
    return code;
  }

  // ---- Hinting ----

  // The scalers of a node: the size's, or its own for a component in its own scale.
  struct NodeScale {
    Scaler x, y;
    Fixed x_ppem, y_ppem;
  };
  NodeScale ScaleOf(const GlyphNode& node) const {
    if (node.unit_scale) return {size_.x_scaler, size_.y_scaler, size_.x_ppem, size_.y_ppem};
    NodeScale s;
    NodeScalers(node.accumulated, tables_.units_per_em, s.x, s.y);
    const FixedMatrix& m = node.accumulated;
    s.x_ppem = std::max(FixedAbs(m.a), FixedAbs(m.b));
    s.y_ppem = std::max(FixedAbs(m.c), FixedAbs(m.d));
    return s;
  }

  // Phantom point N's x on the pixel, and whole-pixel advances from the font-unit metrics.
  void RoundAdvances(uint32_t n, const NodeScale& scale) {
    const int32_t upem = tables_.units_per_em;
    const auto pixels = [&](Fixed ppem, int32_t units) {
      const int32_t w = MulDivRound(ppem, units, upem);  // 16.16 pixels
      return RoundToPixel(static_cast<int32_t>((int64_t{w} + 512) >> 10));
    };
    zone_.current_x[n + 1] = SaturatingAdd(zone_.current_x[n], pixels(scale.x_ppem, zone_.unscaled_x[n + 1] - zone_.unscaled_x[n]));
    zone_.current_y[n + 2] = RoundToPixel(zone_.current_y[n + 2]);
    zone_.current_y[n + 3] = SaturatingAdd(zone_.current_y[n + 2], pixels(scale.y_ppem, zone_.unscaled_y[n + 3] - zone_.unscaled_y[n + 2]));
  }

  // Runs the node's instructions over its view of the zone.
  int32_t RunInstructions(const GlyphNode& node, bool measure_scaled) {
    if (node.instruction_length == 0) return kGlyphLoaded;
    const uint32_t at = node.point_base;
    GlyphZone view;
    view.current_x = zone_.current_x + at;
    view.current_y = zone_.current_y + at;
    view.scaled_x = zone_.scaled_x + at;
    view.scaled_y = zone_.scaled_y + at;
    view.unscaled_x = zone_.unscaled_x + at;
    view.unscaled_y = zone_.unscaled_y + at;
    view.on_curve = zone_.on_curve + at;
    view.touched = zone_.touched + at;
    view.contour_start = zone_.contour_start + node.contour_base;
    view.contour_end = zone_.contour_end + node.contour_base;
    view.point_capacity = zone_.point_capacity - at;
    view.contour_capacity = zone_.contour_capacity - node.contour_base;
    view.point_count = node.point_count;
    view.contour_count = node.contour_count;
    view.contour_origin = at;
    return static_cast<int32_t>(
        hinting_->RunGlyphProgram({node.instructions, node.instruction_length}, view, measure_scaled));
  }

  void Unscale(const GlyphNode& node, const NodeScale& scale, uint32_t count) {
    UnscaleValues(scale.x, zone_.current_x + node.point_base, count);
    UnscaleValues(scale.y, zone_.current_y + node.point_base, count);
  }

  int32_t HintSimpleGlyph(const GlyphNode& node) {
    const uint32_t at = node.point_base;
    const uint32_t all = node.point_count + kPhantomPointCount;
    const uint32_t n = at + node.point_count;
    const NodeScale scale = ScaleOf(node);
    ScaleValues(scale.x, zone_.unscaled_x + at, zone_.scaled_x + at, all);
    ScaleValues(scale.y, zone_.unscaled_y + at, zone_.scaled_y + at, all);
    // The side-bearing point on the pixel, the outline moved with it.
    const int32_t shift = RoundToPixel(zone_.scaled_x[n]) - zone_.scaled_x[n];
    if (shift != 0) {
      for (uint32_t i = at; i < at + all; ++i) zone_.scaled_x[i] = SaturatingAdd(zone_.scaled_x[i], shift);
    }
    std::memcpy(zone_.current_x + at, zone_.scaled_x + at, all * sizeof(int32_t));
    std::memcpy(zone_.current_y + at, zone_.scaled_y + at, all * sizeof(int32_t));
    RoundAdvances(n, scale);
    std::memset(zone_.touched + at, 0, all);
    const int32_t code = RunInstructions(node, !node.unit_scale);
    if (!node.unit_scale) Unscale(node, scale, all);
    return code;
  }

  int32_t HintComposite(const GlyphNode& node) {
    const uint32_t at = node.point_base;
    const uint32_t n = at + node.point_count;
    const NodeScale scale = ScaleOf(node);
    if (!node.unit_scale) {
      RescaleValues(scale.x, zone_.current_x + at, zone_.current_x + at, node.point_count);
      RescaleValues(scale.y, zone_.current_y + at, zone_.current_y + at, node.point_count);
    }
    std::memcpy(zone_.scaled_x + at, zone_.current_x + at, node.point_count * sizeof(int32_t));
    std::memcpy(zone_.scaled_y + at, zone_.current_y + at, node.point_count * sizeof(int32_t));
    ScaleValues(scale.x, zone_.unscaled_x + n, zone_.scaled_x + n, kPhantomPointCount);
    ScaleValues(scale.y, zone_.unscaled_y + n, zone_.scaled_y + n, kPhantomPointCount);
    const int32_t shift = RoundToPixel(zone_.scaled_x[n]) - zone_.scaled_x[n];
    zone_.scaled_x[n] = SaturatingAdd(zone_.scaled_x[n], shift);
    zone_.scaled_x[n + 1] = SaturatingAdd(zone_.scaled_x[n + 1], shift);
    std::memcpy(zone_.current_x + n, zone_.scaled_x + n, kPhantomPointCount * sizeof(int32_t));
    std::memcpy(zone_.current_y + n, zone_.scaled_y + n, kPhantomPointCount * sizeof(int32_t));
    RoundAdvances(n, scale);
    std::memset(zone_.touched + at, 0, node.point_count + kPhantomPointCount);
    const int32_t code = RunInstructions(node, true);
    if (!node.unit_scale) Unscale(node, scale, node.point_count + kPhantomPointCount);
    return code;
  }

  void ComponentOffset(const GlyphNode& child, int32_t& dx, int32_t& dy) {
    Scaler x_scaler = size_.x_scaler;
    Scaler y_scaler = size_.y_scaler;
    if (!child.unit_scale) NodeScalers(child.parent->accumulated, tables_.units_per_em, x_scaler, y_scaler);
    dx = ScaleValue(x_scaler, child.arg1);
    dy = ScaleValue(y_scaler, child.arg2);
    if (child.scaled_offset) {
      const FixedMatrix& t = child.transform;
      const Fixed x_factor = child.has_transform ? std::max(FixedAbs(t.a), FixedAbs(t.b)) : kFixedOne;
      const Fixed y_factor = child.has_transform ? std::max(FixedAbs(t.c), FixedAbs(t.d)) : kFixedOne;
      if (x_factor != kFixedOne) dx = FixedMul(dx, x_factor);
      if (y_factor != kFixedOne) dy = FixedMul(dy, y_factor);
    }
    if (child.round_offset) {
      dx = RoundToPixel(dx);
      dy = RoundToPixel(dy);
    }
    if (!child.unit_scale) {
      UnscaleValues(x_scaler, &dx, 1);
      UnscaleValues(y_scaler, &dy, 1);
    }
  }

  int32_t Place(GlyphNode& child) {
    GlyphNode& parent = *child.parent;
    const uint32_t at = child.point_base;
    const uint32_t all = child.point_count + kPhantomPointCount;
    if (child.has_transform && child.transform != kIdentityMatrix) {
      for (uint32_t i = at; i < at + all; ++i) TransformPoint(child.transform, zone_.current_x[i], zone_.current_y[i]);
    }
    if (!child.unit_scale && parent.unit_scale) {
      RescaleValues(size_.x_scaler, zone_.current_x + at, zone_.current_x + at, child.point_count);
      RescaleValues(size_.y_scaler, zone_.current_y + at, zone_.current_y + at, child.point_count);
      const uint32_t n = at + child.point_count;
      ScaleValues(size_.x_scaler, zone_.unscaled_x + n, zone_.current_x + n, kPhantomPointCount);
      ScaleValues(size_.y_scaler, zone_.unscaled_y + n, zone_.current_y + n, kPhantomPointCount);
      child.unit_scale = true;
    }
    int32_t dx = 0, dy = 0;
    if (child.args_are_offsets) {
      ComponentOffset(child, dx, dy);
    } else {
      // Point numbers must name points already loaded: the parent's so far, the child's own.
      const uint32_t parent_point = static_cast<uint32_t>(child.arg1);
      const uint32_t child_point = static_cast<uint32_t>(child.arg2);
      if (parent_point >= parent.point_count || child_point >= child.point_count) return kGlyphBadPoints;
      dx = SaturatingAdd(zone_.current_x[parent.point_base + parent_point], -int64_t{zone_.current_x[at + child_point]});
      dy = SaturatingAdd(zone_.current_y[parent.point_base + parent_point], -int64_t{zone_.current_y[at + child_point]});
    }
    if (dx != 0 || dy != 0) {
      for (uint32_t i = at; i < at + child.point_count; ++i) {
        zone_.current_x[i] = SaturatingAdd(zone_.current_x[i], dx);
        zone_.current_y[i] = SaturatingAdd(zone_.current_y[i], dy);
      }
    }
    if (child.use_my_metrics) {
      const uint32_t n = at + child.point_count;
      parent.has_saved_metrics = true;
      parent.saved_phantom[0] = zone_.current_x[n];
      parent.saved_phantom[1] = zone_.current_y[n];
      parent.saved_phantom[2] = zone_.current_x[n + 1];
      parent.saved_phantom[3] = zone_.current_y[n + 1];
    }
    parent.point_count += child.point_count;
    parent.contour_count += child.contour_count;
    return kGlyphLoaded;
  }

  TrueTypeFontProgram& program_;
  const SfntTables& tables_;
  DataSourceStream& stream_;
  GlyphZone& zone_;
  const TrueTypeSize& size_;
  Arena& arena_;
  TrueTypeHinting* hinting_;
  uint32_t nodes_ = 0;
  int32_t root_y_max_ = 0;
};

// Rounds a 26.6 coordinate's shift into 16.16 without overflow.
Fixed ToFixed(int64_t v) { return static_cast<Fixed>(std::clamp<int64_t>(v * 1024, INT32_MIN, INT32_MAX)); }

}  // namespace

GlyphZone* NewGlyphZone(Arena& arena, uint32_t points, uint32_t contours) {
  GlyphZone* zone = arena.New<GlyphZone>();
  const auto ints = [&] { return static_cast<int32_t*>(arena.Allocate(size_t{points} * sizeof(int32_t))); };
  zone->current_x = ints();
  zone->current_y = ints();
  zone->scaled_x = ints();
  zone->scaled_y = ints();
  zone->unscaled_x = ints();
  zone->unscaled_y = ints();
  zone->on_curve = static_cast<uint8_t*>(arena.Allocate(points));
  zone->touched = static_cast<uint8_t*>(arena.Allocate(points));
  zone->contour_start = static_cast<uint16_t*>(arena.Allocate(size_t{contours} * sizeof(uint16_t) + 1));
  zone->contour_end = static_cast<uint16_t*>(arena.Allocate(size_t{contours} * sizeof(uint16_t) + 1));
  zone->point_capacity = points;
  zone->contour_capacity = contours;
  return zone;
}

GlyphLocation LocateGlyph(const TrueTypeFontProgram& program, DataSourceStream& stream,
                          uint32_t glyph) {
  const SfntTables& tables = program.Tables();
  const SfntTableEntry& loca = *tables.loca;
  const SfntTableEntry& glyf = *tables.glyf;
  const bool long_offsets = tables.index_to_loc_format != 0;
  const uint64_t entry_size = long_offsets ? 4 : 2;
  // A "loca" too short for the glyph gives an empty glyph, as does an end before the start
  // in short offsets.
  if ((uint64_t{glyph} + 2) * entry_size > loca.length) return {};
  stream.Seek(uint64_t{loca.offset} + glyph * entry_size);
  uint64_t offset = 0, end = 0;
  if (long_offsets) {
    offset = ReadUInt32BE(stream);
    end = ReadUInt32BE(stream);
    if (end < offset) end = glyf.length;
  } else {
    offset = uint64_t{stream.ReadUInt16BE()} * 2;
    end = uint64_t{stream.ReadUInt16BE()} * 2;
  }
  if (end <= offset) return {};
  if (offset >= glyf.length) ThrowRuntimeError(stream.Context(), kMalformed);
  // Subsetters write the last glyph's end with its padding past a "glyf" table they did not
  // pad: the glyph is read up to the table's end, and fails only if it needs more.
  end = std::min<uint64_t>(end, glyf.length);
  const uint64_t length = end - offset;
  return {uint64_t{glyf.offset} + offset, static_cast<uint32_t>(length)};
}

int32_t LoadGlyphOutline(TrueTypeFontProgram& program, DataSourceStream& stream, uint32_t glyph,
                         bool hinting, GlyphZone& zone, const TrueTypeSize& size) {
  Arena& arena = program.Context().CurrentTask().TransientArena();
  TrueTypeHinting* machine = hinting ? program.PrepareHinting(size) : nullptr;
  if (machine != nullptr) machine->BeginGlyph();
  GlyphTreeLoader loader(program, stream, zone, size, arena, machine);
  const int32_t code = loader.Walk(glyph);
  if (code != kGlyphLoaded || !size.transform_after) return code;
  const FixedMatrix& s = size.size_matrix;
  const FixedMatrix after{FixedDiv(s.a, size.x_ppem_exact), FixedDiv(s.b, size.x_ppem_exact),
                          FixedDiv(s.c, size.y_ppem_exact), FixedDiv(s.d, size.y_ppem_exact), 0, 0};
  for (uint32_t i = 0; i < zone.point_count + kPhantomPointCount; ++i) {
    TransformPoint(after, zone.current_x[i], zone.current_y[i]);
  }
  return code;
}

void EmitGlyphContours(const GlyphZone& zone, GlyphOutlineSink& path) {
  const int32_t* xs = zone.current_x;
  const int32_t* ys = zone.current_y;
  for (uint32_t c = 0; c < zone.contour_count; ++c) {
    const uint32_t first = zone.contour_start[c];
    const uint32_t n = uint32_t{zone.contour_end[c]} - first + 1;
    if (n <= 2) continue;
    const auto x = [&](uint32_t i) { return int64_t{xs[first + i % n]}; };
    const auto y = [&](uint32_t i) { return int64_t{ys[first + i % n]}; };
    const auto on = [&](uint32_t i) { return (zone.on_curve[first + i % n] & kOnCurve) != 0; };
    // The points visited after the start, as indices that may run one or two past the end
    // (wrapping to the first points).
    uint32_t from = 1, to = n;  // [from, to]
    if (on(0)) {
      path.AddPoint(ToFixed(x(0)), ToFixed(y(0)), kOutlineMove);
    } else if (on(1)) {
      path.AddPoint(ToFixed(x(1)), ToFixed(y(1)), kOutlineMove);
      from = 2;
      to = n + 1;
    } else {
      path.AddPoint(ToFixed((x(0) + x(1)) / 2), ToFixed((y(0) + y(1)) / 2), kOutlineMove);
    }
    for (uint32_t i = from; i <= to; ++i) {
      if (on(i)) {
        path.AddPoint(ToFixed(x(i)), ToFixed(y(i)), kOutlineLine);
        continue;
      }
      const uint32_t previous = i + n - 1;
      const uint32_t next = i + 1;
      const int64_t px = x(i), py = y(i);
      if (on(previous)) {
        path.AddPoint(ToFixed((x(previous) + 2 * px) / 3), ToFixed((y(previous) + 2 * py) / 3), kOutlineCurve);
      } else {
        path.AddPoint(ToFixed((x(previous) + 5 * px) / 6), ToFixed((y(previous) + 5 * py) / 6), kOutlineCurve);
      }
      if (on(next)) {
        path.AddPoint(ToFixed((x(next) + 2 * px) / 3), ToFixed((y(next) + 2 * py) / 3), kOutlineCurve);
        path.AddPoint(ToFixed(x(next)), ToFixed(y(next)), kOutlineCurve);
        ++i;  // the end point is consumed
      } else {
        path.AddPoint(ToFixed((x(next) + 5 * px) / 6), ToFixed((y(next) + 5 * py) / 6), kOutlineCurve);
        path.AddPoint(ToFixed((px + x(next)) / 2), ToFixed((py + y(next)) / 2), kOutlineCurve);
      }
    }
    path.AddPoint(0, 0, kOutlineClose);
  }
}

void LoadTrueTypeGlyph(TrueTypeFontProgram& program, GlyphOutlineSink& path, FixedMatrix& out,
                       uint32_t glyph, const FixedMatrix& m) {
  const SfntTables& tables = program.Tables();
  if (program.IsUnusable() || glyph == 0 || glyph >= tables.maxp.num_glyphs) return;
  if (tables.units_per_em < 16 || tables.units_per_em > 16384) {
    program.MarkUnusable();
    return;
  }
  const Fixed largest = std::max({FixedAbs(m.a), FixedAbs(m.b), FixedAbs(m.c), FixedAbs(m.d)});
  FixedMatrix h, k;
  if (largest <= 100 * kFixedOne) {
    h = ConcatMatrix(FixedMatrix{4 * kFixedOne, 0, 0, 4 * kFixedOne, 0, 0}, m);
    k = FixedMatrix{kFixedOne / 4, 0, 0, kFixedOne / 4, 0, 0};
  } else {
    const Fixed w = FixedDiv(400 * kFixedOne, largest);
    h = ConcatMatrix(FixedMatrix{w, 0, 0, w, 0, 0}, m);
    k = FixedMatrix{largest / 400, 0, 0, largest / 400, 0, 0};
  }
  h.tx = h.ty = 0;
  const TrueTypeSize& size = program.SizeFor(h);

  GlyphZone* zone = &program.LoadZone();
  DataSourceStream stream(program.FontData(), 0);
  // Hinted first; a glyph whose load or instructions fail loads again without them.
  if (LoadGlyphOutline(program, stream, glyph, true, *zone, size) != kGlyphLoaded &&
      LoadGlyphOutline(program, stream, glyph, false, *zone, size) != kGlyphLoaded) {
    out = kIdentityMatrix;
    return;
  }
  out = size.upright ? k : ConcatMatrix(FixedMatrix{kFixedOne, 0, 0, -kFixedOne, 0, 0}, k);
  EmitGlyphContours(*zone, path);
  program.RefreshCacheCost();
}

}  // namespace scryva
