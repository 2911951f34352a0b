#pragma once
// What the dialog tests share: a dialog run inside the program's loop (whatever is scripted
// after it happens while the dialog is up), the dialog's controls by number, and the settings
// the dialogs read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_host_window.h"
#include "app/app_viewer_host.h"
#include "app/shell_settings.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/dialog.h"
#include "tests/app/app_device.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app::testing {

// The top-level window that has the activation: the dialog that runs.
inline ui::Hwnd ActiveDialog(ShellState& state) { return state.system.GetActiveWindow(); }

inline std::u16string WindowText(ShellState& state, ui::Hwnd window) {
  std::u16string text(static_cast<size_t>(std::max(0, state.system.GetWindowTextLength(window))) + 1,
                      u'\0');
  const int n = state.system.GetWindowText(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(0, n)));
  return text;
}

// The text of control `id` of the running dialog.
inline std::u16string ItemText(ShellState& state, int id) {
  return WindowText(state, ui::GetDlgItem(state.system, ActiveDialog(state), id));
}

inline void SetSetting(ui::Registry& registry, std::u16string_view name, uint32_t type,
                       const void* bytes, uint32_t size) {
  ui::Hkey key;
  ASSERT_EQ(registry.CreateKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_ALL_ACCESS, key),
            ui::ERROR_SUCCESS);
  registry.SetValue(key, name, type, static_cast<const uint8_t*>(bytes), size);
  registry.CloseKey(key);
}

inline void SetLanguage(ui::Registry& registry, uint32_t language) {
  SetSetting(registry, kLanguageOverrideValue, ui::REG_DWORD, &language, 4);
}

inline void SetInitialBrowserPath(ui::Registry& registry, const std::u16string& path) {
  SetSetting(registry, kInitialFileBrowserPathValue, ui::REG_SZ, path.c_str(),
             static_cast<uint32_t>((path.size() + 1) * 2));
}

// A path of the file system as the shell's text.
inline std::u16string Utf16Path(const std::filesystem::path& path) {
  const std::string bytes = path.string();
  return std::u16string(bytes.begin(), bytes.end());
}

// A folder of its own for a test under the temporary folder, removed with it.
class TempTree {
 public:
  explicit TempTree(const std::string& name)
      : root_(std::filesystem::temp_directory_path() /
              ("scryva-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempTree() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  std::filesystem::path Folder(const std::string& path) const {
    std::filesystem::create_directories(root_ / path);
    return root_ / path;
  }
  // A small file (the start of a PDF) at the path below the root, folders made on the way.
  std::filesystem::path File(const std::string& path) const {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << "%PDF-1.4\n";
    return root_ / path;
  }
  const std::filesystem::path& Root() const { return root_; }
  std::u16string Root16() const { return Utf16Path(root_); }

 private:
  std::filesystem::path root_;
};

// A page of a written book: its media box, its /Rotate and its content, whose text shows in
// /F1 (Helvetica).
struct BookPage {
  int width = 612;
  int height = 792;
  int rotate = 0;
  std::string content;
};

// Writes `pages` as the file `name` in `folder`: its path quoted, as a start takes it.
inline std::u16string WriteHelveticaBook(const TempTree& folder, const std::string& name,
                                         const std::vector<BookPage>& pages) {
  scryva::testing::TestPdfWriter writer;
  const auto count = static_cast<int>(pages.size());
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                          " >>");
  writer.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < count; ++i) {
    const BookPage& page = pages[static_cast<size_t>(i)];
    const std::string rotate =
        page.rotate != 0 ? " /Rotate " + std::to_string(page.rotate) : std::string();
    writer.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                     std::to_string(page.width) + " " +
                                     std::to_string(page.height) + "]" + rotate +
                                     " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                                     std::to_string(11 + 2 * i) + " 0 R >>");
    writer.AddStream(11 + 2 * i, "<< >>", page.content);
  }
  const std::filesystem::path path = folder.Root() / name;
  writer.SetTrailer("/Root 1 0 R");
  std::ofstream(path, std::ios::binary) << writer.Finish();
  return u"\"" + Utf16Path(path) + u"\"";
}

// Where the document window stands on the screen, less its vertical scroll bar (whose thumb
// tells the layout's range, as far as it is known, not the reader's place); empty without one.
inline ui::Rect DocumentArea(ShellState& state) {
  HostWindow* document = state.context->Session().Window(kDocumentWindow);
  ui::Rect rect;
  if (document == nullptr ||
      !state.system.GetWindowRect(static_cast<AppHostWindow*>(document)->Handle(), rect)) {
    return {};
  }
  rect.right -= document->VerticalScrollBarWidth();
  return rect;
}

// The screen's pixels inside a rectangle, row by row; a window may reach past the screen's
// edge by its border, and only what the screen holds is read.
inline std::vector<uint32_t> PixelsIn(const ui::Dib& screen, const ui::Rect& rect) {
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, screen.Width());
  const int32_t bottom = std::min(rect.bottom, screen.Height());
  std::vector<uint32_t> pixels;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) pixels.push_back(screen.GetPixel(x, y));
  }
  return pixels;
}

// The host of the program, once it runs.
inline AppViewerHost& Host(ShellState& state) { return *state.host; }

// Find Next of `word`, forward from where the view is, as a new search from the Find box.
inline void FindNextWord(ShellState& state, const std::u16string& word) {
  ViewerSession& session = state.context->Session();
  session.search_string = word;
  session.find_backwards = false;
  session.search_changed = true;
  ViewerCommand(*state.context, kCommandFindNext);
}

// Whether the open document shows a match of Find.
inline bool MatchShown(ShellState& state) {
  const ViewerDocument* document = state.context->Session().current_document.Get();
  return document != nullptr && document->Highlight().has_value();
}

}  // namespace scryva::app::testing
