#pragma once
// A headless bookmark tree: the outline session of scryva-tool and of the tests. It keeps the
// items, models the host's tree (every entry inserted last below its parent, with its
// expanded state) and can log each tree operation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/outline_session.h"
#include "runtime/engine_context.h"

namespace scryva {

class OutlineTreeRecorder final : public OutlineSession, private OutlineTreeView {
 public:
  // Without `has_tree` the session has no bookmark tree (GetTreeHelper answers none). With
  // `keep_log` every operation is logged.
  explicit OutlineTreeRecorder(EngineContext& ctx, bool has_tree = true, bool keep_log = true);
  OutlineTreeRecorder(const OutlineTreeRecorder&) = delete;
  OutlineTreeRecorder& operator=(const OutlineTreeRecorder&) = delete;
  // Frees the items.
  ~OutlineTreeRecorder();

  OutlineTreeItem*& RootItem() override { return root_; }
  OutlineTreeView* GetTreeHelper() override { return has_tree_ ? this : nullptr; }

  // One line per operation since the last TakeLog: "insert TITLE (parent P, previous Q,
  // open|closed)" or "update ...", titles as they were at the time ("-": none).
  std::vector<std::string> TakeLog();
  // The tree as the host shows it, depth first: per entry a line of one tab per level of
  // depth, the title, a tab and "open" or "closed".
  std::string Listing() const;
  // The entries in the order they were inserted.
  size_t EntryCount() const { return entries_.size(); }
  const OutlineTreeItem& EntryItem(size_t i) const { return *entries_[i].item; }

  // The item's title in UTF-8; an unpaired surrogate becomes U+FFFD.
  static std::string TitleUtf8(const OutlineTreeItem* item);

 private:
  static constexpr int64_t kNone = -1;
  struct Entry {
    OutlineTreeItem* item;
    int64_t parent;
    int64_t first_child = kNone;
    int64_t last_child = kNone;
    int64_t next = kNone;
    bool expanded;
  };

  void InsertItem(OutlineTreeItem& item, OutlineTreeItem* parent, OutlineTreeItem* previous,
                  bool expanded) override;
  void UpdateItem(OutlineTreeItem& item, OutlineTreeItem* parent, OutlineTreeItem* previous,
                  bool expanded) override;
  void Log(const char* operation, const OutlineTreeItem& item, const OutlineTreeItem* parent,
           const OutlineTreeItem* previous, bool expanded);
  // The entry of an item that was inserted; kNone for none.
  static int64_t EntryOf(const OutlineTreeItem* item);

  EngineContext& ctx_;
  bool has_tree_;
  bool keep_log_;
  OutlineTreeItem* root_ = nullptr;
  std::vector<Entry> entries_;
  int64_t first_top_ = kNone;
  int64_t last_top_ = kNone;
  std::vector<std::string> log_;
};

}  // namespace scryva
