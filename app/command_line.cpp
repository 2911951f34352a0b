#include "app/command_line.h"

#include <cstring>

#include "platform/ui/messages.h"

namespace scryva::app {

void ParseCommandLine(const char16_t* command_line, HostString& path) {
  path.AssignText(nullptr);
  if (command_line == nullptr) return;
  bool quoted = false;
  const char16_t* p = command_line;
  while (true) {
    while (*p == u' ') ++p;
    if (*p == 0) return;
    const char16_t* start = p;
    while (*p != 0 && (quoted || *p != u' ')) {
      if (*p == u'"') quoted = !quoted;
      ++p;
    }
    HostString argument;
    argument.Assign(start, static_cast<int32_t>(p - start));
    argument.RemoveAll(u'"');
    path = std::move(argument);
  }
}

bool ReadHandOverPath(uintptr_t wParam, const ui::CopyDataStruct* data, HostString& path) {
  if (wParam != 0 || data == nullptr || data->lpData == nullptr) return false;
  // A size below one unit would read before the data, and an odd size would split the last
  // unit: only whole units that end in a terminator are text.
  if (data->cbData < 2 || data->cbData % 2 != 0) return false;
  const size_t units = data->cbData / 2;
  const auto* bytes = static_cast<const uint8_t*>(data->lpData);
  if (bytes[data->cbData - 1] != 0 || bytes[data->cbData - 2] != 0) return false;
  // The data may lie anywhere: copy the units out rather than read them in place.
  HostString text;
  char16_t* out = text.Resize(static_cast<int32_t>(units));
  if (out == nullptr) return false;
  std::memcpy(out, bytes, units * 2);
  text.TrimAtNul();
  const char16_t* chars = text.Characters();
  int32_t end = text.Length();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (end > 0 && blank(chars[end - 1])) --end;
  int32_t begin = 0;
  while (begin < end && blank(chars[begin])) ++begin;
  HostString trimmed;
  text.Substring(begin, end - begin, trimmed);
  ParseCommandLine(trimmed.Characters(), path);
  return true;
}

}  // namespace scryva::app
