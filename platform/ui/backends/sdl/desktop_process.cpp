#include "platform/ui/backends/sdl/desktop_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/ui/window_system.h"

extern char** environ;

namespace scryva::ui {
namespace {

// A hand-over larger than this is refused: a command line is a path.
inline constexpr uint32_t kMaxHandOverBytes = 1 << 20;
// A peer that stops half-way is given up after this long, so that neither side hangs.
inline constexpr int kPeerTimeoutSeconds = 5;
// The other program's window as this one sees it: another system's number, one slot.
inline constexpr uint32_t kRemoteSystem = 0xFFFF;

std::string Utf8(std::u16string_view text) {
  std::vector<char> out(text.size() * 3 + 1);
  if (!platform::Utf16PathToUtf8(text, out.data(), out.size())) return {};
  return out.data();
}

sockaddr_un Address(const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name: a 0 first, then the name, not a file.
  const size_t n = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), n);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return address;
}

void SetTimeouts(int fd) {
  timeval timeout{kPeerTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DesktopProcess::~DesktopProcess() {
  for (const auto& [token, fd] : mutexes_) {
    if (fd >= 0) close(fd);
  }
  if (remote_fd_ >= 0) close(remote_fd_);
}

std::string DesktopProcess::SocketName(std::u16string_view name) const {
  return "orvex-scryva-" + std::to_string(getuid()) + "-" + Utf8(name);
}

uint64_t DesktopProcess::CreateNamedMutex(std::u16string_view name, bool& already_existed) {
  already_existed = false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  last_name_ = SocketName(name);
  socklen_t length = 0;
  const sockaddr_un address = Address(last_name_, length);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE) return 0;
    already_existed = true;
    mutexes_[next_token_] = -1;
    return next_token_++;
  }
  mutexes_[next_token_] = fd;
  return next_token_++;
}

void DesktopProcess::ReleaseMutex(uint64_t token) {
  const auto it = mutexes_.find(token);
  if (it == mutexes_.end()) return;
  if (it->second >= 0) {
    if (it->second == listen_fd_) listen_fd_ = -1;
    close(it->second);
  }
  mutexes_.erase(it);
}

Hwnd DesktopProcess::FindRemoteWindow(const std::u16string* class_name, const std::u16string*,
                                      const WindowSystem&) {
  if (class_name == nullptr) return {};
  if (remote_fd_ >= 0) {
    close(remote_fd_);
    remote_fd_ = -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  socklen_t length = 0;
  const sockaddr_un address = Address(SocketName(*class_name), length);
  // Refused until the running program listens, which it does once its main window exists.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(fd);
    return {};
  }
  SetTimeouts(fd);
  remote_fd_ = fd;
  return Hwnd{MakeSlotHandle(kRemoteSystem, 1, 0)};
}

intptr_t DesktopProcess::SendRemoteCopyData(Hwnd target, Hwnd, const CopyDataStruct& data) {
  if (remote_fd_ < 0 || SlotHandleSystem(target.value) != kRemoteSystem) return 0;
  const int fd = remote_fd_;
  remote_fd_ = -1;
  uint8_t reply = 0;
  const uint32_t size = data.lpData != nullptr ? data.cbData : 0;
  const uint8_t header[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
  const bool sent = size <= kMaxHandOverBytes && WriteAll(fd, header, 4) &&
                    WriteAll(fd, data.lpData, size) && ReadAll(fd, &reply, 1);
  close(fd);
  return sent ? reply : 0;
}

bool DesktopProcess::SetRemoteForeground(Hwnd) { return true; }

bool DesktopProcess::Launch(std::string_view program, std::u16string_view arguments) {
  const std::string name(program);
  std::string argument = Utf8(arguments);
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  if (!argument.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

void DesktopProcess::Listen(Hwnd window) {
  target_ = window;
  if (listen_fd_ >= 0) return;
  for (const auto& [token, fd] : mutexes_) {
    if (fd < 0) continue;
    if (listen(fd, 4) == 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      listen_fd_ = fd;
    }
    return;
  }
}

void DesktopProcess::Poll(WindowSystem& system) {
  if (!Listening()) return;
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    SetTimeouts(fd);
    uint8_t header[4];
    if (ReadAll(fd, header, 4)) {
      const uint32_t size = header[0] | header[1] << 8 | header[2] << 16 |
                            static_cast<uint32_t>(header[3]) << 24;
      std::vector<uint8_t> bytes(size <= kMaxHandOverBytes ? size : 0);
      if (size <= kMaxHandOverBytes && ReadAll(fd, bytes.data(), bytes.size())) {
        CopyDataStruct data;
        data.cbData = size;
        data.lpData = bytes.empty() ? nullptr : bytes.data();
        const intptr_t result =
            system.SendMessage(target_, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
        const uint8_t reply = result != 0 ? 1 : 0;
        WriteAll(fd, &reply, 1);
      }
    }
    close(fd);
  }
}

}  // namespace scryva::ui
