#pragma once
// How a renderer tells its creator that something on the page was not drawn.

#include <cstdint>

namespace scryva {

// The notifications, as the three integers Notify receives.
struct RenderNotice {
  int32_t a;
  int32_t b;
  int32_t c;
};
// An image could not be drawn.
inline constexpr RenderNotice kNoticeImage{0, 1, 2};
// An image was drawn in part: its data failed part-way, and what came before is shown.
inline constexpr RenderNotice kNoticeImageInPart{0, 1, 3};
// Visible text was not drawn: its font cannot be used.
inline constexpr RenderNotice kNoticeText{0, 2, 1};
// A shading or a pattern could not be built.
inline constexpr RenderNotice kNoticeShading{0, 3, 3};
// A soft mask was not applied.
inline constexpr RenderNotice kNoticeSoftMask{0, 4, 3};

class RenderNotifier {
 public:
  RenderNotifier() = default;
  RenderNotifier(const RenderNotifier&) = delete;
  RenderNotifier& operator=(const RenderNotifier&) = delete;
  virtual ~RenderNotifier() = default;

  virtual void Notify(int32_t a, int32_t b, int32_t c) = 0;
  void Notify(const RenderNotice& notice) { Notify(notice.a, notice.b, notice.c); }
};

}  // namespace scryva
