#include "content/resources/image_entries.h"

#include <optional>

#include "content/resources/color_space_entry.h"
#include "pdf/filters/image_decoder_info.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/value_checks.h"
#include "raster/image_samples.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// A size or depth written as a real (10.0) is read as its whole part, as the references read
// it.
int32_t RequiredInteger(EngineContext& ctx, const PdfObject& dictionary, ImageKey key,
                        bool inline_image) {
  const PdfObject entry = dictionary.GetKnownKey(key, inline_image);
  if (entry.Type() == kValueReal) return entry.Value().payload.real / kFixedOne;
  return PdfValueToInt(ctx, entry.Value());
}

bool BooleanOr(EngineContext& ctx, const PdfObject& dictionary, ImageKey key, bool inline_image,
               bool fallback) {
  const PdfObject value = dictionary.GetKnownKey(key, inline_image);
  return value.IsNull() ? fallback : PdfValueToBool(ctx, value.Value());
}

void ReadSize(EngineContext& ctx, const PdfObject& dictionary, bool inline_image,
              ImageRecord& record) {
  record.width = RequiredInteger(ctx, dictionary, kImageKeyWidth, inline_image);
  record.height = RequiredInteger(ctx, dictionary, kImageKeyHeight, inline_image);
  // Sizes are refused here, before anything multiplies them.
  if (record.width <= 0 || record.height <= 0) ThrowRuntimeError(ctx, kMalformed);
}

// Reads `pairs` Decode pairs into `out`; false when the array is absent.
bool ReadDecodePairs(EngineContext& ctx, const PdfObject& dictionary, bool inline_image,
                     int32_t pairs, Fixed* out) {
  const PdfObject decode = dictionary.GetKnownKey(kImageKeyDecode, inline_image);
  if (decode.IsNull()) return false;
  const PdfObject array = decode.AsArray();
  if (array.Count() < static_cast<size_t>(pairs) * 2) ThrowRuntimeError(ctx, kMalformed);
  for (int32_t i = 0; i < pairs * 2; ++i) out[i] = array.FixedAt(i);
  return true;
}

// An image mask's or explicit mask's Decode: the pair is turned round so that the samples that
// paint unpack to 255. The default [0 1] paints the 0 samples.
void ReadStencilDecode(EngineContext& ctx, const PdfObject& dictionary, bool inline_image,
                       ImageEntries& out) {
  ImageRecord& record = out.record;
  record.components = 1;
  record.bits_per_component = 1;
  Fixed pair[2] = {0, kFixedOne};
  ReadDecodePairs(ctx, dictionary, inline_image, 1, pair);
  const Fixed low = kFixedOne - pair[0];
  const Fixed high = kFixedOne - pair[1];
  if (low == kFixedOne && high == 0) {
    record.inverted_samples = true;
  } else if (!(low == 0 && high == kFixedOne)) {
    out.decode[0] = low;
    out.decode[1] = high;
    record.decode = std::span<const Fixed>(out.decode, 2);
  }
}

}  // namespace

int64_t CheckedImageDataBytes(EngineContext& ctx, const ImageRecord& record) {
  const int64_t row_bytes =
      ImagePackedRowBytes(record.width, record.bits_per_component, record.components);
  if (record.height <= 0 || row_bytes <= 0 || row_bytes > kMaxImageDataBytes / record.height) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return row_bytes * record.height;
}

