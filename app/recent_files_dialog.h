#pragma once
// The list of recently opened files (name, folder and the day the file was last used), from
// which the user picks one or goes on to the file browser. On a touch screen it shows a
// Browse button with a hint below the list.

#include <array>

#include "app/dialog_base.h"
#include "viewer/host/recent_files_dialog.h"

namespace scryva::app {

// The day of a time (seconds since 1970) as the list shows it: day/month/year, all the
// year's digits.
HostString FormatFileDate(int64_t seconds);

class AppRecentFilesDialog final : public ShellDialog<RecentFilesDialog> {
 public:
  AppRecentFilesDialog(ShellState& state, bool large_layout)
      : ShellDialog(state), large_layout_(large_layout) {}

  bool SetString(int32_t key, const char16_t* text) override;
  const char16_t* SelectedPath() override { return selected_.Characters(); }
  void AddPath(const char16_t* path) override;

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  void OnKeyDown(uint32_t key) override;
  void OnNotify(uintptr_t wParam, intptr_t lParam) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

 private:
  bool HasSelection() const;
  // Ends with IDOK only while an item is selected: a choice without a file is no choice.
  void ChooseSelected();
  HostString ItemText(int index, int column) const;

  bool large_layout_;
  // Keys 1201 to 1207.
  std::array<HostString, 7> texts_;
  std::array<HostString, 10> paths_;
  int32_t path_count_ = 0;
  HostString selected_;
};

}  // namespace scryva::app
