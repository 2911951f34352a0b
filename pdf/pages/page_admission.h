#pragma once
// Which pages of a document may be shown: the page table's admitted and pending pages.

#include <cstdint>

#include "pdf/io/range_set.h"

namespace scryva {

// A listener of the page table: a node of its list whose function is called with the node
// whenever pages are admitted.
struct PageAdmissionListener {
  void (*function)(PageAdmissionListener* self) = nullptr;
  PageAdmissionListener* next = nullptr;
};

// The page sets of a page table and its listeners. A page is admitted once the document
// can show it (at once for a whole file, as its bytes arrive for a file that loads
// progressively); pending pages were asked for and are not admitted yet.
struct PageAdmission {
  explicit PageAdmission(EngineContext& ctx) : admitted(ctx), pending(ctx) {}
  RangeSet admitted;
  RangeSet pending;
  PageAdmissionListener* listeners = nullptr;

  // Adds a listener at the head of the list; it must stay alive while it is listed.
  void AddListener(PageAdmissionListener& listener) {
    listener.next = listeners;
    listeners = &listener;
  }
  // Takes a listener out of the list; nothing when it is not listed.
  void RemoveListener(PageAdmissionListener& listener) {
    for (PageAdmissionListener** link = &listeners; *link != nullptr; link = &(*link)->next) {
      if (*link == &listener) {
        *link = listener.next;
        listener.next = nullptr;
        return;
      }
    }
  }
};

// The admitted pages become their union with `pages`, the pending pages their difference
// with `pages`; then every listener is called once.
void AdmitPages(PageAdmission& table, const RangeSet& pages);
// AdmitPages of the one page [page, page + 1).
void AdmitPage(PageAdmission& table, int32_t page);

}  // namespace scryva
