#include "viewer/search/text_search.h"

#include <algorithm>
#include <string_view>

#include "document/search/text_search_job.h"
#include "document/search/text_search_session.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_context.h"
#include "runtime/task_semaphore.h"
#include "runtime/try_frame.h"
#include "viewer/document/document_text_page_source.h"
#include "viewer/document/viewer_document.h"
#include "viewer/document/viewer_text_source.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/search/text_match_display.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_scrolling.h"

namespace scryva {
namespace {

// What the search asks of the viewer, answered with the session's document, view and
// messages.
class ViewerSearchSession final : public TextSearchSession {
 public:
  ViewerSearchSession(ViewerSession& session, ViewerDocument& document)
      : session_(session), document_(document) {}
  virtual ~ViewerSearchSession() = default;

  bool LoadPageGeometry(int32_t page) override {
    PageTable* table = document_.Pages();
    return table != nullptr && table->LoadPageGeometry(page);
  }
  void ShowSearchMatch(const TextRange& match) override {
    scryva::ShowSearchMatch(session_, match);
  }
  bool AskResumeSearchFromBeginning() override {
    return scryva::AskResumeSearchFromBeginning(session_);
  }
  bool AskResumeSearchFromEnd() override { return scryva::AskResumeSearchFromEnd(session_); }
  void ReportSearchMatchCount(int32_t count) override {
    scryva::ReportSearchMatchCount(session_, count);
  }
  void ReportSearchFailure() override { scryva::ReportSearchFailure(session_); }

 private:
  ViewerSession& session_;
  ViewerDocument& document_;
};

// The parts a job refers to, built before it and destroyed after it.
struct ViewerSearchParts {
  ViewerSearchParts(ViewerSession& session, ViewerDocument& document)
      : answers(session, document), pages(*document.Pdf(), document.Caches()) {}
  ViewerSearchSession answers;
  DocumentTextPageSource pages;
};

class ViewerTextSearchJob final : private ViewerSearchParts, public TextSearchJob {
 public:
  ViewerTextSearchJob(ViewerSession& session, ViewerDocument& document,
                      const TextPosition& start, std::u16string_view text)
      : ViewerSearchParts(session, document),
        TextSearchJob(session.Engine(), answers, *document.Pdf(), pages, start, text,
                      session.find_match_case, session.find_whole_word,
                      session.find_backwards) {}
};

void DeleteSearchJob(EngineContext& ctx, void* job) {
  DeleteAccounted(ctx, static_cast<ViewerTextSearchJob*>(static_cast<TextSearchJob*>(job)));
}

// Cancel, another Find or another document may come from inside the search's own question
// box: the job then goes with its task rather than from under it.
void DestroySearchJob(EngineContext&, TextSearchJob* job) { job->Release(&DeleteSearchJob); }

// Forwards the next match must start after the highlight, backwards end before it; without a
// highlight in the view's pages the search covers them from their first (or last) page.
TextPosition SearchStartPosition(ViewerSession& session, ViewerDocument& document,
                                 RenderedDocumentView& view) {
  const PageLayout& layout = view.State().Layout();
  const int32_t last_page = document.PageCount() - 1;
  const int32_t first = std::clamp(layout.first_visible_page, 0, std::max(last_page, 0));
  const int32_t last = std::clamp(layout.last_visible_page, first, std::max(last_page, 0));
  const std::optional<TextRange>& highlight = document.Highlight();
  if (highlight && highlight->end.PageIndex() >= first && highlight->start.PageIndex() <= last) {
    TextPosition start = session.find_backwards ? highlight->end : highlight->start;
    start.at.flag = !session.find_backwards;
    return start;
  }
  return session.find_backwards ? PageEndPosition(last) : PageStartPosition(first);
}

}  // namespace

void StartTextSearch(ViewerSession& session) {
  EngineContext& ctx = session.Engine();
  TryRun(ctx, [&] {
    TextSearchJob* job = session.search_job.Get();
    if (session.search_changed || job == nullptr || !job->IsTaskUnfinished()) {
      RenderedDocumentView* view = SessionDocumentView(session);
      ViewerDocument* document = session.current_document.Get();
      if (view == nullptr || document == nullptr || document->Pdf() == nullptr) return;
      const std::u16string_view text =
          session.search_string ? std::u16string_view(*session.search_string)
                                : std::u16string_view();
      TextPosition start;
      {
        SemaphoreLock lock(view->ViewLock());
        start = SearchStartPosition(session, *document, *view);
      }
      job = NewAccounted<ViewerTextSearchJob>(ctx, session, *document, start, text);
      session.search_job.Reset(&ctx, job, &DestroySearchJob);
    }
    session.search_changed = false;
    EnterSearchMenuMode(session);
    job->Start();
  });
}

void ShowSearchMatch(ViewerSession& session, const TextRange& match) {
  LeaveSearchMenuMode(session);
  RenderedDocumentView* view = SessionDocumentView(session);
  ViewerDocument* document = session.current_document.Get();
  if (view == nullptr || document == nullptr) return;
  SemaphoreLock lock(view->ViewLock());
  document->NotifyObserversTwoPhase();
  document->SetHighlight(match);
  PostShowMatch(*view, kShowMinimal);
  view->State().Update();
}

void ClearSessionHighlight(ViewerSession& session) {
  ViewerDocument* document = session.current_document.Get();
  if (document == nullptr) return;
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    SemaphoreLock lock(view->ViewLock());
    document->NotifyObserversTwoPhase();
    return;
  }
  document->NotifyObserversTwoPhase();
}

}  // namespace scryva
