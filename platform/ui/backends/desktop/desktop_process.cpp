#include "platform/ui/backends/desktop/desktop_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/ui/window_system.h"

extern char** environ;

namespace scryva::ui {
namespace {

// The sender waits this long for the running program's answer, which comes once the running
// program has read the whole message.
inline constexpr int kAnswerSeconds = 10;
// The other program's window as this one sees it: another system's number, one slot.
inline constexpr uint32_t kRemoteSystem = kMaxSystemNumber;

uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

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

// Whether the other end of `fd` runs as our user: anyone may reach an abstract socket.
bool PeerIsUs(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == getuid();
}

bool WriteAll(int fd, const uint8_t* p, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Connects to the instance socket; -1 when nobody listens on it. `foreign` tells whether
// someone does, of another user.
int Connect(const std::string& name, bool& foreign) {
  foreign = false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  socklen_t length = 0;
  const sockaddr_un address = Address(name, length);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(fd);
    return -1;
  }
  if (!PeerIsUs(fd)) {
    foreign = true;
    close(fd);
    return -1;
  }
  timeval send_timeout{2, 0}, answer_timeout{kAnswerSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &answer_timeout, sizeof answer_timeout);
  return fd;
}

}  // namespace

std::string DefaultInstanceSocketName() {
  if (const char* name = std::getenv("ORVEX_SCRYVA_INSTANCE"); name != nullptr && name[0] != 0)
    return name;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0) display = std::getenv("WAYLAND_DISPLAY");
  return "orvex-scryva/" + std::to_string(getuid()) + "/" +
         (display != nullptr && display[0] != 0 ? display : "-");
}

DesktopProcess::DesktopProcess(std::string socket_name)
    : socket_name_(socket_name.empty() ? DefaultInstanceSocketName() : std::move(socket_name)) {}

DesktopProcess::~DesktopProcess() {
  for (const auto& [token, fd] : mutexes_) {
    if (fd >= 0) close(fd);
  }
  for (const auto& peer : peers_) close(peer->fd);
  if (remote_fd_ >= 0) close(remote_fd_);
}

// The program has one named mutex, the instance socket, whatever name the shell gives it.
uint64_t DesktopProcess::CreateNamedMutex(std::u16string_view, bool& already_existed) {
  already_existed = false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  socklen_t length = 0;
  const sockaddr_un address = Address(socket_name_, length);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    mutexes_[next_token_] = fd;
    return next_token_++;
  }
  const int error = errno;
  close(fd);
  if (error != EADDRINUSE) return 0;
  bool foreign = false;
  const int probe = Connect(socket_name_, foreign);
  if (probe >= 0) close(probe);
  if (foreign) {
    // Another user holds our name: this program runs on its own, without hand-overs.
    if (!warned_foreign_)
      std::fprintf(stderr, "orvex-scryva: another user holds the instance name %s; "
                   "running without taking files from later starts\n", socket_name_.c_str());
    warned_foreign_ = true;
  } else {
    already_existed = true;
  }
  mutexes_[next_token_] = -1;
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
  if (remote_fd_ >= 0) close(remote_fd_);
  // Refused until the running program listens, which it does once its main window exists.
  bool foreign = false;
  remote_fd_ = Connect(socket_name_, foreign);
  if (remote_fd_ < 0) return {};
  return Hwnd{MakeSlotHandle(HandleKind::kWindow, kRemoteSystem, 1, 0)};
}

bool DesktopProcess::SendRemoteCopyData(Hwnd target, Hwnd, const CopyDataStruct& data,
                                        intptr_t& result) {
  result = 0;
  if (remote_fd_ < 0 || !IsSlotHandleOf(target.value, HandleKind::kWindow, kRemoteSystem))
    return false;
  const int fd = remote_fd_;
  remote_fd_ = -1;
  const std::vector<uint8_t> message = EncodeHandOver(data.lpData, data.cbData);
  uint8_t answer = 0;
  // Taken: the running program answered, or is still busy when the wait ends (it reads the
  // bytes once its loop comes round). Not taken: it could not be written to, or it closed the
  // connection without a word, which only an ending program does. The answer is 1, taken.
  bool taken = false;
  if (!message.empty() && WriteAll(fd, message.data(), message.size())) {
    ssize_t n;
    do {
      n = recv(fd, &answer, 1, 0);
    } while (n < 0 && errno == EINTR);
    taken = n == 1 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    if (n != 1) answer = 0;
  }
  close(fd);
  result = answer;
  return taken;
}

bool DesktopProcess::SetRemoteForeground(Hwnd) { return true; }

bool DesktopProcess::Launch(std::string_view program, std::u16string_view arguments) {
  const std::string name(program);
  std::string argument = Utf8(arguments);
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  if (!argument.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The child keeps only the standard three descriptors: an inherited instance socket would
  // keep our name bound after we end (a browser lives long), and no later start would run.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const bool started =
      posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (started) children_.push_back(pid);
  return started;
}

void DesktopProcess::Listen(Hwnd window) {
  target_ = window;
  if (listen_fd_ >= 0) return;
  for (const auto& [token, fd] : mutexes_) {
    if (fd < 0) continue;
    if (listen(fd, 8) == 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      listen_fd_ = fd;
    }
    return;
  }
}

void DesktopProcess::ServePeer(Peer& peer, bool& done) {
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {  // gone before its message was whole
      done = true;
      return;
    }
    if (peer.reader.Feed(buffer, static_cast<size_t>(n)) != HandOverReader::State::kNeedMore)
      break;
  }
  const HandOverReader::State state = peer.reader.Current();
  if (state == HandOverReader::State::kNeedMore) {
    done = MonotonicMs() - peer.since_ms > peer_timeout_ms_;
    return;
  }
  done = true;
  if (state == HandOverReader::State::kBad) return;
  // The sender hears at once that its file was taken, not what came of it: the open may ask
  // for a password and wait on the user for as long as the user takes, and the start that
  // handed the file over has nothing left to do.
  const uint8_t taken = 1;
  WriteAll(peer.fd, &taken, 1);
  arrived_.push_back(peer.reader.Data());
}

void DesktopProcess::Poll(WindowSystem& system) {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    it = waitpid(*it, &status, WNOHANG) != 0 ? children_.erase(it) : it + 1;
  }
  if (!Listening()) return;
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    if (!PeerIsUs(fd)) {
      close(fd);
      continue;
    }
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    peer->since_ms = MonotonicMs();
    peers_.push_back(std::move(peer));
  }
  for (size_t i = 0; i < peers_.size();) {
    bool done = false;
    ServePeer(*peers_[i], done);
    if (done) {
      close(peers_[i]->fd);
      peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // WM_COPYDATA may run a loop of its own (an open, its password prompt) that polls again: a
  // file handed over meanwhile reaches the window inside that loop, where it can cancel the
  // prompt, and the files reach it in the order they came.
  while (!arrived_.empty()) {
    const std::vector<uint8_t> bytes = std::move(arrived_.front());
    arrived_.pop_front();
    CopyDataStruct data;
    data.cbData = static_cast<uint32_t>(bytes.size());
    data.lpData = bytes.empty() ? nullptr : bytes.data();
    system.SendMessage(target_, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
  }
}

}  // namespace scryva::ui
