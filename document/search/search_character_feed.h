#pragma once
// How the captured characters of a page enter the search queue: controls left out, a hyphen
// that ends a line held until the next line shows whether it joined a broken word (a soft
// hyphen there joins it: the word runs on without a space), and a space between the words of
// two lines or of two runs set apart only by their position, so that a search string with a
// space finds them.

#include <cstdint>

#include "document/search/search_queue.h"
#include "document/text/text_position.h"

namespace scryva {

class SearchCharacterFeed {
 public:
  explicit SearchCharacterFeed(SearchQueue& queue) : queue_(queue) {}

  // Before a run's characters: whether it starts a line, or joins the line after a gap that
  // separates words.
  void BeginRun(bool starts_line, bool word_break);
  // One captured character at `at`; `last_of_show` for the text operation's last character.
  // True when the page can stop (the queue has settled a match carried from the page before).
  bool AddCharacter(uint32_t c, bool last_of_show, const TextPosition& at);
  // A glyph of a soft hyphen, which gives no character; `last_of_show` when it ends the text
  // operation, where it breaks a word at the line's end.
  void AddSoftHyphen(bool last_of_show) { soft_break_ = last_of_show; }
  // The page's content has ended: a hyphen still held ended the page's last line.
  bool EndPage();

 private:
  enum Join : uint8_t { kJoinNone, kJoinLineStart, kJoinWordBreak };

  // Queues the held hyphen, if any, and lets it go.
  bool QueueHeldHyphen(bool skippable);

  SearchQueue& queue_;
  // The last character added (or held); 0 at the page's start.
  uint32_t previous_ = 0;
  bool held_ = false;
  TextPosition held_at_;
  // Waits for the run's first character that is not a control.
  Join join_ = kJoinNone;
  // The text operation ended in a soft hyphen: a word broken there at the line's end runs on
  // into the next line without a space, as after a held hyphen left out.
  bool soft_break_ = false;
};

}  // namespace scryva
