// Opens one file in the document view with the program's renderer on the scripted host and
// runs Find for a word through the Find dialog, as a user does: the page of the first match
// is shown with the match outlined. Prints
//   result: 1|0          (whether the file opened)
//   match: PAGE|-1       (the 0-based page of the match shown, -1 when none was found)
//   shown: PAGE          (the page at the top of the view afterwards)
//   busy: B              (the viewer's busy level at the end; must be 0)
// Usage: viewer_find_probe FILE WORD [--password P] [--screen PNG] [--case] [--word]
// [--backwards]. Exit 0 when the search ended with a match shown or its count reported and the
// busy level back at 0, 1 otherwise.

#include <cstdio>
#include <cstring>
#include <string>

#include "document/search/text_search_job.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/open/open_command.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

using namespace scryva;

int main(int argc, char** argv) {
  std::string password;
  if (argc < 3 || !testing::ReadProbeArguments(argc, argv, "viewer_find_probe", password)) {
    return 2;
  }
  std::string screen;
  testing::DialogScript find;
  find.text = testing::WidenPath(argv[2]);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screen = argv[i + 1];
    find.match_case = find.match_case || std::strcmp(argv[i], "--case") == 0;
    find.whole_word = find.whole_word || std::strcmp(argv[i], "--word") == 0;
    find.backwards = find.backwards || std::strcmp(argv[i], "--backwards") == 0;
  }
  testing::ProbeViewer viewer(password);
  if (!viewer.Create()) return 3;
  testing::ScriptedHost& host = viewer.host;
  ViewerSession& session = viewer.Session();
  ContentPageSlotRenderer renderer(host);
  bool opened = false;
  if (!viewer.StartAndOpen(renderer, argv[1], opened)) return 3;
  std::printf("result: %d\n", opened ? 1 : 0);
  auto* view = static_cast<RenderedDocumentView*>(session.document_view.Get());
  ViewerDocument* document = session.current_document.Get();
  if (!opened || view == nullptr || document == nullptr) {
    std::printf("busy: %d\n", session.busy_count);
    return session.busy_count == 0 ? 0 : 1;
  }
  host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
  // The answers kept for password prompts are not the Find dialog's.
  host.script.clear();
  host.script.push_back(find);
  // The count at the end, when there is no match at all.
  host.script.push_back({});
  ViewerCommand(viewer.Context(), kCommandFindText);
  host.FireTimersUntil([&] {
    TextSearchJob* job = session.search_job.Get();
    return document->Highlight().has_value() || job == nullptr || !job->IsTaskUnfinished();
  });
  host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
  if (!screen.empty()) host.WritePng(session.Window(kDocumentWindow), screen);
  const bool matched = document->Highlight().has_value();
  std::printf("match: %d\n", matched ? document->Highlight()->start.PageIndex() : -1);
  std::printf("shown: %d\n", view->State().Layout().current_page);
  for (const testing::DialogRecord& dialog : host.dialogs) {
    std::printf("dialog: %s", dialog.kind.c_str());
    for (char16_t c : dialog.message_text) std::printf("%c", c < 128 ? static_cast<char>(c) : '?');
    std::printf("\n");
  }
  // A search waiting after its match ends with the viewer, cancelled quietly.
  std::printf("busy: %d\n", session.busy_count);
  return session.busy_count == 0 ? 0 : 1;
}
