#include "document/search/text_search_consumer.h"

namespace scryva {

TextSearchConsumer::TextSearchConsumer(TextPageContext& page, const ContentScope* resources,
                                       int32_t page_index, const SearchPattern& pattern,
                                       SearchQueue& queue)
    : TextCaptureConsumer(page, resources, page_index, pattern.fold_case, /*fold_quotes=*/true),
      queue_(queue),
      feed_(queue) {}

void TextSearchConsumer::BeginMarkedContent(const MarkedContentOp& marked) {
  TextCaptureConsumer::BeginMarkedContent(marked);
  queue_.PushBoundary();
}

void TextSearchConsumer::EndMarkedContent() {
  TextCaptureConsumer::EndMarkedContent();
  queue_.PushBoundary();
}

bool TextSearchConsumer::BeginShow(bool duplicate, bool has_unicode, bool on_page) {
  return !duplicate && has_unicode && on_page;
}

bool TextSearchConsumer::BeginRun(const uint8_t* /*begin*/, const uint8_t* /*end*/,
                                  const CodeMapping& /*map*/, bool /*last_string_of_show*/,
                                  bool starts_line, RunRelation relation) {
  feed_.BeginRun(starts_line, relation == kRelationWordBreak);
  return true;
}

void TextSearchConsumer::AddCharacter(uint32_t c, bool last_char_of_show,
                                      bool /*first_char_of_line*/) {
  if (feed_.AddCharacter(c, last_char_of_show, CurrentPosition())) {
    ThrowTextExtractStop(Context());
  }
}

}  // namespace scryva
