#pragma once
// The seam through which Separation and DeviceN spaces evaluate their tint transforms. PDF
// functions live above colour management, so colour declares what it calls and the
// content layer implements it over its functions.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_object.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

// A function from tints to the components of the alternate space.
class TintTransform : public CountedObject {
 public:
  ~TintTransform() override = default;
  virtual int32_t InputCount() const = 0;
  virtual int32_t OutputCount() const = 0;
  // Reads InputCount() values, writes OutputCount().
  virtual void Evaluate(const Fixed* inputs, Fixed* outputs) = 0;
  // The byte form for image samples: InputCount() bytes (255 standing for 1.0) to
  // OutputCount() bytes, each output a fraction of the part of its range the alternate
  // space's sample converter reads. By default the value form's outputs clamped to 0..1.0.
  virtual void EvaluateSamples(const uint8_t* inputs, uint8_t* outputs);
  // The bytes it holds, for its colour space's charge.
  virtual size_t MemorySize() const { return sizeof(*this); }
};

// Makes tint transforms from PDF function objects, or from the name "Identity" (a function
// passing `colorants` values through); errors are thrown (runtime code 2 for a malformed
// function).
class TintTransformLoader {
 public:
  virtual ~TintTransformLoader() = default;
  virtual CountedHandle<TintTransform> LoadTintTransform(const PdfObject& function,
                                                         int32_t colorants) = 0;
};

}  // namespace scryva
