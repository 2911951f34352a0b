#include "document/search/search_character_feed.h"

#include <utility>

#include "document/text/character_classes.h"

namespace scryva {

namespace {

bool IsControlChar(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Two words on either side of a line break or a gap read as separated by a space, unless one
// side is blank already or is CJK text, which runs on without spaces.
bool NeedsSpaceBetween(uint32_t previous, uint32_t next) {
  return IsVisibleChar(previous) && IsVisibleChar(next) && !IsCjkChar(previous) &&
         !IsCjkChar(next);
}

}  // namespace

void SearchCharacterFeed::BeginRun(bool starts_line, bool word_break) {
  join_ = starts_line ? kJoinLineStart : word_break ? kJoinWordBreak : kJoinNone;
}

bool SearchCharacterFeed::QueueHeldHyphen(bool skippable) {
  if (!held_) return false;
  held_ = false;
  return queue_.QueueChar(previous_, held_at_, skippable);
}

bool SearchCharacterFeed::AddCharacter(uint32_t c, bool last_of_show, const TextPosition& at) {
  // Controls are not text; the character before them stays the previous one.
  if (IsControlChar(c)) return false;
  const Join join = std::exchange(join_, kJoinNone);
  const bool soft_break = std::exchange(soft_break_, false);
  if (join == kJoinWordBreak) {
    // A hyphen before a gap on the same line is a plain dash.
    if (QueueHeldHyphen(false)) return true;
    if (NeedsSpaceBetween(previous_, c) && queue_.QueueChar(' ', at, false)) return true;
  }
  if (IsDashChar(c)) {
    if (!held_ && last_of_show) {
      // Perhaps the end of a line inside a broken word: the next character decides.
      held_ = true;
      held_at_ = at;
      previous_ = c;
      return false;
    }
    if (QueueHeldHyphen(false)) return true;
  } else if (join == kJoinLineStart) {
    // A hyphen that ended the line may be left out inside a match: the word broken across
    // the lines is found with and without it.
    if (held_) {
      if (QueueHeldHyphen(true)) return true;
    } else if (!soft_break && NeedsSpaceBetween(previous_, c) &&
               queue_.QueueChar(' ', at, false)) {
      return true;
    }
  } else if (QueueHeldHyphen(false)) {
    return true;
  }
  previous_ = c;
  return queue_.QueueChar(c, at, false);
}

bool SearchCharacterFeed::EndPage() { return QueueHeldHyphen(true); }

}  // namespace scryva
