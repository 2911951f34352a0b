#include "platform/ui/controls/edit_text.h"

namespace scryva::ui {

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

size_t SnapToBoundary(std::u16string_view text, size_t at) {
  if (at > text.size()) return text.size();
  if (at > 0 && at < text.size() && IsLow(text[at]) && IsHigh(text[at - 1])) return at - 1;
  return at;
}

size_t PreviousBoundary(std::u16string_view text, size_t at) {
  at = SnapToBoundary(text, at);
  if (at == 0) return 0;
  if (at >= 2 && IsLow(text[at - 1]) && IsHigh(text[at - 2])) return at - 2;
  if (at >= 2 && text[at - 1] == u'\n' && text[at - 2] == u'\r') return at - 2;
  return at - 1;
}

size_t NextBoundary(std::u16string_view text, size_t at) {
  at = SnapToBoundary(text, at);
  if (at >= text.size()) return text.size();
  if (at + 1 < text.size() && IsHigh(text[at]) && IsLow(text[at + 1])) return at + 2;
  if (at + 1 < text.size() && text[at] == u'\r' && text[at + 1] == u'\n') return at + 2;
  return at + 1;
}

std::vector<EditLine> WrapLines(std::u16string_view text, const std::vector<int32_t>& x,
                                int32_t width) {
  std::vector<EditLine> lines;
  size_t start = 0;
  size_t after_space = 0;  // a break after the last space of the line, 0 for none
  size_t i = 0;
  while (i < text.size()) {
    const char16_t u = text[i];
    if (u == u'\r' || u == u'\n') {
      lines.push_back({start, i});
      i = (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? i + 2 : i + 1;
      start = i;
      after_space = 0;
      continue;
    }
    const size_t next = NextBoundary(text, i);
    if (x[next] - x[start] > width && i > start) {
      const size_t cut = after_space > start ? after_space : i;
      lines.push_back({start, cut});
      start = cut;
      after_space = 0;
      i = cut;
      continue;
    }
    if (u == u' ') after_space = next;
    i = next;
  }
  lines.push_back({start, text.size()});
  return lines;
}

}  // namespace scryva::ui
