#pragma once
// What programs of one user share on the desktop. The named mutex is an abstract Unix socket
// ("orvex-scryva/UID/DISPLAY", so that a run under another X server never meets this one;
// ORVEX_SCRYVA_INSTANCE names another) bound by the running program, which listens on it once
// its main window exists; a later start finds "the window" by connecting to it and hands its
// command line over through it. Either side talks only to a peer of its own user. A hand-over
// is read a piece at a time on the main thread (Poll), so that a slow or silent peer never
// holds the loop, and arrives as WM_COPYDATA between other messages; its sender hears back
// as soon as the message is whole, so that it ends at once whatever the file's open asks of
// the user. Programs started here (the help viewer) inherit no descriptor
// but the standard three and are reaped when they end.

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/backends/desktop/hand_over_message.h"

namespace scryva::ui {

// A peer that has not sent its whole message within this long is dropped.
inline constexpr uint64_t kHandOverPeerMs = 2000;

class DesktopProcess final : public ProcessServices {
 public:
  // `socket_name` overrides the instance socket's name (tests); none takes it from the
  // environment.
  explicit DesktopProcess(std::string socket_name = {});
  ~DesktopProcess() override;
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;

  uint64_t CreateNamedMutex(std::u16string_view name, bool& already_existed) override;
  void ReleaseMutex(uint64_t token) override;
  Hwnd FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                        const WindowSystem& asking) override;
  bool SendRemoteCopyData(Hwnd target, Hwnd sender, const CopyDataStruct& data,
                          intptr_t& result) override;
  bool SetRemoteForeground(Hwnd target) override;
  bool Launch(std::string_view program, std::u16string_view arguments) override;

  // From now on hand-overs are taken and given to `window`.
  void Listen(Hwnd window);
  // Whether a hand-over can come (the loop then waits in short steps to look for it).
  bool Listening() const { return listen_fd_ >= 0 && target_; }
  // Takes what peers sent, answers each whole message and gives it to the main window as
  // WM_COPYDATA, in the order they came, also from inside the loop of an earlier one's
  // WM_COPYDATA; drops peers that broke the framing or took too long; reaps ended children.
  void Poll(WindowSystem& system);
  size_t PeersWaiting() const { return peers_.size(); }
  size_t ChildrenRunning() const { return children_.size(); }
  void SetPeerTimeoutMs(uint64_t ms) { peer_timeout_ms_ = ms; }
  const std::string& SocketName() const { return socket_name_; }

 private:
  struct Peer {
    int fd = -1;
    uint64_t since_ms = 0;
    HandOverReader reader;
  };
  // Reads what the peer sent; a whole message is answered and queued. `done` once the peer
  // is to be dropped.
  void ServePeer(Peer& peer, bool& done);

  std::string socket_name_;
  // Bound sockets by mutex token (-1 for a mutex another program holds or one held alone).
  std::map<uint64_t, int> mutexes_;
  uint64_t next_token_ = 1;
  int listen_fd_ = -1;
  Hwnd target_;
  std::vector<std::unique_ptr<Peer>> peers_;
  // The connection to the running program that FindRemoteWindow made.
  int remote_fd_ = -1;
  std::vector<pid_t> children_;
  bool warned_foreign_ = false;
  // Whole messages not yet given to the window.
  std::deque<std::vector<uint8_t>> arrived_;
  uint64_t peer_timeout_ms_ = kHandOverPeerMs;
};

// The instance socket's name for this user and display.
std::string DefaultInstanceSocketName();

}  // namespace scryva::ui
