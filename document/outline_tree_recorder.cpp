#include "document/outline_tree_recorder.h"

#include <utility>

#include "document/text/printable_text.h"
#include "runtime/main_task_call.h"
#include "runtime/utf16_text.h"

namespace scryva {

OutlineTreeRecorder::OutlineTreeRecorder(EngineContext& ctx, bool has_tree, bool keep_log)
    : ctx_(ctx), has_tree_(has_tree), keep_log_(keep_log) {}

OutlineTreeRecorder::~OutlineTreeRecorder() { DeleteOutlineTree(ctx_, root_); }

std::string OutlineTreeRecorder::TitleUtf8(const OutlineTreeItem* item) {
  if (item == nullptr) return "-";
  std::string out;
  for (const char16_t* cursor = item->GetTitle(); *cursor != 0;) {
    const int32_t code = Utf16DecodeAt(cursor);
    // A surrogate that does not start a pair stands alone: the unit after it is its own.
    AppendUtf8(out, code < 0 ? 0xFFFDu : static_cast<uint32_t>(code));
    cursor += code >= 0x10000 ? 2 : 1;
  }
  return out;
}

int64_t OutlineTreeRecorder::EntryOf(const OutlineTreeItem* item) {
  return item == nullptr ? kNone : static_cast<int64_t>(item->GetTreeHandle()) - 1;
}

void OutlineTreeRecorder::Log(const char* operation, const OutlineTreeItem& item,
                              const OutlineTreeItem* parent, const OutlineTreeItem* previous,
                              bool expanded) {
  if (!keep_log_) return;
  log_.push_back(std::string(operation) + " " + TitleUtf8(&item) + " (parent " +
                 TitleUtf8(parent) + ", previous " + TitleUtf8(previous) + ", " +
                 (expanded ? "open" : "closed") + ")");
}

// The host's tree calls run on the main task, as the viewer's do.
void OutlineTreeRecorder::InsertItem(OutlineTreeItem& item, OutlineTreeItem* parent,
                                     OutlineTreeItem* previous, bool expanded) {
  CallOnMainTask(ctx_, [&] {
    const int64_t parent_entry = EntryOf(parent);
    const auto entry = static_cast<int64_t>(entries_.size());
    entries_.push_back(Entry{&item, parent_entry, kNone, kNone, kNone, expanded});
    int64_t& last = parent_entry == kNone ? last_top_ : entries_[parent_entry].last_child;
    int64_t& first = parent_entry == kNone ? first_top_ : entries_[parent_entry].first_child;
    if (last == kNone) {
      first = entry;
    } else {
      entries_[last].next = entry;
    }
    last = entry;
    item.SetTreeHandle(static_cast<intptr_t>(entry + 1));
    Log("insert", item, parent, previous, expanded);
  });
}

void OutlineTreeRecorder::UpdateItem(OutlineTreeItem& item, OutlineTreeItem* parent,
                                     OutlineTreeItem* previous, bool expanded) {
  CallOnMainTask(ctx_, [&] {
    const int64_t entry = EntryOf(&item);
    if (entry != kNone) entries_[entry].expanded = expanded;
    Log("update", item, parent, previous, expanded);
  });
}

std::vector<std::string> OutlineTreeRecorder::TakeLog() { return std::exchange(log_, {}); }

std::string OutlineTreeRecorder::Listing() const {
  std::string out;
  int64_t depth = 0;
  int64_t entry = first_top_;
  while (entry != kNone) {
    const Entry& current = entries_[entry];
    out.append(static_cast<size_t>(depth), '\t');
    out += TitleUtf8(current.item);
    out += current.expanded ? "\topen\n" : "\tclosed\n";
    // Depth first without a stack: down to the first child, else on to the next entry of
    // this level or of the nearest ancestor that has one.
    if (current.first_child != kNone) {
      entry = current.first_child;
      ++depth;
      continue;
    }
    while (entry != kNone && entries_[entry].next == kNone) {
      entry = entries_[entry].parent;
      --depth;
    }
    if (entry != kNone) entry = entries_[entry].next;
  }
  return out;
}

}  // namespace scryva
