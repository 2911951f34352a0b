#pragma once
// What programs of one user share on the desktop: the named mutex is an abstract Unix socket
// bound by the running program, which it listens on once its main window exists; a later
// start finds "the window" by connecting to it and hands its command line over through it.
// A hand-over is served on the main thread (Poll), so that it arrives as WM_COPYDATA between
// other messages.

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/backend.h"

namespace scryva::ui {

class DesktopProcess final : public ProcessServices {
 public:
  DesktopProcess() = default;
  ~DesktopProcess() override;
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;

  uint64_t CreateNamedMutex(std::u16string_view name, bool& already_existed) override;
  void ReleaseMutex(uint64_t token) override;
  Hwnd FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                        const WindowSystem& asking) override;
  intptr_t SendRemoteCopyData(Hwnd target, Hwnd sender, const CopyDataStruct& data) override;
  bool SetRemoteForeground(Hwnd target) override;
  bool Launch(std::string_view program, std::u16string_view arguments) override;

  // From now on hand-overs are taken and given to `window`.
  void Listen(Hwnd window);
  // Whether a hand-over can come (the loop then waits in short steps to look for it).
  bool Listening() const { return listen_fd_ >= 0 && target_; }
  // Takes the hand-overs that wait, each sent to the main window as WM_COPYDATA.
  void Poll(WindowSystem& system);

 private:
  std::string SocketName(std::u16string_view name) const;

  // Bound sockets by mutex token (-1 for a mutex another program holds).
  std::map<uint64_t, int> mutexes_;
  uint64_t next_token_ = 1;
  int listen_fd_ = -1;
  std::string last_name_;
  Hwnd target_;
  // The connection to the running program that FindRemoteWindow made.
  int remote_fd_ = -1;
};

}  // namespace scryva::ui
