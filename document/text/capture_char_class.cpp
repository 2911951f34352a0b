#include "document/text/capture_char_class.h"

#include "document/text/character_classes.h"

namespace scryva {
namespace {

// Word-break characters that join their neighbours inside a number or a word.
bool JoinsInsideWord(uint32_t c) {
  return c == ':' || c == '.' || c == ',' || c == 0x0027 || c == 0x2019;
}

}  // namespace

void ClassifyCaptureChar(CaptureCharClass& item, uint32_t c) {
  if (IsVisibleChar(c)) item.visible = true;
  if (IsDashChar(c)) item.dash = true;
  if (IsCjkChar(c)) item.cjk = true;
  if (item.cjk || (!JoinsInsideWord(c) && IsWordBreakChar(c))) item.break_after = true;
  if (IsNoBreakBefore(c)) item.may_break_before = false;
  if (IsNoBreakAfter(c)) item.may_break_after = false;
}

}  // namespace scryva
