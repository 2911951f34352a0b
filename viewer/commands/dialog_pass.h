#pragma once
// One run of a host dialog as the session's running dialog (so that a hand-over can cancel
// it); the dialog goes back to the host however the pass ends, also by an error.

#include <cstdint>

#include "viewer/host/viewer_host.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

template <class Dialog, void (ViewerHost::*kDestroy)(Dialog*)>
class DialogPass {
 public:
  DialogPass(ViewerSession& session, Dialog* dialog) : session_(session), dialog_(dialog) {}
  DialogPass(const DialogPass&) = delete;
  DialogPass& operator=(const DialogPass&) = delete;
  ~DialogPass() {
    if (session_.running_dialog == dialog_) session_.running_dialog = nullptr;
    (session_.Host().*kDestroy)(dialog_);
  }
  int32_t Run() {
    session_.running_dialog = dialog_;
    const int32_t result = dialog_->Run();
    session_.running_dialog = nullptr;
    return result;
  }

 private:
  ViewerSession& session_;
  Dialog* dialog_;
};

}  // namespace scryva
