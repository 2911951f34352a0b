#include "app/label_fit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/gdi.h"

namespace scryva::app {
namespace {

enum class Kind { kOther, kStatic, kCheckBox, kEdit };

struct Placed {
  ui::Hwnd window;
  Kind kind;
  ui::Rect rect;  // in the dialog's client coordinates
};

Kind KindOf(ui::WindowSystem& system, ui::Hwnd window) {
  std::u16string class_name;
  if (!system.GetClassName(window, class_name)) return Kind::kOther;
  if (class_name == ui::kStaticClass) return Kind::kStatic;
  if (class_name == ui::kEditClass) return Kind::kEdit;
  if (class_name == ui::kButtonClass) {
    const uint32_t type = system.GetStyle(window) & ui::BS_TYPEMASK;
    if (type == ui::BS_CHECKBOX || type == ui::BS_AUTOCHECKBOX) return Kind::kCheckBox;
  }
  return Kind::kOther;
}

std::u16string TextOf(ui::WindowSystem& system, ui::Hwnd window) {
  std::u16string text(static_cast<size_t>(std::max(0, system.GetWindowTextLength(window))) + 1,
                      u'\0');
  text.resize(static_cast<size_t>(
      std::max(0, system.GetWindowText(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The text's size in the control's font, wrapped at `width` at word ends; with
// `break_words` a word wider than `width` breaks between its characters, as a static draws it.
ui::Size Measure(ui::WindowSystem& system, ui::Hwnd control, const std::u16string& text,
                 int32_t width, bool break_words) {
  ui::Rect needed{0, 0, std::max(width, 1), 0};
  const ui::Hdc dc = system.GetDC(control);
  {
    const ui::ControlFont font(system, control, dc);
    system.Graphics().DrawText(dc, text, needed,
                               ui::DT_LEFT | ui::DT_CALCRECT |
                                   (break_words ? ui::DT_EDITCONTROL : 0));
  }
  system.ReleaseDC(control, dc);
  return {needed.Width(), needed.Height()};
}

void Place(ui::WindowSystem& system, Placed& placed, const ui::Rect& rect) {
  placed.rect = rect;
  system.MoveWindow(placed.window, rect, true);
}

bool SameRow(const ui::Rect& a, const ui::Rect& b) { return a.top < b.bottom && b.top < a.bottom; }

}  // namespace

void FitLabelsToText(ui::WindowSystem& system, ui::Hwnd dialog) {
  ui::Rect client;
  if (!system.GetClientRect(dialog, client)) return;
  std::vector<Placed> controls;
  int32_t margin = client.Width();
  for (const ui::Hwnd window : system.Children(dialog)) {
    // Hidden controls take no room; the dialog itself may not show yet.
    if ((system.GetStyle(window) & ui::WS_VISIBLE) == 0) continue;
    ui::Rect screen;
    if (!system.GetWindowRect(window, screen)) continue;
    const ui::Point top_left = system.ScreenToClient(dialog, {screen.left, screen.top});
    const ui::Rect rect{top_left.x, top_left.y, top_left.x + screen.Width(),
                        top_left.y + screen.Height()};
    controls.push_back({window, KindOf(system, window), rect});
    margin = std::min(margin, std::max(0, rect.left));
  }
  const int32_t limit = client.right - margin;
  // Nothing of a label or a field passes the dialog's right edge, where it would be cut.
  for (Placed& c : controls) {
    if (c.kind == Kind::kOther || c.rect.right <= limit || c.rect.left >= limit) continue;
    Place(system, c, {c.rect.left, c.rect.top, limit, c.rect.bottom});
  }
  std::sort(controls.begin(), controls.end(),
            [](const Placed& a, const Placed& b) { return a.rect.top < b.rect.top; });
  const int32_t check_inset = ui::CheckBoxLabelInset(system);
  for (Placed& label : controls) {
    if (label.kind != Kind::kStatic && label.kind != Kind::kCheckBox) continue;
    const std::u16string text = TextOf(system, label.window);
    if (text.empty()) continue;
    const int32_t inset = label.kind == Kind::kCheckBox ? check_inset : 0;
    ui::Rect rect = label.rect;
    const ui::Size words = Measure(system, label.window, text, rect.Width() - inset, false);
    // A word wider than the label: the label widens as far as the dialog lets it, with the
    // labels of its column, so that the column stays one; the controls to their right on
    // their rows move over, keeping their right edges.
    const int32_t missing = words.cx - (rect.Width() - inset);
    if (missing > 0 && rect.right < limit) {
      const int32_t grow = std::min(missing, limit - rect.right);
      const ui::Rect column = rect;
      for (Placed& mate : controls) {
        if (mate.kind != label.kind || mate.rect.left != column.left ||
            mate.rect.right != column.right) {
          continue;
        }
        for (Placed& beside : controls) {
          if (beside.rect.left < mate.rect.right || !SameRow(beside.rect, mate.rect)) continue;
          const int32_t left = std::min(beside.rect.left + grow, beside.rect.right - 1);
          Place(system, beside, {left, beside.rect.top, beside.rect.right, beside.rect.bottom});
        }
        if (&mate != &label) {
          Place(system, mate, {mate.rect.left, mate.rect.top, mate.rect.right + grow,
                               mate.rect.bottom});
        }
      }
      rect.right += grow;
    }
    // Lines below the label's bottom (a word still too wide breaks between its characters):
    // it grows, and what lies below it moves down.
    const ui::Size needed = Measure(system, label.window, text, rect.Width() - inset, true);
    const int32_t taller = needed.cy - rect.Height();
    if (taller > 0) {
      for (Placed& below : controls) {
        if (&below == &label || below.rect.top < rect.bottom) continue;
        Place(system, below, {below.rect.left, below.rect.top + taller, below.rect.right,
                              below.rect.bottom + taller});
      }
      rect.bottom += taller;
    }
    if (rect.right != label.rect.right || rect.bottom != label.rect.bottom) {
      Place(system, label, rect);
    }
  }
}

}  // namespace scryva::app
