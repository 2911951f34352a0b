#pragma once
// The text capture that feeds a search: it takes each shown string that is not a duplicate,
// has Unicode and lies on the page, and passes its characters to the search queue, which may
// stop the page early (a match carried from the page before was settled).

#include <cstdint>

#include "document/search/search_character_feed.h"
#include "document/search/search_queue.h"
#include "document/text/text_capture_consumer.h"

namespace scryva {

class TextSearchConsumer final : public TextCaptureConsumer {
 public:
  TextSearchConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                     const SearchPattern& pattern, SearchQueue& queue);

  // Marked content starts and ends words.
  void BeginMarkedContent(const MarkedContentOp& marked) override;
  void EndMarkedContent() override;

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override;
  void EndShow() override {}
  bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping& map,
                bool last_string_of_show, bool starts_line, RunRelation relation) override;
  void EndRun(bool /*stopped_early*/) override {}
  bool BeginGlyph(bool /*last_glyph_of_show*/, bool /*first_glyph_of_line*/) override {
    return true;
  }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) override;
  void AddSoftHyphen(bool last_glyph_of_show) override { feed_.AddSoftHyphen(last_glyph_of_show); }
  // A far gap counts as a line break: the words on either side are apart.
  RunRelation ResolveAmbiguousRelation() override { return kRelationNewLine; }
  bool GetRelationParameter() override { return true; }

  // After the replay: a hyphen held at the page's end is queued (the flush that follows
  // decides whether the page may stop).
  void EndPage() { feed_.EndPage(); }

 private:
  SearchQueue& queue_;
  SearchCharacterFeed feed_;
};

}  // namespace scryva
