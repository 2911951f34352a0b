#pragma once
// The list of recently opened files, with a way on to the file browser.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Keys 1201 to 1203 head the name, folder and date columns; 1204 and 1205 are the Browse
// button and its hint (large-screen layout); 1206 is the prompt; 1207 is kept. Run answers
// kDialogOk (a file was chosen), kDialogCancel, kDialogBrowse or kDialogOtherChoice (Exit).
class RecentFilesDialog : public DialogInterface {
 public:
  // Empty when none was chosen; valid until the dialog is destroyed.
  virtual const char16_t* SelectedPath() = 0;
  // Ignored after ten.
  virtual void AddPath(const char16_t* path) = 0;
};

}  // namespace scryva
