// Opens one file the way the viewer does, on the scripted host, and prints what it found:
//   result: 1|0
//   pages: N
//   page0: x0 y0 x1 y1 rotate        (points; only when opened)
//   bookmarks: 1|0
//   messages: K                      (message boxes shown)
//   prompts: K                       (password dialogs shown)
// Usage: viewer_open_probe FILE [--password P]. The password answers every prompt. Exit 0
// whatever the open did; a crash or a sanitizer report is what a sweep looks for.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/test_heap.h"
#include "pdf/pages/page_run_list.h"
#include "tests/viewer/support/scripted_host.h"
#include "viewer/open_command.h"
#include "viewer/viewer_context.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_session.h"
#include "viewer/viewer_start.h"

namespace {

std::u16string Widen(const std::string& bytes) {
  // Paths of the corpus are ASCII; other bytes pass as Latin-1, which names no other file.
  return std::u16string(bytes.begin(), bytes.end());
}

double Points(int32_t fixed) { return fixed / 65536.0; }

}  // namespace

int main(int argc, char** argv) {
  using namespace scryva;
  if (argc < 2) {
    std::fprintf(stderr, "usage: viewer_open_probe FILE [--password P]\n");
    return 2;
  }
  std::string password;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0) password = argv[i + 1];
  }
  platform::TestHeap heap;
  platform::ManualClock clock;
  testing::ScriptedHost host(clock);
  host.memory_budget = 64u << 20;
  for (int i = 0; i < 3; ++i) {
    testing::DialogScript answer;
    answer.text = Widen(password);
    host.script.push_back(answer);
  }
  // Message boxes take the next answers: OK.
  for (int i = 0; i < 8; ++i) host.script.push_back(testing::DialogScript{});
  ViewerContext* context = CreateViewerContext(host, 15, platform::Services{&heap, &clock});
  if (context == nullptr) {
    std::fprintf(stderr, "no viewer context\n");
    return 3;
  }
  host.Attach(context->Engine());
  ViewerSession& session = context->Session();
  if (!ViewerOpenPath(*context, nullptr)) {
    std::fprintf(stderr, "the viewer did not start\n");
    return 3;
  }
  const std::u16string path = Widen(argv[1]);
  const bool opened = OpenDocumentByPath(session, path.c_str());
  std::printf("result: %d\n", opened ? 1 : 0);
  std::printf("pages: %d\n", session.page_count);
  if (opened && session.current_document) {
    PageTable* table = session.current_document.Get()->Pages();
    const PageGeometry page = table->GetPageGeometry(0, false);
    std::printf("page0: %.4f %.4f %.4f %.4f %d\n", Points(page.x0), Points(page.y0),
                Points(page.x1), Points(page.y1), page.rotate);
  }
  std::printf("bookmarks: %d\n", session.has_bookmarks ? 1 : 0);
  int messages = 0;
  int prompts = 0;
  for (const testing::DialogRecord& record : host.dialogs) {
    messages += record.kind == "MessageBox";
    prompts += record.kind == "Password";
  }
  std::printf("messages: %d\nprompts: %d\n", messages, prompts);
  DeleteViewerContext(context);
  host.Detach();
  return 0;
}
