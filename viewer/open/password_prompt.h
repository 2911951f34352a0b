#pragma once
// Asking the user for a document's password, from the open job.

#include <string>

namespace scryva {

class EngineContext;
class ViewerSession;

// At most this many wrong passwords before the open gives up.
inline constexpr int kMaxPasswordFailures = 3;

struct PasswordRequest {
  ViewerSession* session = nullptr;
  // The typed text as bytes (the low byte of each unit); no terminator.
  std::string* password = nullptr;
  bool entered = false;
};

// On the main task: runs the password dialog; `entered` tells whether OK gave a password.
void PasswordDialogBody(PasswordRequest& request);

// From any task: false when a password was entered into `password`, true when the user
// cancelled or no dialog could be made.
bool PromptForPassword(ViewerSession& session, std::string& password);

// After `failures` wrong passwords: true to ask again; at the limit, "Could not decrypt the
// document" is shown, the open is reported failed and the answer is false.
bool CheckPasswordRetries(ViewerSession& session, int failures);

}  // namespace scryva
