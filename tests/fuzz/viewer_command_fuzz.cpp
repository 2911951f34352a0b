// Fuzzes the commands of a document view: the input is a stream of commands, scroll steps,
// scroll-bar positions of any value, page numbers typed into the field or the dialog, zoom
// dialog values, keys, toolbar buttons, pen events on the document, the pane strip and the tree,
// lost captures and main-window sizes down to 0 x 0, given to a view of a document whose pages
// have mixed sizes and rotations, on the scripted host with the flat renderer double. After
// each, no posting may be left counted and no window may have a negative size; at the end, once
// a lost capture ended any drag and the view has settled, no drag may be left on, no zoom
// rectangle drawn, and the busy state must be over.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/clock.h"
#include "platform/test_heap.h"
#include "runtime/drive_loops.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "tests/viewer/support/scripted_host.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/input/key_input.h"
#include "viewer/input/pen_input.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/create_viewer_context.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/pen_postings.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;
using scryva::testing::DialogScript;
using scryva::testing::FlatPageRenderer;
using scryva::testing::ScriptedHost;
using scryva::testing::TestPdfWriter;

// Seven pages: portrait, landscape, turned, tiny and huge.
std::string MixedDocument() {
  const char* const boxes[] = {"[0 0 300 400] /Rotate 0", "[0 0 600 200] /Rotate 90",
                               "[0 0 300 400] /Rotate 180", "[0 0 20 30] /Rotate 0",
                               "[0 0 3000 5000] /Rotate 270", "[10 10 300 400] /Rotate 0",
                               "[0 0 612 792] /Rotate 90"};
  TestPdfWriter writer;
  std::string kids;
  int next = 3;
  for (const char* box : boxes) {
    kids += std::to_string(next) + " 0 R ";
    writer.AddObject(next++, std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " >>");
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 7 >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

constexpr uint32_t kCommands[] = {105, 106, 107, 108, 109, 110, 113, 115, 116, 117,
                                  118, 119, 122, 123, 124, 125, 126, 134, 101};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ == size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  std::u16string Digits() {
    std::u16string text;
    const int length = Byte() % 14;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(u'0' + Byte() % 11));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The windows the pen may land on: none, the document, the pane strip, the tree, the main one.
HostWindow* PenWindow(ViewerSession& session, uint8_t which) {
  constexpr ViewerWindowSlot kSlots[] = {kDocumentWindow, kPaneStrip, kBookmarkTree, kMainWindow};
  return which % 5 == 4 ? nullptr : session.Window(kSlots[which % 5]);
}

bool NoNegativeWindow(ScriptedHost& host, ViewerSession& session) {
  for (HostWindow* window : session.windows) {
    if (window == nullptr) continue;
    const IntRect r = host.Window(window)->rect;
    if (r.x1 < r.x0 || r.y1 < r.y0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TestHeap heap;
  platform::ManualClock clock;
  ScriptedHost host(clock);
  ViewerContext* context = CreateViewerContext(host, 15, platform::Services{&heap, &clock});
  if (context == nullptr) return 0;
  EngineContext& ctx = context->Engine();
  ViewerSession& session = context->Session();
  host.Attach(ctx);
  {
    FlatPageRenderer renderer(host);
    ViewerOpenPath(*context, nullptr);
    HostCallDestroyTimer(ctx, host, session.start_timer);
    HostCallSetWindowRect(ctx, session.Window(kDocumentWindow), {0, 0, 240, 300});
    const std::string bytes = MixedDocument();
    DataSourceHandle source = MakeCounted<MemoryDataSource>(
        ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    AccountedPtr<ViewerDocument> document = MakeAccounted<ViewerDocument>(ctx, ctx, &session, source);
    document->AssignOwnedDocument(MakeAccounted<PdfDocument>(ctx, ctx, source));
    document->AssignOwnedPageTable(
        MakeAccounted<PageTable>(ctx, ctx, *document->Pdf(), document.get(), true));
    document->Pages()->EnsurePageGeometry(0);
    const DocumentViewRequest request{ctx, *document, session, 240, 300, 1, 12, 1, 12};
    AccountedPtr<RenderedDocumentView> view =
        MakeAccounted<RenderedDocumentView>(ctx, request, renderer, nullptr);
    session.current_document.Reset(&ctx, document.get(), nullptr);
    session.document_view.Reset(&ctx, view.get(), nullptr);
    view->StartFirstUpdate();

    Input input(data, size);
    session.has_bookmarks = true;
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
      switch (input.Byte() % 11) {
        case 0:
        case 1: {
          const uint32_t id = kCommands[input.Byte() % std::size(kCommands)];
          DialogScript answer;
          answer.result = input.Byte() % 3 == 0 ? kDialogCancel : kDialogOk;
          answer.text = input.Digits();
          answer.zoom_value = input.Int() % 2000;
          host.script.push_back(answer);
          // The go-to dialog asks again after a message: a cancel ends it.
          DialogScript ok;
          host.script.push_back(ok);
          DialogScript cancel;
          cancel.result = kDialogCancel;
          host.script.push_back(cancel);
          ViewerCommand(*context, id);
          host.script.clear();
          break;
        }
        case 2:
          ViewerScrollStep(*context, static_cast<ScrollStep>(input.Byte() % 8));
          break;
        case 3: {
          const int32_t position = input.Int();
          const int32_t page = input.Int();
          ViewerScrollToY(*context, position, page, input.Int());
          break;
        }
        case 4: {
          const int32_t position = input.Int();
          const int32_t page = input.Int();
          ViewerScrollToX(*context, position, page, input.Int());
          break;
        }
        case 5: {
          const int32_t width = input.Byte() * 8;
          view->ResizeWindow(width, input.Byte() * 8);
          break;
        }
        case 6: {
          HostWindow* field = session.Window(kPageNumberEdit);
          if (field == nullptr) break;
          host.script.push_back(DialogScript{});
          HostCallSetWindowText(ctx, field, input.Digits().c_str());
          ViewerPageNumberEnter(*context, field);
          host.script.clear();
          break;
        }
        case 7: {
          // The pen's postings in any order, straight to the view.
          const int32_t x = input.Int() % 4000;
          const int32_t y = input.Int() % 4000;
          switch (input.Byte() % 4) {
            case 0: EnqueuePenDown(*view, input.Byte() % 4 - 1, x, y); break;
            case 1: EnqueuePenMove(*view, x, y); break;
            case 2: EnqueuePenUp(*view, x, y); break;
            default: EnqueueCaptureLost(*view); break;
          }
          break;
        }
        case 8: {
          // The pen through the entries, on any window, ending anywhere (off the window too).
          const int32_t x = input.Int() % 600;
          const int32_t y = input.Int() % 600;
          HostWindow* window = PenWindow(session, input.Byte());
          switch (input.Byte() % 6) {
            case 0: ViewerPenDown(*context, x, y, window); break;
            case 1: ViewerPenDoubleTap(*context, x, y, window); break;
            case 2:
            case 3: ViewerPenMove(*context, x, y, window); break;
            case 4: ViewerPenUp(*context, x, y, window); break;
            default: ViewerCaptureLost(*context); break;
          }
          break;
        }
        case 9: {
          const int32_t width = input.Byte() % 2 == 0 ? input.Byte() % 8 : input.Byte() * 5;
          ViewerResize(*context, session.Window(kMainWindow), width, input.Byte() * 4 % 1100);
          break;
        }
        default: {
          // Keys, keypad characters and toolbar buttons (dialogs answer cancel).
          DialogScript cancel;
          cancel.result = kDialogCancel;
          host.script.push_back(cancel);
          const uint8_t kind = input.Byte();
          HostWindow* window = PenWindow(session, input.Byte());
          if (kind % 3 == 0) {
            ViewerKey(*context, window, static_cast<ViewerKeyId>(input.Byte() % 14));
          } else if (kind % 3 == 1) {
            ViewerCharKey(*context, "*0123456789#a"[input.Byte() % 13]);
          } else {
            ViewerControlCommand(*context, session.windows[input.Byte() % kViewerWindowCount]);
          }
          host.script.clear();
          break;
        }
      }
      Check(view->State().posting_count == 0);
      Check(NoNegativeWindow(host, session));
    }
    host.FireTimersUntil([&] {
      const PageViewOwner::Counts& counts = view->State().render_jobs.counts;
      return counts.waiting + counts.claimed + counts.rendering == 0 && view->Queue().IsIdle();
    });
    Check(view->BusyCount() == 0);
    Check(session.busy_count == 0);
    // A lost capture ends whatever drag is left, and takes its rectangle off the pages.
    ViewerCaptureLost(*context);
    host.FireTimersUntil([&] { return view->Queue().IsIdle(); });
    Check(!view->pen_down && !session.pane_splitter_drag);
    Check(IsEmptyRect64(view->pen.zoom_rect));
    view->State().grid.ForEachPageView(
        [](PageView& page_view) { Check(RectIsEmpty(page_view.overlay->rect)); });
    session.document_view.Reset();
    session.current_document.Reset();
    view.reset();
    document.reset();
  }
  DeleteViewerContext(context);
  host.Detach();
  return 0;
}
