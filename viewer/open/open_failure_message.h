#pragma once
// The message a reader sees when a file does not open, whichever way it was asked for (Open,
// Recent Files, a second start's hand-over): the file's name and why, in the interface's
// language. "Error" alone leaves the reader guessing which file and what to do about it.

#include <string>
#include <string_view>

#include "viewer/session/open_failure.h"

namespace scryva {

class ViewerSession;

// "Could not open NAME." and the reason on a line of its own, in the language; NAME is the
// path's last part.
std::u16string OpenFailureMessage(int32_t language, std::u16string_view path,
                                  OpenFailure failure);

// Shows that message, captioned with the product name, and waits for it; from any task.
void ShowOpenFailure(ViewerSession& session, std::u16string_view path, OpenFailure failure);

}  // namespace scryva
