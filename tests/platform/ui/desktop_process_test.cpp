// The desktop's single-instance socket and the programs it starts: a second start hands its
// bytes to the running program's main window; peers that break the framing, send too much,
// say nothing or run as another user are dropped without holding the loop; a started
// program inherits no descriptor of ours and is reaped.
#include "platform/ui/backends/desktop/desktop_process.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

struct Received {
  std::vector<std::vector<uint8_t>> messages;
  // Run inside the first message's WM_COPYDATA, as an open's password prompt runs its loop.
  std::function<void()> while_taking_first;
  // How many messages came while the first was being taken.
  size_t inside_first = 0;
  bool taking_first = false;
};

intptr_t TakerProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_COPYDATA) {
    auto* received = static_cast<Received*>(ws.GetUserData(hwnd));
    const auto* data = reinterpret_cast<const CopyDataStruct*>(msg.lParam);
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    received->messages.emplace_back(bytes, bytes + data->cbData);
    if (received->taking_first) ++received->inside_first;
    if (received->messages.size() == 1 && received->while_taking_first) {
      received->taking_first = true;
      received->while_taking_first();
      received->taking_first = false;
    }
    return 1;
  }
  return ws.DefWindowProc(hwnd, msg);
}

std::string UniqueName(const char* what) {
  return std::string("orvex-scryva-test/") + what + "/" + std::to_string(getpid());
}

// A raw peer of the instance socket, for what a well-behaved start never sends.
int ConnectRaw(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class DesktopProcessTest : public ::testing::Test {
 protected:
  DesktopProcessTest() : device_(world_), running_(UniqueName("instance")) {
    WindowClass c;
    c.name = u"Taker";
    c.proc = TakerProc;
    EXPECT_TRUE(ws().RegisterClass(c));
    window_ = ws().CreateWindow(u"Taker", nullptr, WS_VISIBLE, {0, 0, 240, 320}, {});
    ws().SetUserData(window_, &received_);
    bool existed = true;
    EXPECT_NE(running_.CreateNamedMutex(u"ignored", existed), 0u);
    EXPECT_FALSE(existed);
    running_.Listen(window_);
  }
  WindowSystem& ws() { return device_.System(); }
  // Polls until `done` or about `tries` x 5 ms passed.
  template <typename Done>
  void PollUntil(Done done, int tries = 200) {
    for (int i = 0; i < tries && !done(); ++i) {
      running_.Poll(ws());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  Received received_;  // outlives the window system
  HeadlessWorld world_;
  testing::HeadlessDevice device_;
  Hwnd window_;
  DesktopProcess running_;
};

TEST_F(DesktopProcessTest, ASecondStartHandsItsBytesOverAndHearsBack) {
  DesktopProcess second(running_.SocketName());
  bool existed = false;
  const uint64_t token = second.CreateNamedMutex(u"ignored", existed);
  EXPECT_TRUE(existed);
  second.ReleaseMutex(token);
  const std::u16string line = u"\"/tmp/a b.pdf\"";
  intptr_t answer = -1;
  std::thread sender([&] {
    const Hwnd remote = second.FindRemoteWindow(&line, nullptr, ws());
    CopyDataStruct data;
    data.cbData = static_cast<uint32_t>((line.size() + 1) * 2);
    data.lpData = line.c_str();
    if (!remote) {
      answer = -2;
    } else if (!second.SendRemoteCopyData(remote, {}, data, answer)) {
      answer = -3;
    }
  });
  PollUntil([&] { return !received_.messages.empty(); });
  sender.join();
  ASSERT_EQ(received_.messages.size(), 1u);
  const auto* units = reinterpret_cast<const char16_t*>(received_.messages[0].data());
  EXPECT_EQ(std::u16string(units), line);
  EXPECT_NE(answer, 0);  // taken
}

// The running program takes a file whose open waits on the user (a password prompt's loop,
// which polls): the start that handed it over hears back at once and ends, and a file handed
// over next reaches the window inside that loop, where it can cancel the prompt.
TEST_F(DesktopProcessTest, AStartHearsBackAtOnceAndTheNextFileComesWhileTheFirstIsTaken) {
  const auto send = [this](const std::u16string& line, std::atomic<intptr_t>& answer) {
    DesktopProcess start(running_.SocketName());
    const Hwnd remote = start.FindRemoteWindow(&line, nullptr, ws());
    CopyDataStruct data;
    data.cbData = static_cast<uint32_t>((line.size() + 1) * 2);
    data.lpData = line.c_str();
    intptr_t result = 0;
    answer = !remote ? -2 : !start.SendRemoteCopyData(remote, {}, data, result) ? -3 : result;
  };
  std::atomic<intptr_t> first_answer{-1}, second_answer{-1};
  // The prompt stays up until the second file came, or ten seconds passed.
  received_.while_taking_first = [&] {
    PollUntil([&] { return received_.messages.size() >= 2; }, 2000);
  };
  std::thread first([&] { send(u"/tmp/locked.pdf", first_answer); });
  std::thread second([&] {
    // The second start begins once the first has ended.
    for (int i = 0; i < 2000 && first_answer == -1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    send(u"/tmp/next.pdf", second_answer);
  });
  PollUntil([&] { return received_.messages.size() >= 2; }, 2000);
  first.join();
  second.join();
  EXPECT_GT(first_answer, 0);  // taken
  EXPECT_GT(second_answer, 0);
  ASSERT_EQ(received_.messages.size(), 2u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(received_.messages[1].data())),
            u"/tmp/next.pdf");
  EXPECT_EQ(received_.inside_first, 1u);
}

// The running program ends after a second start found it and before it answered: the
// hand-over reports that nobody took the bytes, and the name is free for the second start.
TEST_F(DesktopProcessTest, AHandOverToAProgramThatEndedReportsNobodyTookIt) {
  const std::string name = UniqueName("ending");
  auto ending = std::make_unique<DesktopProcess>(name);
  bool existed = true;
  ASSERT_NE(ending->CreateNamedMutex(u"ignored", existed), 0u);
  ending->Listen(window_);
  DesktopProcess second(name);
  const std::u16string line = u"/tmp/own.pdf";
  const Hwnd remote = second.FindRemoteWindow(&line, nullptr, ws());
  ASSERT_TRUE(remote);
  ending.reset();
  CopyDataStruct data;
  data.cbData = static_cast<uint32_t>((line.size() + 1) * 2);
  data.lpData = line.c_str();
  intptr_t answer = -1;
  EXPECT_FALSE(second.SendRemoteCopyData(remote, {}, data, answer));
  EXPECT_EQ(answer, 0);
  second.ReleaseMutex(second.CreateNamedMutex(u"ignored", existed));
  EXPECT_FALSE(existed);
  EXPECT_TRUE(received_.messages.empty());
}

TEST_F(DesktopProcessTest, BrokenOversizedAndSilentPeersAreDroppedWithoutAMessage) {
  running_.SetPeerTimeoutMs(100);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool close_after;
  };
  const std::vector<uint8_t> oversized = {'O', 'S', 'H', 'O', 0x01, 0x00, 0x10, 0x00};
  const std::vector<uint8_t> wrong_magic = {'X', 'X', 'X', 'X', 0x02, 0, 0, 0, 'a', 0};
  const std::vector<uint8_t> half = {'O', 'S', 'H', 'O', 0x10, 0, 0, 0, 'a'};
  const Case cases[] = {
      {"oversized", oversized, false},
      {"wrong magic", wrong_magic, false},
      {"half a message, then gone", half, true},
      {"half a message, then silent", half, false},
      {"silent", {}, false},
  };
  for (const Case& c : cases) {
    const int fd = ConnectRaw(running_.SocketName());
    ASSERT_GE(fd, 0) << c.name;
    if (!c.bytes.empty()) {
      ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), 0),
                static_cast<ssize_t>(c.bytes.size()));
    }
    if (c.close_after) shutdown(fd, SHUT_WR);
    const auto start = std::chrono::steady_clock::now();
    running_.Poll(ws());
    // A poll never waits for a peer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50)) << c.name;
    PollUntil([&] { return running_.PeersWaiting() == 0; });
    EXPECT_EQ(running_.PeersWaiting(), 0u) << c.name;
    // The peer hears nothing back but the end.
    uint8_t answer;
    EXPECT_EQ(recv(fd, &answer, 1, 0), 0) << c.name;
    close(fd);
  }
  EXPECT_TRUE(received_.messages.empty());
}

