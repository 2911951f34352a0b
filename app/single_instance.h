#pragma once
// One program per user: the first start keeps a named mutex; a later start finds the running
// program's main window and hands its command line over.

#include <cstdint>
#include <string>

namespace scryva::ui {
class WindowSystem;
}

namespace scryva::app {

inline constexpr uint32_t kSingleInstanceFailed = 0x80004005;  // E_FAIL
inline constexpr int kSingleInstanceAttempts = 5;
inline constexpr uint32_t kSearchRetryMs = 500;

// 0 when this start runs on (it holds the mutex, or it handed the command line over:
// `handed_over` tells which); kSingleInstanceFailed when the mutex could not be made or the
// running program's window was not found in five attempts of two searches 500 ms apart.
// A first instance gets the mutex's token in `mutex`, to close when it ends.
uint32_t EnforceSingleInstance(ui::WindowSystem& system, const std::u16string& class_name,
                               const std::u16string& title, const char16_t* command_line,
                               bool& handed_over, uint64_t& mutex);

}  // namespace scryva::app
