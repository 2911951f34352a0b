#pragma once
// A document's pages as the layout sees them: the count, which pages can be read, and the
// size and rotation of every page, kept as runs so that thousands of pages of one size cost
// one or two records.

#include <cstdint>

#include "pdf/pages/page_admission.h"
#include "pdf/pages/page_run_list.h"
#include "runtime/fixed.h"
#include "runtime/task_semaphore.h"
#include "viewer/session/observer_list.h"

namespace scryva {

class EngineContext;
class PdfDocument;
class ViewerDocument;

// What a page not read yet is taken to be: US Letter, unrotated.
inline constexpr PageGeometry kDefaultPageGeometry{1, 0, 0, 0, 612 << 16, 792 << 16};

// Told when a page's exact geometry differs from the estimate the layout used: the views lay
// out again.
class PageTableObserver {
 public:
  virtual void PageGeometryChanged() = 0;

 protected:
  ~PageTableObserver() = default;
};

class PageTable {
 public:
  // Reads the trailer (and with it the cross-reference data) and the page count: runtime code
  // 2 for a damaged file. `whole_file`: the document's source holds every byte already, so
  // every page is available from the start (one notification); otherwise pages become
  // available as their data arrives.
  PageTable(EngineContext& ctx, PdfDocument& document, ViewerDocument* owner, bool whole_file);
  PageTable(const PageTable&) = delete;
  PageTable& operator=(const PageTable&) = delete;

  EngineContext& Context() const { return ctx_; }
  PdfDocument& Document() const { return document_; }
  ViewerDocument* Owner() const { return owner_; }
  int32_t PageCount() const { return page_count_; }
  TaskSemaphore& Lock() { return lock_; }
  PageAdmission& Admission() { return admission_; }
  PageGeometryRunList& GeometryRuns() { return geometry_; }
  PageIntRunList& ReflowRuns() { return reflow_; }

  // The geometry of page n: the run's value; with `load`, an estimate of an available page is
  // made exact first (observers are told when its shape differs).
  PageGeometry GetPageGeometry(int32_t page, bool load);
  // Makes page n's geometry exact when it is an estimate, and the estimated pages after it
  // take its shape.
  void EnsurePageGeometry(int32_t page);
  // Asks for page n's data; true when it is available and its geometry now exact.
  bool LoadPageGeometry(int32_t page);
  // Page n's exact geometry, read from the file, turned by its rotation and the view's; the
  // largest page size grows to it. Runtime code 2 for a missing page or malformed boxes.
  PageGeometry ReadPageGeometry(int32_t page);

  bool IsPageReflowable(int32_t page) { return reflow_.Find(page).payload != 0; }
  void SetPageNotReflowable(int32_t page) { reflow_.AssignOne(page, 0); }

  // Observers are called in the order they were added; each stays alive while listed.
  void AddObserver(PageTableObserver& observer) { observers_.Add(ctx_, observer); }
  void RemoveObserver(PageTableObserver& observer) { observers_.Remove(observer); }

  // The view turned by a quarter to the left (right): the rotation changes by 270 (90), the
  // largest page's sides are exchanged, and every observer is told, in the order added.
  void RotateLeft() { Rotate(270); }
  void RotateRight() { Rotate(90); }

  // 0, 90, 180 or 270, added to every page's rotation.
  int32_t view_rotation = 0;
  // The largest turned width and height of the pages read so far.
  Fixed largest_page_width = 0;
  Fixed largest_page_height = 0;

 private:
  void Rotate(int32_t degrees);

  EngineContext& ctx_;
  PdfDocument& document_;
  ViewerDocument* owner_;
  bool whole_file_;
  int32_t page_count_ = 0;
  TaskSemaphore lock_;
  PageAdmission admission_;
  PageGeometryRunList geometry_;
  PageIntRunList reflow_;
  // A handful of views at most.
  ObserverList<PageTableObserver, 8> observers_;
};

}  // namespace scryva
