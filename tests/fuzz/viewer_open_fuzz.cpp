// Fuzzes opening a document as the viewer does: the input's first byte chooses the answers of
// the password prompts (OK with a password from a small list, or cancel) and of the message
// boxes, the rest is the file, written to a scratch file and opened by path. Every input must
// open or fail (with at most one message), never crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/services.h"
#include "viewer/host/viewer_host.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/create_viewer_context.h"

namespace {

using namespace scryva;

// Dialogs that answer at once.
template <class Base>
class AnsweringDialog : public Base {
 public:
  explicit AnsweringDialog(int32_t result) : result_(result) {}
  void SetTitle(const char16_t*) override {}
  bool SetString(int32_t, const char16_t*) override { return true; }
  bool CanCancel() override { return false; }
  bool Cancel() override { return false; }
  void SetSoftKeyMenu(const MenuNode*) override {}
  int32_t Run() override { return result_; }

 private:
  int32_t result_;
};

class FuzzPasswordDialog final : public AnsweringDialog<PasswordDialog> {
 public:
  FuzzPasswordDialog(int32_t result, const char16_t* password)
      : AnsweringDialog(result), password_(password) {}
  const char16_t* Password() override { return password_; }

 private:
  const char16_t* password_;
};

class FuzzMessageBox final : public AnsweringDialog<MessageBoxPrompt> {
 public:
  FuzzMessageBox() : AnsweringDialog(kDialogOk) {}
  void SetText(const char16_t*) override {}
  void SetKind(int32_t) override {}
};

// A host with no windows, bitmaps or timers: the open needs none of them. Only the password
// dialog and message boxes are made.
class FuzzHost final : public ViewerHost {
 public:
  uint8_t choices = 0;
  int prompts = 0;
  int messages = 0;

  void ShowSplash(int32_t, const char16_t*) override {}
  void Quit() override {}
  AboutDialog* CreateAboutDialog() override { return nullptr; }
  void DestroyAboutDialog(AboutDialog*) override {}
  RecentFilesDialog* CreateRecentFilesDialog(bool) override { return nullptr; }
  void DestroyRecentFilesDialog(RecentFilesDialog*) override {}
  FileBrowserDialog* CreateFileBrowserDialog() override { return nullptr; }
  void DestroyFileBrowserDialog(FileBrowserDialog*) override {}
  FindDialog* CreateFindDialog() override { return nullptr; }
  void DestroyFindDialog(FindDialog*) override {}
  GoToPageDialog* CreateGoToPageDialog() override { return nullptr; }
  void DestroyGoToPageDialog(GoToPageDialog*) override {}
  ZoomDialog* CreateZoomDialog() override { return nullptr; }
  void DestroyZoomDialog(ZoomDialog*) override {}
  PasswordDialog* CreatePasswordDialog() override {
    static const char16_t* const kPasswords[] = {u"", u"user", u"owner", u"secret"};
    const int choice = (choices >> (2 * (prompts % 4))) & 3;
    ++prompts;
    return new FuzzPasswordDialog(choice == 3 ? kDialogCancel : kDialogOk, kPasswords[choice]);
  }
  void DestroyPasswordDialog(PasswordDialog* dialog) override { delete dialog; }
  PropertiesDialog* CreatePropertiesDialog() override { return nullptr; }
  void DestroyPropertiesDialog(PropertiesDialog*) override {}
  MessageBoxPrompt* CreateMessageBox() override {
    ++messages;
    return new FuzzMessageBox();
  }
  void DestroyMessageBox(MessageBoxPrompt* prompt) override { delete prompt; }
  HostWindow* CreateViewerWindow(HostWindow*, bool) override { return nullptr; }
  void DestroyWindow(HostWindow*) override {}
  HostWindow* CreateTreeWindow(HostWindow*) override { return nullptr; }
  void DestroyTreeWindow(HostWindow*) override {}
  void ApplyTitle() override {}
  void SetTitle(const char16_t*) override {}
  void SetMenuBar(const MenuNode*, int32_t) override {}
  HostWindow* CreateButtonWindow(HostWindow*) override { return nullptr; }
  void DestroyButtonWindow(HostWindow*) override {}
  HostWindow* CreateEditWindow(HostWindow*) override { return nullptr; }
  void DestroyEditWindow(HostWindow*) override {}
  OffscreenBitmap* CreateOffscreenBitmap(int32_t, int32_t) override { return nullptr; }
  void DestroyOffscreenBitmap(OffscreenBitmap*) override {}
  HostTimer* CreateTimer(int32_t, void*, HostTimerCallback) override { return nullptr; }
  void DestroyTimer(HostTimer*) override {}
  IntRect GetUsableScreenRect() override { return {0, 0, 240, 320}; }
  int32_t GetLanguageIndex() override { return 0; }
  bool IsInputPending() override { return false; }
  void AddRecentFile(const char16_t*) override {}
  const char16_t* GetRecentFile(int32_t) override { return u""; }
  void SetBusyCursor(bool) override {}
  void SuspendFullScreen(bool) override {}
  void ResumeFullScreen(bool) override {}
  const char16_t* GetAboutText() override { return u""; }
  uint64_t GetMemoryBudget() override { return 32u << 20; }
  int32_t GetScreenDpi() override { return 96; }
  void OpenRemoteDocument(const char16_t*) override {}
  void OpenUri(const char16_t*) override {}
};

std::string ScratchPath() {
  return "/tmp/viewer_open_fuzz_" + std::to_string(::getpid()) + ".pdf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static platform::SystemServices services;
  const std::string path = ScratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  FuzzHost host;
  host.choices = data[0];
  ViewerContext* context = CreateViewerContext(host, 0, services.Get());
  if (context == nullptr) return 0;
  const std::u16string wide(path.begin(), path.end());
  const bool opened = OpenDocumentByPath(context->Session(), wide.c_str());
  // A failed open explains itself once (or stays silent after a cancelled prompt).
  if (!opened && host.messages > 1) __builtin_trap();
  DeleteViewerContext(context);
  ::unlink(path.c_str());
  return 0;
}
