#pragma once
// The parameters a decode filter reads from a stream's DecodeParms.

#include <cstdint>
#include <string_view>
#include <utility>

#include "pdf/filters/ccitt_fax_parameters.h"
#include "pdf/filters/lzw_filter.h"
#include "pdf/filters/predictor_filter.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// A filter's DecodeParms: the entry of a stream object, whose references resolve through the
// document, or the entry of an inline image's dictionary, a raw operand of the content stream
// whose values are read as they stand (a reference there is a value of the wrong type).
// Absent parameters (a missing entry or null) give every default. Reading a key of
// parameters that are not a dictionary is runtime code 2, as is a value of the wrong type.
class DecodeParms {
 public:
  // No parameters.
  explicit DecodeParms(EngineContext& ctx) : parms_(ctx), resolve_(true) {}
  static DecodeParms FromObject(const PdfObject& parms) { return DecodeParms(parms, true); }
  // `raw` must live as long as these parameters are read (the content scan's stack holds it).
  static DecodeParms FromOperand(EngineContext& ctx, const PdfValue& raw) {
    return DecodeParms(PdfObject(ctx, &raw, {}, nullptr), false);
  }

  EngineContext& Context() const { return parms_.Context(); }
  bool IsAbsent() const { return parms_.IsNull(); }
  // The entry (resolved for stream objects); the null object when missing.
  PdfObject Get(std::string_view key) const;
  // An image key by its full name, or also by its abbreviation with `abbreviations`.
  PdfObject GetKnownKey(ImageKey key, bool abbreviations) const;
  int32_t IntOr(std::string_view key, int32_t fallback) const;
  int32_t KnownKeyIntOr(ImageKey key, bool abbreviations, int32_t fallback) const;
  bool BoolOr(std::string_view key, bool fallback) const;

 private:
  DecodeParms(PdfObject parms, bool resolve) : parms_(std::move(parms)), resolve_(resolve) {}
  PdfObject parms_;
  bool resolve_;
};

// "Predictor" (1); when it is not 1 also "Columns" (1), "BitsPerComponent" (8; an image key,
// so "BPC" counts with `abbreviations`) and "Colors" (1).
PredictorParameters ReadPredictorParameters(const DecodeParms& parms, bool abbreviations);
// "EarlyChange" (1).
LzwParameters ReadLzwParameters(const DecodeParms& parms);
// "K" (0), "EndOfLine" (false), "EncodedByteAlign" (false), "Columns" (1728), "Rows" (0),
// "EndOfBlock" (true), "BlackIs1" (false), "DamagedRowsBeforeError" (0).
CcittFaxParameters ReadCcittFaxParameters(const DecodeParms& parms);

}  // namespace scryva
