#pragma once
// A zoom level chosen on a slider.

#include <cstdint>

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Key 1501 is the label.
class ZoomDialog : public DialogInterface {
 public:
  // The chosen value; 100 until set.
  virtual int32_t Value() = 0;
  // The slider's steps; the array belongs to the viewer and outlives the dialog.
  virtual void SetValues(int32_t count, const int32_t* values, int32_t current_index,
                         int32_t current_value) = 0;
};

}  // namespace scryva
