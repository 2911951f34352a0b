#pragma once
// A message box or yes/no question shown on the main task for any engine task.

#include <cstdint>

namespace scryva {

class EngineContext;
class ViewerSession;

struct MessageRequest {
  // Null: nothing of the session is touched (no search mode, no running dialog).
  ViewerSession* session = nullptr;
  const char16_t* text = u"";
  const char16_t* caption = u"";
  // kMessageKindOneButton or kMessageKindYesNo.
  int32_t kind = 1;
  // The search soft keys give way to the main menu while the question shows.
  bool leave_search_mode = false;
  // The answer when no box can be made; every caller reads 0 as "no".
  int32_t initial_result = 0;
  int32_t result = 0;
};

// On the main task: runs the box and leaves its answer in the request.
void ShowMessageBody(MessageRequest& request);

// Shows the message on the main task and returns when the user has answered: at once on the
// main task; from another task the message is queued for the main task's next drive loop
// (the time-slice tick) and the task waits for it.
void PostMainCallAndWait(EngineContext& ctx, MessageRequest& request);

}  // namespace scryva
