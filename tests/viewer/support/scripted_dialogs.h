#pragma once
// The dialogs of the scripted host: each records what the viewer gave it and answers Run from
// the host's script.

#include <string>

#include "tests/viewer/support/scripted_host.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/menu_node.h"

namespace scryva::testing {

template <class Base>
class ScriptedDialog : public Base {
 public:
  ScriptedDialog(ScriptedHost& host, std::string kind) : host_(host) { record_.kind = kind; }

  void SetTitle(const char16_t* text) override {
    host_.Enter(record_.kind + ".SetTitle");
    record_.title = text != nullptr ? text : u"";
  }
  bool SetString(int32_t key, const char16_t* text) override {
    host_.Enter(record_.kind + ".SetString " + std::to_string(key));
    record_.strings[key] = text != nullptr ? text : u"";
    return true;
  }
  bool CanCancel() override {
    host_.Enter(record_.kind + ".CanCancel");
    return true;
  }
  bool Cancel() override {
    host_.Enter(record_.kind + ".Cancel");
    cancelled_ = true;
    return true;
  }
  void SetSoftKeyMenu(const MenuNode* root) override {
    host_.Enter(record_.kind + ".SetSoftKeyMenu");
    record_.soft_keys.clear();
    for (const MenuNode* key = root; key != nullptr; key = key->next_sibling) {
      record_.soft_keys.emplace_back(key->text);
    }
  }
  int32_t Run() override {
    host_.Enter(record_.kind + ".Run");
    script_ = host_.TakeScript(record_.kind);
    cancelled_ = false;
    if (host_.modal_context != nullptr) ViewerBeginModalUi(*host_.modal_context);
    if (script_.during_run) script_.during_run();
    if (host_.modal_context != nullptr) ViewerEndModalUi(*host_.modal_context);
    record_.result = cancelled_ ? kDialogCancel : script_.result;
    host_.dialogs.push_back(record_);
    return record_.result;
  }

 protected:
  ScriptedHost& host_;
  DialogRecord record_;
  DialogScript script_;
  bool cancelled_ = false;
};

class ScriptedAboutDialog final : public ScriptedDialog<AboutDialog> {
 public:
  explicit ScriptedAboutDialog(ScriptedHost& host) : ScriptedDialog(host, "About") {}
};

class ScriptedPropertiesDialog final : public ScriptedDialog<PropertiesDialog> {
 public:
  explicit ScriptedPropertiesDialog(ScriptedHost& host) : ScriptedDialog(host, "Properties") {}
};

class ScriptedRecentFilesDialog final : public ScriptedDialog<RecentFilesDialog> {
 public:
  ScriptedRecentFilesDialog(ScriptedHost& host, bool large_layout)
      : ScriptedDialog(host, large_layout ? "RecentFiles(large)" : "RecentFiles") {}
  const char16_t* SelectedPath() override {
    host_.Enter("RecentFiles.SelectedPath");
    return script_.text.c_str();
  }
  void AddPath(const char16_t* path) override {
    host_.Enter("RecentFiles.AddPath");
    if (paths.size() < 10) paths.emplace_back(path);
  }
  std::vector<std::u16string> paths;
};

class ScriptedFileBrowserDialog final : public ScriptedDialog<FileBrowserDialog> {
 public:
  explicit ScriptedFileBrowserDialog(ScriptedHost& host) : ScriptedDialog(host, "FileBrowser") {}
  const char16_t* SelectedPath() override {
    host_.Enter("FileBrowser.SelectedPath");
    return script_.text.c_str();
  }
};

class ScriptedFindDialog final : public ScriptedDialog<FindDialog> {
 public:
  explicit ScriptedFindDialog(ScriptedHost& host) : ScriptedDialog(host, "Find") {}
  const char16_t* Text() override {
    host_.Enter("Find.Text");
    return script_.text.c_str();
  }
  void SetMatchCase(bool on) override { host_.Enter("Find.SetMatchCase"), script_.match_case = on; }
  void SetWholeWord(bool on) override { host_.Enter("Find.SetWholeWord"), script_.whole_word = on; }
  void SetBackwards(bool on) override { host_.Enter("Find.SetBackwards"), script_.backwards = on; }
  bool MatchCase() override { return host_.Enter("Find.MatchCase"), script_.match_case; }
  bool WholeWord() override { return host_.Enter("Find.WholeWord"), script_.whole_word; }
  bool Backwards() override { return host_.Enter("Find.Backwards"), script_.backwards; }
};

class ScriptedGoToPageDialog final : public ScriptedDialog<GoToPageDialog> {
 public:
  explicit ScriptedGoToPageDialog(ScriptedHost& host) : ScriptedDialog(host, "GoToPage") {}
  const char16_t* Value() override {
    host_.Enter("GoToPage.Value");
    return script_.text.c_str();
  }
};

class ScriptedPasswordDialog final : public ScriptedDialog<PasswordDialog> {
 public:
  explicit ScriptedPasswordDialog(ScriptedHost& host) : ScriptedDialog(host, "Password") {}
  const char16_t* Password() override {
    host_.Enter("Password.Password");
    return script_.text.c_str();
  }
};

class ScriptedZoomDialog final : public ScriptedDialog<ZoomDialog> {
 public:
  explicit ScriptedZoomDialog(ScriptedHost& host) : ScriptedDialog(host, "Zoom") {}
  int32_t Value() override { return host_.Enter("Zoom.Value"), script_.zoom_value; }
  void SetValues(int32_t count, const int32_t* values, int32_t current_index,
                 int32_t current_value) override {
    host_.Enter("Zoom.SetValues");
    steps.assign(values, values + (count > 0 ? count : 0));
    index = current_index;
    script_.zoom_value = current_value;
  }
  std::vector<int32_t> steps;
  int32_t index = 0;
};

class ScriptedMessageBox final : public ScriptedDialog<MessageBoxPrompt> {
 public:
  explicit ScriptedMessageBox(ScriptedHost& host) : ScriptedDialog(host, "MessageBox") {}
  bool CanCancel() override { return host_.Enter("MessageBox.CanCancel"), false; }
  bool Cancel() override { return host_.Enter("MessageBox.Cancel"), false; }
  void SetText(const char16_t* text) override {
    host_.Enter("MessageBox.SetText");
    record_.message_text = text != nullptr ? text : u"";
  }
  void SetKind(int32_t kind) override {
    host_.Enter("MessageBox.SetKind " + std::to_string(kind));
    record_.message_kind = kind;
  }
};

}  // namespace scryva::testing
