#pragma once
// The viewer's state for the whole run: the host, the windows the viewer had it make, the
// mode flags, the user-interface metrics and language, the menu tree, the documents with
// their view, the jobs, and the flags that the open job, the dialogs and the commands share.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/engine_client.h"
#include "runtime/task_handle.h"
#include "viewer/session/button_image.h"
#include "viewer/session/document_view.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/open_failure.h"
#include "viewer/session/owned_slot.h"

namespace scryva {

class DialogInterface;
class EngineContext;
class HostTimer;
class HostWindow;
struct OutlineTreeItem;
class TextSearchJob;
class LayoutReflowSource;
class PageSlotRenderer;
class PdfObject;
class ViewerDocument;
class ViewerHost;

// The windows, in the session's order.
enum ViewerWindowSlot : int {
  kMainWindow = 0,
  kToolbarStrip = 1,
  kBookmarkTree = 2,
  kDocumentWindow = 3,
  kPaneStrip = 4,
  kPaneToggleButton = 5,
  kFirstToolbarButton = 6,  // four buttons: 6 to 9
  kPageNumberEdit = 10,
  kLaterToolbarButton = 11,  // five more buttons: 11 to 15
  kFocusWindow = 16,         // the document window or the bookmark tree; not owned
};
inline constexpr int kViewerWindowCount = 17;
inline constexpr int kButtonImageCount = 12;
inline constexpr int kMenuNodeCount = 39;

// Bits of the flags the application passes in.
struct ViewerModeFlags {
  // Large-screen dialog layout: "Open" instead of "Browse" in Recent Files, "Quick Zoom".
  bool large_layout = false;
  // The toolbar strip with its buttons and the page-number field.
  bool toolbar = false;
  // The bookmark pane's strip and toggle button; full screen stays while the pane shows.
  bool bookmark_pane = false;
  // The "Reflow" menu item and command.
  bool reflow = false;

  static ViewerModeFlags FromBits(uint32_t bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
  }
};

// The product name: window title, splash text, dialog titles, message captions.
inline constexpr char16_t kProductName[] = u"Orvex Scryva Nove";

class ViewerSession final : public EngineClient {
 public:
  ViewerSession(ViewerHost& host, uint32_t mode_flags);
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;
  // The tear-down, in its fixed order (TearDownViewerSession).
  ~ViewerSession() override;

  // Binds the engine context built over this session as its client, and sets the memory
  // limits and the user-interface metrics from the host.
  void Start(EngineContext& engine);

  // The scheduler's notifications: tasks pending start the time-slice timer, none runnable
  // stops it; the drive loops ask the host whether input waits. The first two are defined with
  // the timer (time_slice_timer.cpp), which needs the session, not the other way round.
  void OnTasksPending() override;
  void OnNoTaskRunnable() override;
  bool IsInputPending() override;

  EngineContext& Engine() const { return *ctx; }
  ViewerHost& Host() const { return *host; }
  HostWindow* Window(ViewerWindowSlot slot) const { return windows[slot]; }

  EngineContext* ctx = nullptr;
  ViewerHost* host;

  OwnedSlot<ViewerDocument> current_document;
  // The document an open is building; empty outside an open.
  OwnedSlot<ViewerDocument> pending_document;
  OwnedSlot<DocumentView> document_view;
  OwnedSlot<TextSearchJob> search_job;
  // The path being opened; emptied when the open fails or completes.
  std::u16string pending_path;
  // The current document's path: an open of the same path does nothing.
  std::u16string current_path;

  std::array<HostWindow*, kViewerWindowCount> windows{};
  std::array<ButtonImage, kButtonImageCount> button_images{};

  TaskHandle outline_task;
  // The bookmark tree's items: a binary tree of first-child and next-sibling links, freed
  // without recursion by whoever filled the slot.
  OwnedSlot<OutlineTreeItem> bookmark_root;
  // The dialog or message box whose Run is in progress, so that a hand-over can cancel it.
  DialogInterface* running_dialog = nullptr;
  // Set while the application is in the background: the time slices slow down.
  bool background = false;
  bool full_screen = false;
  ViewerModeFlags mode;
  bool pane_shown = false;
  // The pane state kept for the layout when the pane has no toggle button.
  bool pane_remembered = true;
  // The next page-number update writes the field even when the page did not change.
  bool page_number_refresh_forced = false;
  bool has_bookmarks = false;
  bool open_succeeded = false;
  bool open_finished = false;
  bool find_match_case = false;
  bool find_whole_word = false;
  bool find_backwards = false;
  // A search runs and the search soft keys are installed.
  bool search_mode = false;
  // The search text or an option changed since the last search, or the last search failed.
  bool search_changed = true;
  bool find_next_available = false;
  bool find_dialog_up = false;
  TaskHandle properties_task;
  // Tree notifications of that moment are ignored.
  bool clearing_bookmark_tree = false;
  bool pane_splitter_drag = false;

