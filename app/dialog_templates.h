#pragma once
// The templates of the shell's dialogs, 500 to 514, in dialog units: laid out for a 240 x 320
// screen at 96 dpi in the window system's dialog base units (7 x 14 for 8 points); the dialogs
// are sized to the whole screen when they show, and lay their controls out again in larger
// windows.

#include <cstdint>

#include "platform/ui/shell/resources.h"

namespace scryva::app {

inline constexpr uint32_t kFileBrowserTemplate = 500;
inline constexpr uint32_t kRecentFilesTemplate = 501;
inline constexpr uint32_t kFindTemplate = 502;
inline constexpr uint32_t kCompactFindTemplate = 503;
inline constexpr uint32_t kZoomTemplate = 504;
inline constexpr uint32_t kCompactZoomTemplate = 505;
inline constexpr uint32_t kPasswordTemplate = 506;
inline constexpr uint32_t kGoToPageTemplate = 507;
inline constexpr uint32_t kCompactGoToPageTemplate = 508;
inline constexpr uint32_t kPropertiesTemplate = 509;
inline constexpr uint32_t kCompactPropertiesTemplate = 510;
inline constexpr uint32_t kAboutTemplate = 511;
inline constexpr uint32_t kSmartphoneAboutTemplate = 512;
inline constexpr uint32_t kCompactAboutTemplate = 513;
inline constexpr uint32_t kSplashTemplate = 514;

void AddDialogTemplates(ui::ResourceTable& resources);

}  // namespace scryva::app
