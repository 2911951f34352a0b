#include "document/text/held_line.h"

#include <algorithm>
#include <utility>

#include "document/text/captured_run.h"
#include "document/text/reading_order.h"
#include "runtime/fixed.h"

namespace scryva {

namespace {

// Directions whose cross product reaches 0.01 are not parallel.
constexpr int64_t kParallelLimit = 656;
// Baselines shorter than this (in 1/65536 units) give no direction.
constexpr int64_t kShortestBaseline = 4;

// u . p and the cross offset of p, in 64 bits: far-off text must not wrap.
int64_t Along(Fixed ux, Fixed uy, const FixedPoint& p) {
  return ((int64_t{ux} * p.x) >> 16) + ((int64_t{uy} * p.y) >> 16);
}
int64_t Across(Fixed ux, Fixed uy, const FixedPoint& p) {
  return ((int64_t{ux} * p.y) >> 16) - ((int64_t{uy} * p.x) >> 16);
}

struct Direction {
  Fixed dx = kFixedOne;
  Fixed dy = 0;
  bool known = false;
};

Direction DirectionOf(const ShowGeometry& g) {
  const int64_t x = int64_t{g.end.x} - g.start.x;
  const int64_t y = int64_t{g.end.y} - g.start.y;
  if (Abs64(x) > kFixedMax || Abs64(y) > kFixedMax) return {};
  const Fixed length = FixedHypot(static_cast<Fixed>(x), static_cast<Fixed>(y));
  if (length < kShortestBaseline) return {};
  return {FixedDiv64(x, length), FixedDiv64(y, length), true};
}

}  // namespace

ShowGeometry MeasureShow(const GlyphRun& run) {
  ShowGeometry g;
  if (run.Count() == 0) return g;
  g.start = run.CharacterDevicePoint(0, 0, 1);
  g.end = run.EndDevicePoint();
  const FixedPoint upper = run.DeviceUpperOffset();
  const FixedPoint lower = run.DeviceLowerOffset();
  g.height = SaturateToFixed(int64_t{FixedHypot(upper.x, upper.y)} +
                             FixedHypot(lower.x, lower.y));
  return g;
}

ShownText HeldShow::Text() {
  ShownText text;
  if (!is_array) {
    text.bytes = bytes.data();
    text.length = bytes.size();
    return text;
  }
  text.array = PackedTextArray(bytes.data(), bytes.size(), array_count);
  text.is_array = true;
  return text;
}

void CopyShownText(const ShownText& text, HeldShow& held) {
  held.is_array = text.IsArray();
  if (!text.IsArray()) {
    held.bytes.assign(text.bytes, text.bytes + text.length);
    return;
  }
  held.bytes.assign(text.array.Data(), text.array.Data() + text.array.Size());
  held.array_count = text.array.Count();
}

ShownSides CountShownSides(const CodeMapping& map, const ShownText& text) {
  ShownSides sides;
  const auto count = [&](const uint8_t* cursor, const uint8_t* end) {
    while (cursor < end) {
      const CodeMappingResult code = DecodeNextCode(map, cursor, end);
      for (const uint32_t u : CodeUnits(code)) {
        const ReadingSide side = CharacterReadingSide(u);
        if (side == ReadingSide::kRightToLeft) ++sides.right_to_left;
        if (side == ReadingSide::kLeftToRight) ++sides.left_to_right;
      }
    }
  };
  if (!text.IsArray()) {
    count(text.bytes, text.bytes + text.length);
    return sides;
  }
  for (const TextArrayElement e : text.array) {
    if (e.type == TextArrayElement::kString) count(e.bytes, e.bytes + e.length);
  }
  return sides;
}

bool HeldLine::Continues(const ShowGeometry& g) const {
  if (shows_.empty()) return false;
  const Direction d = DirectionOf(g);
  if (d.known && Abs64((int64_t{dx_} * d.dy >> 16) - (int64_t{dy_} * d.dx >> 16)) >=
                     kParallelLimit) {
    return false;
  }
  const int64_t height = std::max<int64_t>(height_, g.height);
  if (2 * Abs64(Across(dx_, dy_, g.start) - across_) > height) return false;
  const int64_t a = Along(dx_, dy_, g.start);
  const int64_t b = Along(dx_, dy_, g.end);
  const int64_t gap = std::max(std::min(a, b) - high_, low_ - std::max(a, b));
  return gap <= height;
}

void HeldLine::Add(HeldShow show, const ShowGeometry& g, const ShownSides& sides) {
  if (shows_.empty()) {
    const Direction d = DirectionOf(g);
    dx_ = d.dx;
    dy_ = d.dy;
    across_ = Across(dx_, dy_, g.start);
    low_ = Along(dx_, dy_, g.start);
    high_ = low_;
    height_ = 0;
  }
  const int64_t a = Along(dx_, dy_, g.start);
  const int64_t b = Along(dx_, dy_, g.end);
  low_ = std::min({low_, a, b});
  high_ = std::max({high_, a, b});
  height_ = std::max<int64_t>(height_, g.height);
  right_to_left_ += sides.right_to_left;
  left_to_right_ += sides.left_to_right;
  shows_.push_back(std::move(show));
}

int64_t TakenLine::Along(const FixedPoint& p) const { return scryva::Along(dx, dy, p); }

TakenLine HeldLine::Take() {
  TakenLine line;
  line.shows = std::move(shows_);
  line.right_to_left = right_to_left_ > 0 && left_to_right_ <= right_to_left_;
  line.dx = dx_;
  line.dy = dy_;
  shows_.clear();
  right_to_left_ = 0;
  left_to_right_ = 0;
  return line;
}

}  // namespace scryva