  // With s = dpi / 144 + 1: 20 s, 7 s and 12 s pixels.
  int32_t toolbar_height = 20;
  int32_t pane_strip_height = 7;
  int32_t pane_unit = 12;
  // -1 until the layout first places the bookmark pane.
  int32_t pane_split_position = -1;
  int32_t pane_split_minimum = 0;
  int32_t pane_split_maximum = 0;
  int32_t pane_drag_origin = 0;
  // Never below 0.
  int32_t busy_count = 0;
  bool modal_ui = false;
  int32_t language_index = 0;
  // Pages of the current document, 0 without one; 1 removes "Go To".
  int32_t page_count = 0;
  // The page index last written into the page-number field, -1 when none.
  int32_t shown_page = -1;
  // The zoom value last reported with the page number, for the zoom dialog.
  int32_t current_zoom = static_cast<int32_t>(0xFFFF0000u);
  HostTimer* time_slice_timer = nullptr;

  MenuNode* menu_root = nullptr;
  std::array<MenuNode, kMenuNodeCount> menu_nodes{};
  // The soft-key menus: OK and Cancel (bar 103: the password and Go To prompts), bookmark pane
  // (104), search (106), OK alone (105).
  MenuNode* ok_cancel_menu = nullptr;
  MenuNode* pane_menu = nullptr;
  MenuNode* search_menu = nullptr;
  MenuNode* ok_menu = nullptr;

  const char16_t* product_name = kProductName;
  // The search menu's left soft key: stays empty.
  std::u16string search_soft_key_text;
  // None until the first search.
  std::optional<std::u16string> search_string;
  bool hand_over_ended_open = false;
  HostTimer* start_timer = nullptr;
  // None, or the path to open when the start timer fires.
  std::optional<std::u16string> start_path;

  // Clears the current document's highlight around its observers' two notifications; set by
  // the layer that owns documents. Null: nothing to clear.
  void (*clear_document_highlight)(ViewerSession& session) = nullptr;

  // --- Opening documents.
  // Set while OpenDocumentByPath runs: a path handed over meanwhile waits for its end.
  bool opening = false;
  // The open job showed its own message (a refused password or security handler), or the
  // user cancelled the password prompt: the open's failure needs no further word.
  bool open_failure_reported = false;
  // Why the last open failed; none while it runs and after it succeeded.
  std::optional<OpenFailure> open_failure;
  // The file of the last open, whatever became of it: the one open_failure tells of, which
  // need not be the document shown (a failed open keeps the one before).
  std::u16string last_open_path;
  // The password prompt is up: a program without a user may cancel it (see open_failure).
  bool prompting_password = false;
  // A path handed over by another instance while a dialog or an open was under way, opened by
  // the hand-over timer once neither is.
  std::optional<std::u16string> handed_over_path;
  HostTimer* hand_over_timer = nullptr;

  // --- What later layers plug in; null: the step does nothing (no view is made without a
  // factory, which fails the open).
  // Makes the view of a document that has just opened; throws when it cannot.
  DocumentViewFactory make_document_view = nullptr;
  // Starts loading the bookmarks of the current document into the pane.
  void (*start_outline_task)(ViewerSession& session) = nullptr;
  // Ends a running search and its menu mode.
  void (*stop_text_search)(ViewerSession& session) = nullptr;
  // Starts (or resumes) the search for the session's search string in the document view.
  void (*start_text_search)(ViewerSession& session) = nullptr;
  // Places the child windows inside the main window at start.
  void (*lay_out_at_start)(ViewerSession& session) = nullptr;
  // Shows or hides the bookmark pane.
  void (*toggle_bookmark_pane)(ViewerSession& session) = nullptr;
  // Follows a new view's open action (the catalog's OpenAction) at once.
  void (*follow_open_action)(ViewerSession& session, DocumentView& view,
                             const PdfObject& action) = nullptr;
  // Draws a page view into its surface for the document view's render jobs.
  PageSlotRenderer* page_slot_renderer = nullptr;
  // Reflowed pages for the layout; none: reflow modes show plain pages.
  LayoutReflowSource* layout_reflow_source = nullptr;
  // Views without a source of their own reflow from their document (the program's views).
  bool reflow_from_document = false;
};

// Runs the session's tear-down now: search text, bookmark items, windows, the properties
// and outline tasks, button images (last first), paths, search job, view, then the pending
// and the current document.
void TearDownViewerSession(ViewerSession& session);

// Destroys the windows that exist through the host, in the order that children go before
// their parents, and forgets them.
void DestroyViewerWindows(ViewerSession& session);

// The open failed: the flags say so and the pending path is forgotten.
void ReportOpenFailed(ViewerSession& session);

// Moves a document between slots: nothing when both hold it; else the target's document is
// destroyed first and the source is left empty.
void InstallDocument(OwnedSlot<ViewerDocument>& target, OwnedSlot<ViewerDocument>& source);

}  // namespace scryva
