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

#include "pdf/pages/page_run_list.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/document/viewer_document.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/viewer_start.h"

namespace {

double Points(int32_t fixed) { return fixed / 65536.0; }

}  // namespace

int main(int argc, char** argv) {
  using namespace scryva;
  std::string password;
  if (!testing::ReadProbeArguments(argc, argv, "viewer_open_probe", password)) return 2;
  testing::ProbeViewer viewer(password);
  if (!viewer.Create() || !viewer.Start()) return 3;
  testing::ScriptedHost& host = viewer.host;
  ViewerSession& session = viewer.Session();
  const std::u16string path = testing::WidenPath(argv[1]);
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
  return 0;
}
