#include "viewer/input/key_input.h"

#include "viewer/commands/arrow_steps.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/host/host_window.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"
#include "viewer/window/child_window_layout.h"

namespace scryva {
namespace {

// The keypad's characters are the menu's commands.
struct KeypadCommand {
  uint32_t character;
  uint32_t command;
};
constexpr KeypadCommand kKeypad[] = {
    {'*', kCommandFindNext},     {'1', kCommandZoomIn},       {'2', kCommandFitScreen},
    {'3', kCommandZoomOut},      {'4', kCommandPreviousPage}, {'6', kCommandNextPage},
    {'7', kCommandFindText},     {'8', kCommandRotateLeft},   {'9', kCommandRotateRight},
};

const KeypadCommand* FindKeypadCommand(uint32_t character) {
  for (const KeypadCommand& entry : kKeypad) {
    if (entry.character == character) return &entry;
  }
  return nullptr;
}

bool FromDocumentOrNone(ViewerSession& session, HostWindow* window) {
  return window == nullptr || window == session.Window(kDocumentWindow);
}

void Arrow(ViewerSession& session, void (*step)(RenderedDocumentView&, uint8_t)) {
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    RunOrPostViewCall2C(step, *view, 0);
  }
}

uint32_t CommandOfRole(ToolbarRole role) {
  switch (role) {
    case ToolbarRole::kFitWidth: return kCommandFitWidth;
    case ToolbarRole::kFitScreen: return kCommandFitScreen;
    case ToolbarRole::kFirstPage: return kCommandFirstPage;
    case ToolbarRole::kPreviousPage: return kCommandPreviousPage;
    case ToolbarRole::kNextPage: return kCommandNextPage;
    case ToolbarRole::kLastPage: return kCommandLastPage;
    case ToolbarRole::kFind: return kCommandFindText;
    case ToolbarRole::kZoomOut: return kCommandZoomOut;
    case ToolbarRole::kZoomIn: return kCommandZoomIn;
    case ToolbarRole::kPane:
    case ToolbarRole::kNone: break;
  }
  return 0;
}

}  // namespace

int32_t HandleCharKey(ViewerSession& session, uint32_t character) {
  const KeypadCommand* entry = FindKeypadCommand(character);
  if (entry == nullptr) return 0;
  DispatchViewerCommand(session, entry->command);
  return 1;
}

int32_t ViewerCharKey(ViewerContext& context, uint32_t character) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandleCharKey(session, character); });
  // A keypad character is taken even when its command failed.
  return FindKeypadCommand(character) != nullptr ? 1 : 0;
}

void HandleViewerKey(ViewerSession& session, HostWindow* window, ViewerKeyId key) {
  if (!FromDocumentOrNone(session, window)) return;
  switch (key) {
    case ViewerKeyId::kLeft: Arrow(session, &StepViewLeftCallback); break;
    case ViewerKeyId::kRight: Arrow(session, &StepViewRightCallback); break;
    case ViewerKeyId::kUp: Arrow(session, &StepViewUpCallback); break;
    case ViewerKeyId::kDown: Arrow(session, &StepViewDownCallback); break;
    case ViewerKeyId::kHome: PostFirstPage(session, window); break;
    case ViewerKeyId::kEnd: PostLastPage(session, window); break;
    case ViewerKeyId::kLineUp: ViewerLineUp(session); break;
    case ViewerKeyId::kLineDown: ViewerLineDown(session); break;
    case ViewerKeyId::kLineLeft: ViewerLineLeft(session); break;
    case ViewerKeyId::kLineRight: ViewerLineRight(session); break;
    case ViewerKeyId::kPageUp: ViewerPageUp(session); break;
    case ViewerKeyId::kPageDown: ViewerPageDown(session); break;
    case ViewerKeyId::kPageLeft: ViewerPageLeft(session); break;
    case ViewerKeyId::kPageRight: ViewerPageRight(session); break;
  }
}

void ViewerKey(ViewerContext& context, HostWindow* window, ViewerKeyId key) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandleViewerKey(session, window, key); });
}

void HandleControlCommand(ViewerSession& session, HostWindow* control) {
  const ToolbarRole role = ToolbarButtonRole(session, control);
  if (role == ToolbarRole::kNone) return;
  if (role == ToolbarRole::kPane) {
    ToggleBookmarkPane(session);
  } else if (role == ToolbarRole::kFind && session.search_mode) {
    // A search is running: its own soft keys go on with it.
  } else {
    DispatchViewerCommand(session, CommandOfRole(role));
  }
  if (HostWindow* focus = session.Window(kFocusWindow)) focus->Focus();
}

void ViewerControlCommand(ViewerContext& context, HostWindow* control) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { HandleControlCommand(session, control); });
}

}  // namespace scryva
