#include "content/replay/replay_cursor.h"

namespace scryva {

ReplayCursor::ReplayCursor(DisplayList& replayed)
    : list(replayed),
      points(replayed.Points().begin()),
      opcode(replayed.Opcodes().begin()),
      bytes(replayed.OperandBytes().begin()),
      words(replayed.Words().begin()),
      last_box(replayed.Words().begin()),
      object_at(replayed.Objects().begin()) {}

FixedMatrix ReplayCursor::NextMatrix() {
  FixedMatrix m;
  m.a = NextFixed();
  m.b = NextFixed();
  m.c = NextFixed();
  m.d = NextFixed();
  m.tx = NextFixed();
  m.ty = NextFixed();
  return m;
}

FixedRect ReplayCursor::NextBox() {
  FixedRect box;
  box.x0 = NextFixed();
  box.y0 = NextFixed();
  box.x1 = NextFixed();
  box.y1 = NextFixed();
  return box;
}

FixedRect ReplayCursor::ReadNextBox() {
  last_box = words;
  return NextBox();
}

FixedRect ReplayCursor::ReadLastBox() const {
  ChunkedIterator<uint32_t> at = last_box;
  FixedRect box;
  box.x0 = static_cast<Fixed>(*at++);
  box.y0 = static_cast<Fixed>(*at++);
  box.x1 = static_cast<Fixed>(*at++);
  box.y1 = static_cast<Fixed>(*at);
  return box;
}

void ReplayCursor::SkipName() {
  const uint8_t length = NextByte();
  bytes.Advance(length);
}

RecordedOperator* ReplayCursor::ObjectAt(size_t index) {
  if (index < object_index) return list.Objects().At(index);
  while (object_index < index) {
    ++object_at;
    ++object_index;
  }
  return *object_at;
}

}  // namespace scryva
