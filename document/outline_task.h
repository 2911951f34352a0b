#pragma once
// The task that loads a document's bookmark tree.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/outline_session.h"
#include "pdf/objects/outline_walk.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {

// Walks the catalog's Outlines into the session's item tree and the host's bookmark tree in
// two passes: the first reads the top level and the open branches, so that what the user
// sees first is there early (the task gives the processor away between the passes); the
// second reads what the first left out. Items read in the
// first pass are not read again, and complete subtrees are skipped. A linearized file is
// asked for the outline's byte ranges first.
//
// An error ends the task; the items made so far stay in the session's tree. The document
// and the session outlive the task (the session destroys its task handle first).
class OutlineTask : public Task, private OutlineTree {
 public:
  OutlineTask(EngineContext& ctx, PdfDocument& document, OutlineSession& session);

  void Run(EngineContext& ctx) override;

  // The error the walk ended with: runtime code 2 for malformed entries, 4 for an outline
  // nested deeper than the stack allows, or the error of a tree operation.
  const std::optional<ErrorRecord>& EndError() const { return end_error_; }
  // 0 while the first pass runs, 1 after it, 2 when both have ended without an error (also
  // for a document without an outline).
  int32_t PassesDone() const { return passes_done_; }

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
  static constexpr size_t kStackSize = 16'384;

 private:
  void LoadOutline();
  OutlineWalkItem* SyncItem(const PdfObject& item, OutlineWalkItem* parent,
                            OutlineWalkItem* previous, int32_t index, bool has_children,
                            bool has_successor, bool open) override;

  PdfDocument& document_;
  OutlineSession& session_;
  std::optional<ErrorRecord> end_error_;
  int32_t passes_done_ = 0;
  // Whether the first pass left nothing below the top level for the second.
  OutlineWalkItem top_level_;
};

}  // namespace scryva
