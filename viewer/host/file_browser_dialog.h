#pragma once
// The tree of folders and PDF files from which the user picks a file.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Keys 1301 (root label), 1302 (open text) and 1303 (close text), set before the soft keys.
// Run answers kDialogOk (a file was chosen), kDialogOtherChoice (Exit), or passes the soft
// keys' commands through unchanged.
class FileBrowserDialog : public DialogInterface {
 public:
  virtual const char16_t* SelectedPath() = 0;
};

}  // namespace scryva
