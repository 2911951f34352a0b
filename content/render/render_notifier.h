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
// A Pattern colour named a pattern that the resources lack: the paint went on in the
// colour given beside the name, in the Pattern space's underlying space (nothing without one).
inline constexpr RenderNotice kNoticePatternMissing{0, 3, 4};
// A soft mask was not applied.
inline constexpr RenderNotice kNoticeSoftMask{0, 4, 3};
// A form that draws itself again (directly or through other forms) was not run where it
// recurs.
inline constexpr RenderNotice kNoticeFormRecurs{0, 6, 1};
// A form was not drawn, nor the forms it draws, where memory ran out under it (a chain of
// nested forms deeper than memory holds); the page went on after it.
inline constexpr RenderNotice kNoticeFormOutOfMemory{0, 6, 2};
// Malformed operators were dropped or repaired; the third integer is the kind (a
// MalformedOperatorKind bit: 1 operands, 2 placement, 4 resource, 8 unknown operator).
inline constexpr int32_t kNoticeMalformedOperatorsGroup = 5;

class RenderNotifier {
 public:
  RenderNotifier() = default;
  RenderNotifier(const RenderNotifier&) = delete;
  RenderNotifier& operator=(const RenderNotifier&) = delete;
  virtual ~RenderNotifier() = default;

  virtual void Notify(int32_t a, int32_t b, int32_t c) = 0;
  void Notify(const RenderNotice& notice) { Notify(notice.a, notice.b, notice.c); }

  // Malformed operators in the page's content (or a form, cell or glyph in it): one notice
  // per kind for all the notifier's page, however many operators and lists.
  void NotifyMalformedOperators(uint32_t kinds) {
    const uint32_t fresh = kinds & ~malformed_notified_;
    malformed_notified_ |= kinds;
    for (uint32_t bit = 1; bit != 0 && bit <= fresh; bit <<= 1) {
      if ((fresh & bit) != 0) Notify(0, kNoticeMalformedOperatorsGroup, static_cast<int32_t>(bit));
    }
  }

 private:
  uint32_t malformed_notified_ = 0;
};

}  // namespace scryva
