#pragma once
// The PDF value model: one tagged 16-byte value; names, strings, containers, references and
// out-of-range integers are reached through its payload.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "runtime/fixed.h"

namespace scryva {

struct PdfContainer;

// Value type codes.
enum PdfValueType : uint32_t {
  kValueNull = 0,
  kValueBoolean = 1,
  kValueInteger = 2,
  kValueReal = 3,             // 16.16
  kValueName = 4,
  kValueString = 5,
  kValueArray = 6,
  kValueDictionary = 7,       // also the dictionary of a stream
  kValueReference = 8,
  kValueOverflowInteger = 9,  // an integer token beyond the 32-bit range, saturated
};

// A name's bytes, decoded ("#xx" escapes resolved, no "/"), followed by a zero byte that is
// not counted. The bytes themselves may hold a zero byte.
struct PdfName {
  int32_t length;

  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* MutableBytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(Bytes()), static_cast<size_t>(length)};
  }
};

// A string's bytes after escape decoding and decryption, followed by a zero byte that is not
// counted (strings may hold zero bytes; the terminator only makes them safe to print).
struct PdfString {
  int32_t length;

  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* MutableBytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(Bytes()), static_cast<size_t>(length)};
  }
};

// The target of an indirect reference.
struct PdfReference {
  int32_t number = 0;
  int32_t generation = 0;
  friend bool operator==(const PdfReference&, const PdfReference&) = default;
};

// {type, payload}. Scalars are held in the payload; everything else lives on the arena of
// the object that owns the value and goes with it. Values are immutable once parsed, so
// they are handed around as const pointers.
struct PdfValue {
  uint32_t type = kValueNull;
  union Payload {
    uint64_t bits = 0;
    int32_t integer;        // boolean (0 or 1), integer
    Fixed real;
    const PdfName* name;
    const PdfString* string;
    const PdfContainer* container;
    const PdfReference* reference;
    const int32_t* overflow;  // 2147483647 or -2147483648
  } payload;

  constexpr bool IsNull() const { return type == kValueNull; }
  bool IsNumber() const { return type == kValueInteger || type == kValueReal; }
};
static_assert(sizeof(PdfValue) == 16, "a value is a type word and a 64-bit payload");

// The null that lookups answer when they find nothing. It is one constant, not state: all
// missing entries share its address, so a caller may tell a missing entry from a stored null
// by address, and any value's null-ness by its type.
inline constexpr PdfValue kSharedNull{};

// Value constructors.
constexpr PdfValue MakeNullValue() { return PdfValue{}; }
inline PdfValue MakeBooleanValue(bool b) {
  PdfValue v;
  v.type = kValueBoolean;
  v.payload.integer = b ? 1 : 0;
  return v;
}
inline PdfValue MakeIntegerValue(int32_t i) {
  PdfValue v;
  v.type = kValueInteger;
  v.payload.integer = i;
  return v;
}
inline PdfValue MakeRealValue(Fixed f) {
  PdfValue v;
  v.type = kValueReal;
  v.payload.real = f;
  return v;
}
inline PdfValue MakeNameValue(const PdfName* name) {
  PdfValue v;
  v.type = kValueName;
  v.payload.name = name;
  return v;
}
inline PdfValue MakeStringValue(const PdfString* string) {
  PdfValue v;
  v.type = kValueString;
  v.payload.string = string;
  return v;
}
// `type` is kValueArray or kValueDictionary.
inline PdfValue MakeContainerValue(PdfValueType type, const PdfContainer* container) {
  PdfValue v;
  v.type = type;
  v.payload.container = container;
  return v;
}
inline PdfValue MakeReferenceValue(const PdfReference* reference) {
  PdfValue v;
  v.type = kValueReference;
  v.payload.reference = reference;
  return v;
}
// The cell of an out-of-range integer: the saturated 32-bit value that the accessors read
// (the payload points at it) and the token's own value, clamped to 64 bits, for the few
// entries that writers store beyond 32 bits (an Encrypt dictionary's "P" written unsigned).
struct OverflowInteger {
  OverflowInteger(int32_t saturated_value, int64_t exact_value)
      : saturated(saturated_value), exact(exact_value) {}
  int32_t saturated;
  int64_t exact;
};
static_assert(std::is_standard_layout_v<OverflowInteger>,
              "the payload points at the first member, which is the cell's address");

inline PdfValue MakeOverflowValue(const OverflowInteger* cell) {
  PdfValue v;
  v.type = kValueOverflowInteger;
  v.payload.overflow = &cell->saturated;
  return v;
}

// The 64-bit value of an out-of-range integer value.
inline int64_t OverflowExactValue(const PdfValue& value) {
  return reinterpret_cast<const OverflowInteger*>(value.payload.overflow)->exact;
}

}  // namespace scryva
