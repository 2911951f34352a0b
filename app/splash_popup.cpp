#include "app/splash_popup.h"

#include <algorithm>
#include <vector>

#include "app/dialog_templates.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu_bar.h"
#include "viewer/window/built_in_logo.h"

namespace scryva::app {
namespace {

inline constexpr uintptr_t kPaintTimer = 1;
// Ends the splash one duration after it was made, painted or not.
inline constexpr uintptr_t kLatestEndTimer = 2;
inline constexpr uint32_t kSipSettingChange = 224;
// Dialog units of height below which a Japanese Smartphone uses the compact templates.
inline constexpr int64_t kSmallWorkAreaUnits = 105;

}  // namespace

SplashPopup::SplashPopup(ShellState& state) : DialogBase(state) {}

SplashPopup::~SplashPopup() { state_.splash_pending = false; }

void SplashPopup::Show(int32_t duration_ms, const char16_t* title) {
  duration_ms_ = std::max(0, duration_ms);
  SetDialogTitle(title);
  if (Window() && state_.system.IsWindow(Window())) return;
  first_paint_ = true;
  state_.splash_pending = true;
  if (!CreateModeless() || !Window()) state_.splash_pending = false;
}

uint32_t SplashPopup::TemplateId() { return kSplashTemplate; }

void SplashPopup::OnInitDialog() {
  DefaultInitDialog();
  ui::WindowSystem& system = state_.system;
  system.SetForegroundWindow(Window());
  ui::SHFullScreen(state_.shell, Window(), ui::SHFS_HIDESIPBUTTON);
  system.MoveWindow(Window(), {0, 0, system.GetSystemMetrics(ui::SM_CXSCREEN),
                               system.GetSystemMetrics(ui::SM_CYSCREEN)}, true);
  system.SetWindowPos(Window(), ui::WindowSystem::kHwndTop, {},
                      ui::SWP_NOMOVE | ui::SWP_NOSIZE);
  system.SetTimer(Window(), kLatestEndTimer, static_cast<uint32_t>(duration_ms_));

  // How many dialog units the work area is high, by this popup's own base units.
  ui::Rect units{0, 0, 1000, 1000};
  ui::MapDialogRect(state_.shell, Window(), units);
  ui::Rect work;
  ui::SystemParametersInfo(state_.shell, ui::SPI_GETWORKAREA, 0, &work);
  const int64_t per_1000_y = units.bottom;
  if (per_1000_y > 0) {
    const int64_t top = int64_t{work.top} * 1000 / per_1000_y;
    const int64_t bottom = int64_t{work.bottom} * 1000 / per_1000_y;
    SetSmallDialogFlag(state_, bottom - top < kSmallWorkAreaUnits);
  }
}

void SplashPopup::OnSize(uint32_t, int32_t, int32_t) {
  state_.system.InvalidateRect(Window(), nullptr, false);
}

void SplashPopup::OnSettingChange(uintptr_t wParam, intptr_t) {
  if (wParam == kSipSettingChange) state_.system.InvalidateRect(Window(), nullptr, false);
}

void SplashPopup::PaintArea(ui::Hdc dc, const ui::Rect& area) {
  // Areas of no pixel, or of a negative size, paint nothing; sizes are counted in 64 bits.
  const int64_t width = area.Width();
  const int64_t height = area.Height();
  if (width < 1 || height < 1) return;
  const int64_t stride = (width * 24 + 31) / 32 * 4;
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(stride * height), 0xFF);
  } catch (const std::bad_alloc&) {
    return;
  }
  ui::Gdi& gdi = state_.system.Graphics();
  ui::BitmapInfo info;
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  info.bit_count = 24;
  // The logo, which carries the product's name; the bitmap holds its bottom row first, as
  // the stored logo does.
  if (state_.context != nullptr) {
    ViewerRenderLogo(*state_.context, {info.width, info.height, 1, 3, static_cast<int32_t>(stride),
                                       pixels.data(), false});
  }
  gdi.SetDIBitsToDevice(dc, area.left, area.top, info.width, info.height, 0, 0, pixels.data(),
                        info);
  // Without a viewer there is no logo: the title stands in for it.
  if (state_.context != nullptr || title_.IsEmpty()) return;
  ui::Rect text = area;
  gdi.SetBkMode(dc, ui::TRANSPARENT);
  gdi.SetTextColor(dc, ui::Rgb(40, 60, 110));
  gdi.DrawText(dc, {title_.Characters(), static_cast<size_t>(title_.Length())}, text,
               ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

void SplashPopup::OnPaint() {
  ui::WindowSystem& system = state_.system;
  ui::PaintStruct ps;
  const ui::Hdc dc = system.BeginPaint(Window(), ps);
  if (!dc) return;
  ui::Rect area;
  system.GetClientRect(Window(), area);
  ui::Rect work;
  ui::SystemParametersInfo(state_.shell, ui::SPI_GETWORKAREA, 0, &work);
  area.top = std::max(area.top, work.top);
  area.bottom = std::min(area.bottom, work.bottom);
  if (state_.platform == kPlatformPocketPC) {
    ui::SipInfo sip;
    if (ui::SHSipInfo(state_.shell, ui::SPI_GETSIPINFO, 0, &sip) &&
        (sip.fdwFlags & (ui::SIPF_ON | ui::SIPF_DOCKED)) == (ui::SIPF_ON | ui::SIPF_DOCKED)) {
      area.bottom = std::min(area.bottom, sip.rcSipRect.top);
    }
  }
  ui::Rect bar;
  if (const ui::Hwnd menu_bar = ui::SHFindMenuBar(state_.shell, Window());
      menu_bar && system.IsWindowVisible(menu_bar) && system.GetWindowRect(menu_bar, bar)) {
    area.bottom = std::min(area.bottom, bar.top);
  }
  PaintArea(dc, area);
  if (first_paint_) {
    system.SetTimer(Window(), kPaintTimer, static_cast<uint32_t>(duration_ms_));
    first_paint_ = false;
  }
  system.EndPaint(Window(), ps);
}

void SplashPopup::OnTimer(uintptr_t) { Finish(); }

void SplashPopup::Finish() {
  ui::WindowSystem& system = state_.system;
  const ui::Hwnd window = Window();
  system.KillTimer(window, kPaintTimer);
  system.KillTimer(window, kLatestEndTimer);
  system.DestroyWindow(window);
  state_.splash_pending = false;
}

}  // namespace scryva::app
