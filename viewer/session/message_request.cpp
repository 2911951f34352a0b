#include "viewer/session/message_request.h"

#include "runtime/main_call_message.h"
#include "viewer/host/viewer_host.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

// The box is destroyed however its run ends, and the running dialog never outlives it.
class MessageBoxRun {
 public:
  MessageBoxRun(ViewerSession* session, ViewerHost& host, MessageBoxPrompt* box)
      : session_(session), host_(host), box_(box) {}
  MessageBoxRun(const MessageBoxRun&) = delete;
  MessageBoxRun& operator=(const MessageBoxRun&) = delete;
  ~MessageBoxRun() {
    if (session_ != nullptr && session_->running_dialog == box_) session_->running_dialog = nullptr;
    host_.DestroyMessageBox(box_);
  }

  int32_t Run() {
    if (session_ != nullptr) session_->running_dialog = box_;
    const int32_t result = box_->Run();
    if (session_ != nullptr) session_->running_dialog = nullptr;
    return result;
  }

 private:
  ViewerSession* session_;
  ViewerHost& host_;
  MessageBoxPrompt* box_;
};

}  // namespace

void ShowMessageBody(MessageRequest& request) {
  request.result = request.initial_result;
  ViewerSession* session = request.session;
  if (session == nullptr) return;
  if (request.leave_search_mode) LeaveSearchMenuMode(*session);
  // A search asks while it runs; one stopped or replaced from inside the box gets no soft
  // keys back, since it ends as soon as the box is gone.
  const TextSearchJob* asking = session->search_job.Get();
  ViewerHost& host = session->Host();
  if (MessageBoxPrompt* box = host.CreateMessageBox()) {
    MessageBoxRun run(session, host, box);
    box->SetText(request.text);
    box->SetKind(request.kind);
    box->SetTitle(request.caption);
    request.result = run.Run();
  }
  if (request.leave_search_mode && session->search_job.Get() == asking) {
    EnterSearchMenuMode(*session);
  }
}

void PostMainCallAndWait(EngineContext& ctx, MessageRequest& request) {
  PostMainCallAndWait(ctx, [&] { ShowMessageBody(request); });
}

}  // namespace scryva
