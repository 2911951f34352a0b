#pragma once
// The seam through which Separation and DeviceN spaces evaluate their tint transforms. PDF
// functions live above colour management, so colour declares what it calls and the
// content layer implements it over its functions.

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
