#pragma once
// What the viewer does with every dialog the host makes for it.

#include <cstdint>

namespace scryva {

struct MenuNode;

// Results of Run.
inline constexpr int32_t kDialogOk = 201;
inline constexpr int32_t kDialogCancel = 202;
inline constexpr int32_t kDialogBrowse = 203;
inline constexpr int32_t kDialogOtherChoice = 205;
inline constexpr int32_t kDialogYes = 206;
inline constexpr int32_t kDialogNo = 207;

class DialogInterface {
 public:
  DialogInterface() = default;
  DialogInterface(const DialogInterface&) = delete;
  DialogInterface& operator=(const DialogInterface&) = delete;
  virtual ~DialogInterface() = default;

  // Keeps a copy; shown at once when the dialog is up.
  virtual void SetTitle(const char16_t* text) = 0;
  // A label or value under a numeric key; false for a key the dialog does not know.
  virtual bool SetString(int32_t key, const char16_t* text) = 0;
  virtual bool CanCancel() = 0;
  // Ends the running dialog with kDialogCancel; false when it cannot.
  virtual bool Cancel() = 0;
  // The two soft keys; the nodes must outlive the dialog's run.
  virtual void SetSoftKeyMenu(const MenuNode* root) = 0;
  // Runs the dialog modal and returns its result.
  virtual int32_t Run() = 0;
};

}  // namespace scryva
