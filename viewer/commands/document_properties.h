#pragma once
// The Details dialog: the document's Info entries, read by a task of their own while the
// dialog already shows "..." in their place, and the modification date in a readable form.

#include <cstddef>

#include "runtime/task.h"

namespace scryva {

class PropertiesDialog;
class ViewerSession;

// The Details command: the dialog with its labels and "..." values; a PropertiesTask fills
// the values while it runs; closing it cancels the task.
void RunDetailsDialog(ViewerSession& session);

// The task's busy period is its own: begun when it first runs and ended when it ends, also
// when it is cancelled; a task cancelled before it ran begins none.
class PropertiesTask final : public Task {
 public:
  PropertiesTask(EngineContext& ctx, PropertiesDialog* dialog, ViewerSession& session);
  void Run(EngineContext& ctx) override;

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
  static constexpr size_t kStackSize = 16'384;

 private:
  PropertiesDialog* dialog_;
  ViewerSession& session_;
};

// Sets Title, Subject, Author, Keywords and ModDate of the current document's Info into the
// dialog, each through the main task; an entry that is missing or not a string shows empty.
// Nothing is set without a document or without an Info dictionary. A cancellation goes on;
// every other error ends the reading quietly.
void DocumentInfoTask(ViewerSession& session, PropertiesDialog& dialog);

// A date "D:YYYYMMDDHHmmSSOHH'mm'" (the "D:" may be missing) as "YYYY/MM/DD HH:mm:SS OHH:mm",
// in place in the NUL-terminated text of `capacity` units. The text stops with the date: a
// part cut by its end keeps its separator ("...Z" gives "... Z:"), later parts are left out.
// A capacity of 29 or less empties the text; null is ignored.
void FormatPdfDate(char16_t* text, size_t capacity);

}  // namespace scryva