// Anyone can reach an abstract socket: a peer of another user is refused, and a start of
// another user finds the name taken by a stranger and runs on its own.
TEST_F(DesktopProcessTest, APeerOfAnotherUserIsRefusedBothWays) {
  if (getuid() != 0) GTEST_SKIP() << "changing user needs root";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    DesktopProcess stranger(running_.SocketName());
    bool existed = true;
    stranger.CreateNamedMutex(u"ignored", existed);
    if (existed) _exit(4);
    // Its hand-over, sent raw, is never taken.
    const int fd = ConnectRaw(running_.SocketName());
    if (fd < 0) _exit(5);
    const std::vector<uint8_t> message = EncodeHandOver("x\0", 2);
    send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    uint8_t answer;
    _exit(recv(fd, &answer, 1, 0) == 1 ? 6 : 0);
  }
  int status = -1;
  for (int i = 0; i < 400 && waitpid(child, &status, WNOHANG) == 0; ++i) {
    running_.Poll(ws());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(received_.messages.empty());
}

TEST_F(DesktopProcessTest, AStartedProgramInheritsNoDescriptorOfOursAndIsReaped) {
  char folder[] = "/tmp/scryva_launch_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string script = std::string(folder) + "/viewer", out = std::string(folder) + "/fds";
  {
    std::ofstream file(script);
    file << "#!/bin/sh\nfor fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$1.tmp\"\n"
            "mv \"$1.tmp\" \"$1\"\n";
  }
  chmod(script.c_str(), 0700);
  // A descriptor opened without close-on-exec, as libraries beneath us do.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The instance socket: the newest socket descriptor of ours.
  int listening_socket = -1;
  for (int fd = 3; fd < 1024; ++fd) {
    char name[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (readlink(link.c_str(), name, sizeof name - 1) > 0 && std::string(name).rfind("socket:", 0) == 0)
      listening_socket = fd;
  }
  ASSERT_GE(listening_socket, 0);
  ASSERT_TRUE(running_.Launch(script, std::u16string(out.begin(), out.end())));
  for (int i = 0; i < 400 && running_.ChildrenRunning() > 0; ++i) {
    running_.Poll(ws());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(running_.ChildrenRunning(), 0u);
  std::ifstream listing(out);
  std::stringstream text;
  text << listing.rdbuf();
  EXPECT_FALSE(text.str().empty());
  // Neither the pipe nor the instance socket reached it.
  for (const int fd : {pipe_fds[0], listening_socket}) {
    char name[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ASSERT_GT(readlink(link.c_str(), name, sizeof name - 1), 0);
    EXPECT_EQ(text.str().find(name), std::string::npos) << name << " in\n" << text.str();
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_FALSE(running_.Launch(std::string(folder) + "/missing", u"x"));
  std::remove(out.c_str());
  std::remove(script.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace scryva::ui
