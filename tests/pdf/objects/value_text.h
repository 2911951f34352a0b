#pragma once
// Values as text, for tests and fuzzing: an exact description, and PDF syntax that parses
// back to the same value.

#include <cstdio>
#include <string>

#include "pdf/io/character_classes.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_value.h"

namespace scryva::testing {

// Every detail of the value: reals as raw 16.16 ("r:98304"), strings in hex ("<4f60>"),
// names with #xx for bytes outside 0x21..0x7E, delimiters and "#" ("/A#20B"), references "N G R",
// out-of-range integers "big:2147483647", and a dictionary that a stream follows marked
// "stream@position".
inline std::string DescribeValue(const PdfValue& value) {
  char buffer[64];
  switch (value.type) {
    case kValueNull:
      return "null";
    case kValueBoolean:
      return value.payload.integer != 0 ? "true" : "false";
    case kValueInteger:
      return std::to_string(value.payload.integer);
    case kValueReal:
      return "r:" + std::to_string(value.payload.real);
    case kValueOverflowInteger:
      return "big:" + std::to_string(*value.payload.overflow);
    case kValueReference:
      return std::to_string(value.payload.reference->number) + " " +
             std::to_string(value.payload.reference->generation) + " R";
    case kValueName: {
      std::string text = "/";
      for (char c : value.payload.name->Text()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E || byte == '#' ||
            (kCharacterClasses[byte] & kClassDelimiter) != 0) {
          std::snprintf(buffer, sizeof buffer, "#%02X", byte);
          text += buffer;
        } else {
          text += c;
        }
      }
      return text;
    }
    case kValueString: {
      std::string text = "<";
      for (char c : value.payload.string->Text()) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
        text += buffer;
      }
      return text + ">";
    }
    case kValueArray:
    case kValueDictionary: {
      const bool array = value.type == kValueArray;
      std::string text = array ? "[" : "<<";
      bool first = true;
      for (const PdfValue& element : value.payload.container->values) {
        if (!first) text += " ";
        first = false;
        text += DescribeValue(element);
      }
      text += array ? "]" : ">>";
      if (value.payload.container->stream_position != 0) {
        text += " stream@" + std::to_string(value.payload.container->stream_position);
      }
      return text;
    }
    default:
      return "type:" + std::to_string(value.type);
  }
}

// PDF syntax that parses back to an equal value (stream positions aside): reals are
// written with the five fraction digits that the parser turns back into the same 16.16
// value, strings in hex, names with #xx escapes.
inline std::string WriteSyntax(const PdfValue& value) {
  char buffer[64];
  switch (value.type) {
    case kValueReal: {
      const int64_t raw = value.payload.real;
      const bool negative = raw < 0;
      const uint64_t magnitude = static_cast<uint64_t>(negative ? -raw : raw);
      uint64_t whole = magnitude >> 16;
      const uint64_t fraction = magnitude & 0xFFFF;
      uint64_t digits = (fraction * 65536 + 42948) / 42949;  // the smallest that reads back
      if (digits > 99999) {
        // Only the saturated value has a fraction no five digits reach; any integer part
        // above 32767 reads back as it.
        whole = 40000;
        digits = 0;
      }
      std::snprintf(buffer, sizeof buffer, "%s%llu.%05llu", negative ? "-" : "",
                    static_cast<unsigned long long>(whole),
                    static_cast<unsigned long long>(digits));
      return buffer;
    }
    case kValueOverflowInteger:
      return *value.payload.overflow < 0 ? "-99999999999" : "99999999999";
    case kValueArray:
    case kValueDictionary: {
      const bool array = value.type == kValueArray;
      std::string text = array ? "[" : "<<";
      for (const PdfValue& element : value.payload.container->values) {
        text += WriteSyntax(element);
        text += " ";
      }
      text += array ? "]" : ">>";
      if (value.payload.container->stream_position != 0) text += " stream\n";
      return text;
    }
    default:
      return DescribeValue(value);
  }
}

// Whether two values are equal in everything the syntax carries: types, payloads, contents,
// and whether a dictionary is a stream's.
inline bool SameValue(const PdfValue& a, const PdfValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kValueArray:
    case kValueDictionary: {
      const PdfContainer& x = *a.payload.container;
      const PdfContainer& y = *b.payload.container;
      if (x.Count() != y.Count()) return false;
      if ((x.stream_position != 0) != (y.stream_position != 0)) return false;
      auto it = y.values.begin();
      for (const PdfValue& element : x.values) {
        if (!SameValue(element, *it)) return false;
        ++it;
      }
      return true;
    }
    default:
      return DescribeValue(a) == DescribeValue(b);
  }
}

}  // namespace scryva::testing
