#include "pdf/filters/decode_parms.h"

#include "pdf/objects/value_checks.h"

namespace scryva {

PdfObject DecodeParms::Get(std::string_view key) const {
  if (IsAbsent()) return PdfObject(Context());
  return resolve_ ? parms_.Get(key) : parms_.GetUnresolved(key);
}

PdfObject DecodeParms::GetKnownKey(ImageKey key, bool abbreviations) const {
  if (IsAbsent()) return PdfObject(Context());
  if (resolve_) return parms_.GetKnownKey(key, abbreviations);
  return parms_.WrapValue(DictLookupKnownKey(Context(), parms_.Value(), key, abbreviations));
}

namespace {

int32_t IntOf(const PdfObject& entry, int32_t fallback) {
  return entry.IsNull() ? fallback : PdfValueToInt(entry.Context(), entry.Value());
}

}  // namespace

int32_t DecodeParms::IntOr(std::string_view key, int32_t fallback) const {
  return IntOf(Get(key), fallback);
}

int32_t DecodeParms::KnownKeyIntOr(ImageKey key, bool abbreviations, int32_t fallback) const {
  return IntOf(GetKnownKey(key, abbreviations), fallback);
}

bool DecodeParms::BoolOr(std::string_view key, bool fallback) const {
  const PdfObject entry = Get(key);
  return entry.IsNull() ? fallback : PdfValueToBool(Context(), entry.Value());
}

PredictorParameters ReadPredictorParameters(const DecodeParms& parms, bool abbreviations) {
  PredictorParameters predictor;
  predictor.predictor = parms.IntOr("Predictor", predictor.predictor);
  if (predictor.predictor == 1) return predictor;
  predictor.columns = parms.IntOr("Columns", predictor.columns);
  predictor.bits_per_component = parms.KnownKeyIntOr(kImageKeyBitsPerComponent, abbreviations,
                                                     predictor.bits_per_component);
  predictor.colors = parms.IntOr("Colors", predictor.colors);
  return predictor;
}

LzwParameters ReadLzwParameters(const DecodeParms& parms) {
  LzwParameters lzw;
  lzw.early_change = parms.IntOr("EarlyChange", lzw.early_change);
  return lzw;
}

CcittFaxParameters ReadCcittFaxParameters(const DecodeParms& parms) {
  CcittFaxParameters fax;
  fax.k = parms.IntOr("K", fax.k);
  fax.end_of_line = parms.BoolOr("EndOfLine", fax.end_of_line);
  fax.encoded_byte_align = parms.BoolOr("EncodedByteAlign", fax.encoded_byte_align);
  fax.columns = parms.IntOr("Columns", fax.columns);
  fax.rows = parms.IntOr("Rows", fax.rows);
  fax.end_of_block = parms.BoolOr("EndOfBlock", fax.end_of_block);
  fax.black_is_1 = parms.BoolOr("BlackIs1", fax.black_is_1);
  fax.damaged_rows_before_error =
      parms.IntOr("DamagedRowsBeforeError", fax.damaged_rows_before_error);
  return fax;
}

}  // namespace scryva
