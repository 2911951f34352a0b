#pragma once
// Labels that show their whole text in every language: a dialog's statics and check boxes get
// the room their text needs, measured in their own font and wrapped at word ends as they
// draw it.

#include "platform/ui/window_system.h"

namespace scryva::app {

// Keeps the dialog's labels, check boxes and edits inside its client area (their right margin
// no wider than the smallest left one), then gives each label the room its text needs: a word
// that cannot wrap widens the label (the controls beside it on its row give way to the right),
// and lines that pass its bottom make it taller (the controls below it move down). A label
// that already fits is left as it is, so that running it again changes nothing.
void FitLabelsToText(ui::WindowSystem& system, ui::Hwnd dialog);

}  // namespace scryva::app
