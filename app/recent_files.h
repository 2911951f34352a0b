#pragma once
// The ten most recently opened files, most recent first, kept in the settings as REG_SZ values
// "0" to "9" of the RecentFiles key. An entry counts only while its file exists.

#include "app/host_string.h"

namespace scryva::ui {
class Registry;
}

namespace scryva::app {

inline constexpr int kRecentFileCount = 10;

// The entry's path, or an empty text when it is free, not text, or its file is gone. The
// whole stored path is read, however long: a path cut short could name another file.
void ReadRecentFile(ui::Registry& registry, int index, HostString& out);
void WriteRecentFile(ui::Registry& registry, int index, const HostString& text);

class RecentFiles {
 public:
  explicit RecentFiles(ui::Registry& registry) : registry_(registry) {}

  // Puts the path first: an equal entry (same units, case counts) leaves its place; the
  // entries before the first free or stale place move down one.
  void Add(const char16_t* path);
  // The entry's text, valid until the next call; never null.
  const char16_t* Get(int index);

 private:
  ui::Registry& registry_;
  HostString last_;
};

}  // namespace scryva::app
