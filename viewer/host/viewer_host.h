#pragma once
// Everything the viewer asks of the program around it: dialogs, windows, bitmaps, timers, the
// menu bar and full screen, the screen, the language, the recent files, the cursor, the About
// text and the memory budget.

#include <cstdint>

#include "raster/offscreen_bitmap.h"
#include "runtime/fixed_rect.h"
#include "viewer/host/about_dialog.h"
#include "viewer/host/file_browser_dialog.h"
#include "viewer/host/find_dialog.h"
#include "viewer/host/go_to_page_dialog.h"
#include "viewer/host/host_timer.h"
#include "viewer/host/host_window.h"
#include "viewer/host/message_box_prompt.h"
#include "viewer/host/password_dialog.h"
#include "viewer/host/properties_dialog.h"
#include "viewer/host/recent_files_dialog.h"
#include "viewer/host/zoom_dialog.h"

namespace scryva {

struct MenuNode;

// The host never throws to the viewer: factories answer null when they fail, operations
// report through their results. Its objects belong to the one thread's user interface: the
// viewer calls them on the main task only, except GetScreenDpi and a bitmap's Lock, Unlock,
// Pixels and CanScroll, which any task may call and which hosts answer from memory. Every
// destroy operation ignores null.
class ViewerHost {
 public:
  ViewerHost() = default;
  ViewerHost(const ViewerHost&) = delete;
  ViewerHost& operator=(const ViewerHost&) = delete;
  virtual ~ViewerHost() = default;

  // A modeless popup for `duration_ms` with the title text.
  virtual void ShowSplash(int32_t duration_ms, const char16_t* title) = 0;
  // Ends the message loop with exit code 0.
  virtual void Quit() = 0;

  virtual AboutDialog* CreateAboutDialog() = 0;
  virtual void DestroyAboutDialog(AboutDialog* dialog) = 0;
  // `large_layout` shows the Browse button and its hint.
  virtual RecentFilesDialog* CreateRecentFilesDialog(bool large_layout) = 0;
  virtual void DestroyRecentFilesDialog(RecentFilesDialog* dialog) = 0;
  virtual FileBrowserDialog* CreateFileBrowserDialog() = 0;
  virtual void DestroyFileBrowserDialog(FileBrowserDialog* dialog) = 0;
  virtual FindDialog* CreateFindDialog() = 0;
  virtual void DestroyFindDialog(FindDialog* dialog) = 0;
  virtual GoToPageDialog* CreateGoToPageDialog() = 0;
  virtual void DestroyGoToPageDialog(GoToPageDialog* dialog) = 0;
  virtual ZoomDialog* CreateZoomDialog() = 0;
  virtual void DestroyZoomDialog(ZoomDialog* dialog) = 0;
  virtual PasswordDialog* CreatePasswordDialog() = 0;
  virtual void DestroyPasswordDialog(PasswordDialog* dialog) = 0;
  virtual PropertiesDialog* CreatePropertiesDialog() = 0;
  virtual void DestroyPropertiesDialog(PropertiesDialog* dialog) = 0;
  virtual MessageBoxPrompt* CreateMessageBox() = 0;
  virtual void DestroyMessageBox(MessageBoxPrompt* prompt) = 0;

  // The main window (no parent) or a child of the viewer's own class.
  virtual HostWindow* CreateViewerWindow(HostWindow* parent, bool scroll_bars) = 0;
  virtual void DestroyWindow(HostWindow* window) = 0;
  // The bookmark tree; its TreeHelper is the tree control.
  virtual HostWindow* CreateTreeWindow(HostWindow* parent) = 0;
  virtual void DestroyTreeWindow(HostWindow* window) = 0;
  // Sets the title kept by SetTitle on the main window, when there is one.
  virtual void ApplyTitle() = 0;
  // Keeps a copy; the window is not touched.
  virtual void SetTitle(const char16_t* text) = 0;
  // Rebuilds the main window's menu bar from the tree; the identifier names the bar.
  virtual void SetMenuBar(const MenuNode* root, int32_t menu_bar_id) = 0;
  // An owner-drawn button; the viewer draws it (ViewerDrawButton).
  virtual HostWindow* CreateButtonWindow(HostWindow* parent) = 0;
  virtual void DestroyButtonWindow(HostWindow* window) = 0;
  // The page-number field.
  virtual HostWindow* CreateEditWindow(HostWindow* parent) = 0;
  virtual void DestroyEditWindow(HostWindow* window) = 0;
  // Format 1 (RGB565), 3 (24 bits) or 4 (32 bits), rows top-down.
  virtual OffscreenBitmap* CreateOffscreenBitmap(int32_t width, int32_t height) = 0;
  virtual void DestroyOffscreenBitmap(OffscreenBitmap* bitmap) = 0;
  // Repeats every `period_ms` until destroyed.
  virtual HostTimer* CreateTimer(int32_t period_ms, void* user_data,
                                 HostTimerCallback callback) = 0;
  virtual void DestroyTimer(HostTimer* timer) = 0;

  // The screen's work area less the input panel and, on a touch-screen device, the menu bar.
  virtual IntRect GetUsableScreenRect() = 0;
  // 0 to 25: the user-interface language's column of the string table.
  virtual int32_t GetLanguageIndex() = 0;
  // Key or pen input waits in the queue.
  virtual bool IsInputPending() = 0;
  // Puts the path first in the recent-files list.
  virtual void AddRecentFile(const char16_t* path) = 0;
  // Index 0 to 9; empty (never null) when there is none or its file is gone. Valid until the
  // next call.
  virtual const char16_t* GetRecentFile(int32_t index) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // `keep` set: the request is ignored.
  virtual void SuspendFullScreen(bool keep) = 0;
  virtual void ResumeFullScreen(bool keep) = 0;
  virtual const char16_t* GetAboutText() = 0;
  // Bytes; 0 or 0xFFFFFFFF when unknown.
  virtual uint64_t GetMemoryBudget() = 0;
  // Horizontal dots per inch.
  virtual int32_t GetScreenDpi() = 0;
  // A link to another file, and a link to a URI: the host may do nothing.
  virtual void OpenRemoteDocument(const char16_t* path) = 0;
  virtual void OpenUri(const char16_t* uri) = 0;
};

}  // namespace scryva
