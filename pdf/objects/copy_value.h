#pragma once
// Deep copies of values, and the bytes of names and strings.

#include "pdf/objects/pdf_value.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class Arena;

// A deep copy of `value` on `arena`: names, strings, containers and cells are copied too,
// so the copy lives as long as the arena whatever becomes of the source. A type code the
// model does not know is returned as it is (the same pointer). Runtime code 0 when the arena
// cannot grow; code 4 when the value nests too deeply for the stack.
const PdfValue* CopyValueToArena(Arena& arena, const PdfValue& value);

// A name's bytes up to its first zero byte, then one zero byte, into `buffer` (resized).
void CopyNameText(const PdfName& name, ByteBuffer& buffer);
// A string's bytes, without a terminator, into `buffer` (resized).
void CopyStringBytes(const PdfString& string, ByteBuffer& buffer);

}  // namespace scryva