void ReadImageDict(EngineContext& ctx, const PdfObject& dictionary,
                   const OptionalObject& resources, DocumentColorContext& colors,
                   bool inline_image, ImageDecoderInfo* info, int32_t color_key_count,
                   ImageEntries& out) {
  ImageRecord& record = out.record;
  record = ImageRecord{};
  ReadSize(ctx, dictionary, inline_image, record);
  out.image_mask = BooleanOr(ctx, dictionary, kImageKeyImageMask, inline_image, false);
  if (out.image_mask) {
    ReadStencilDecode(ctx, dictionary, inline_image, out);
    CheckedImageDataBytes(ctx, record);
    return;
  }
  if (!inline_image) {
    const PdfObject smask = dictionary.Get("SMask");
    const bool in_data = info != nullptr && info->HasSoftMaskInData() &&
                         dictionary.GetIntOr("SMaskInData", 0) != 0;
    if (in_data || smask.Type() == kValueDictionary) {
      record.mask_kind = kImageMaskSoft;
    } else {
      const PdfObject mask = dictionary.Get("Mask");
      if (mask.Type() == kValueArray) {
        record.mask_kind = kImageMaskColorKey;
      } else if (!mask.IsNull()) {
        record.mask_kind = kImageMaskStream;
      }
    }
  }
  record.bits_per_component =
      info != nullptr && info->HasBitsPerComponent()
          ? info->BitsPerComponent()
          : RequiredInteger(ctx, dictionary, kImageKeyBitsPerComponent, inline_image);
  const PdfObject space_value = dictionary.GetKnownKey(kImageKeyColorSpace, inline_image);
  std::optional<PdfObject> space;
  if (!space_value.IsNull()) space = space_value;
  ImageColorInfo colour = ResolveImageColorSpace(ctx, space, record.bits_per_component,
                                                 resources, colors, inline_image, nullptr);
  out.space = colour.space;
  out.indexed = colour.indexed || (colour.space.family & kColorFamilyIndexed) != 0;
  record.components = colour.component_count;
  if (record.components < 1 || record.components > kMaxImageComponents) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  record.color_space = out.space.space.Get();
  record.raw_samples = out.indexed;
  CheckedImageDataBytes(ctx, record);
  const int32_t pairs = record.components;
  if (color_key_count != 0) {
    if (record.mask_kind != kImageMaskColorKey || color_key_count != pairs) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    const PdfObject key = dictionary.Get("Mask").AsArray();
    if (key.Count() != static_cast<size_t>(pairs) * 2) ThrowRuntimeError(ctx, kMalformed);
    for (int32_t i = 0; i < pairs * 2; ++i) out.color_key[i] = key.IntAt(i);
    record.color_key = std::span<const int32_t>(out.color_key, static_cast<size_t>(pairs) * 2);
    return;
  }
  ReadSampleDecode(ctx, dictionary, inline_image, pairs, out);
}

void ReadSampleDecode(EngineContext& ctx, const PdfObject& dictionary, bool inline_image,
                      int32_t pairs, ImageEntries& out) {
  ImageRecord& record = out.record;
  if (!ReadDecodePairs(ctx, dictionary, inline_image, pairs, out.decode)) return;
  // An Indexed image keeps its samples as palette indices: its default pair is [0 2^bpc - 1].
  const Fixed high = out.indexed ? static_cast<Fixed>(((1 << std::min(record.bits_per_component, 8)) - 1) << 16)
                                 : kFixedOne;
  bool identity = true;
  bool inverted = true;
  for (int32_t c = 0; c < pairs; ++c) {
    identity = identity && out.decode[2 * c] == 0 && out.decode[2 * c + 1] == high;
    inverted = inverted && out.decode[2 * c] == kFixedOne && out.decode[2 * c + 1] == 0;
  }
  if (identity) return;
  if (inverted && !out.indexed) {
    record.inverted_samples = true;
    return;
  }
  record.decode = std::span<const Fixed>(out.decode, static_cast<size_t>(pairs) * 2);
}

void ReadMaskDict(EngineContext& ctx, const PdfObject& dictionary, const OptionalObject& resources,
                  DocumentColorContext& colors, bool soft, ImageEntries& out) {
  if (!soft) {
    // An explicit mask is an image mask, whether or not it says so.
    out.record = ImageRecord{};
    ReadSize(ctx, dictionary, false, out.record);
    out.image_mask = true;
    ReadStencilDecode(ctx, dictionary, false, out);
    CheckedImageDataBytes(ctx, out.record);
    return;
  }
  if (dictionary.Get("ColorSpace").IsNull() && !BooleanOr(ctx, dictionary, kImageKeyImageMask,
                                                          false, false)) {
    // A mask that names no colour space is still one channel of alpha at its own depth, as
    // the references read it.
    out.record = ImageRecord{};
    out.indexed = false;
    ReadSize(ctx, dictionary, false, out.record);
    out.record.components = 1;
    out.record.bits_per_component =
        RequiredInteger(ctx, dictionary, kImageKeyBitsPerComponent, false);
    const int32_t bits = out.record.bits_per_component;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    CheckedImageDataBytes(ctx, out.record);
    ReadSampleDecode(ctx, dictionary, false, 1, out);
    return;
  }
  ReadImageDict(ctx, dictionary, resources, colors, false, nullptr, 0, out);
  if (out.image_mask || out.record.components != 1 || out.indexed) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  // A soft mask's samples are alpha: no colour space converts them.
  out.record.color_space = nullptr;
  out.record.mask_kind = kImageMaskNone;
}

}  // namespace scryva
