#include "document/page_tree.h"

#include <limits>
#include <optional>

#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/step_budget.h"

namespace scryva {
namespace {

// A Parent chain longer than this is taken for a cycle: the step that exhausts the budget
// throws, so at most 999 parents are climbed.
constexpr int64_t kParentSteps = 1000;

// The kid at `index` of a Kids array: it must be a reference (to a dictionary).
ObjectRef KidReference(const PdfObject& kids, int64_t index) {
  return ValueAsReference(kids.Context(), kids.AtUnresolved(index).Value());
}

PdfObject ResolveKid(PdfDocument& document, const ObjectRef& reference) {
  return document.GetObject(reference).AsDictionary();
}

// Counts are summed in 64 bits (a malformed tree may hold any Counts); an answer that an
// index cannot hold is malformed.
int32_t NarrowPageIndex(EngineContext& ctx, int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return static_cast<int32_t>(value);
}

// The descent by index below `node`. With `fingers` (a document's), each level of the walk
// starts where the last lookup in the same node went down, when the page sought lies at or
// past that kid; `node_reference` names the node (none for a direct dictionary, which has no
// finger).
ObjectRef FindPage(const PdfObject& node, const std::optional<ObjectRef>& node_reference,
                   int64_t n, PageTreeFingers* fingers, size_t depth) {
  EngineContext& ctx = node.Context();
  // One level of recursion per tree level: this is what ends a cyclic Kids structure.
  CheckStackDepth(ctx);
  const PdfObject kids = node.Get("Kids").AsArray();
  const size_t count = kids.Count();
  PageTreeFinger* finger = fingers != nullptr && node_reference && depth < fingers->size()
                               ? &(*fingers)[depth]
                               : nullptr;
  size_t start = 0;
  int64_t before = 0;
  if (finger != nullptr && finger->node == *node_reference && finger->kid < count &&
      n >= finger->pages_before) {
    start = finger->kid;
    before = finger->pages_before;
  }
  // A finger is only left where every kid before it holds a Count of 0 or more: past such
  // kids a later page is found exactly as a walk from the first kid finds it. A negative
  // Count (a malformed tree) would make the pages before a kid shrink again.
  bool counts_ascend = true;
  const auto went_down = [&](size_t kid) {
    if (finger != nullptr && counts_ascend) *finger = PageTreeFinger{*node_reference, kid, before};
  };
  for (size_t i = start; i < count; ++i) {
    const PdfObject unresolved = kids.AtUnresolved(static_cast<int64_t>(i));
    const ObjectRef reference = ValueAsReference(ctx, unresolved.Value());
    const PdfObject kid = ResolveReference(unresolved).AsDictionary();
    switch (ClassifyPageNode(kid)) {
      case PageNodeKind::kIntermediate: {
        const int64_t below = kid.GetInt("Count");
        if (n - before < below) {
          went_down(i);
          return FindPage(kid, reference, n - before, fingers, depth + 1);
        }
        if (below < 0) counts_ascend = false;
        before += below;
        break;
      }
      case PageNodeKind::kLeaf:
        if (n == before) {
          went_down(i);
          return reference;
        }
        ++before;
        break;
      case PageNodeKind::kOther:
        break;
    }
  }
  ThrowRuntimeError(ctx, kMalformed);
}

}  // namespace

PdfObject GetPageByIndex(PdfDocument& document, int32_t index) {
  return document.GetObject(PageRefByIndex(document, index)).AsDictionary();
}

ObjectRef PageRefByIndex(PdfDocument& document, int32_t index) {
  if (document.IsLinearized()) {
    const int32_t number = LinearizedPageObjectNumber(document, index);
    if (number >= 0) return ObjectRef{number, 0};
  }
  if (index < 0) ThrowRuntimeError(document.Context(), kMalformed);
  const PdfObject catalog = document.GetCatalog();
  const PdfObject pages = catalog.GetDictionary("Pages");
  const PdfValue& stored = catalog.GetUnresolved("Pages").Value();
  std::optional<ObjectRef> root;
  if (stored.type == kValueReference) root = ValueAsReference(document.Context(), stored);
  return FindPage(pages, root, index, &document.PageFingers(), 0);
}

ObjectRef FindPageInTree(const PdfObject& node, int32_t n) {
  // No leaf is ever reached with a negative index; refusing it here spares the walk.
  if (n < 0) ThrowRuntimeError(node.Context(), kMalformed);
  return FindPage(node, std::nullopt, n, nullptr, 0);
}

int32_t PageIndexFromRef(PdfDocument& document, const ObjectRef& page) {
  EngineContext& ctx = document.Context();
  const PdfObject dictionary = ResolveKid(document, page);
  std::optional<PdfReference> parent_reference = GetOptionalReferenceEntry(dictionary, "Parent");
  StepBudget budget(ctx, kParentSteps);
  int64_t sum = 0;
  ObjectRef current = page;
  while (parent_reference) {
    budget.Consume();
    const PdfObject parent = ResolveKid(document, *parent_reference);
    sum += CountPagesBeforeKid(document, parent, current);
    current = *parent_reference;
    parent_reference = GetOptionalReferenceEntry(parent, "Parent");
  }
  return NarrowPageIndex(ctx, sum);
}

int32_t CountPagesBeforeKid(PdfDocument& document, const PdfObject& parent, const ObjectRef& kid) {
  EngineContext& ctx = document.Context();
  const PdfObject kids = parent.GetArray("Kids");
  const size_t count = kids.Count();
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const ObjectRef reference = KidReference(kids, static_cast<int64_t>(i));
    if (reference == kid) return NarrowPageIndex(ctx, sum);
    // Counted exactly as the descent by index classifies, so that an index found for a page
    // leads back to the same index.
    const PdfObject node = ResolveKid(document, reference);
    switch (ClassifyPageNode(node)) {
      case PageNodeKind::kIntermediate:
        sum += node.GetInt("Count");
        break;
      case PageNodeKind::kLeaf:
        ++sum;
        break;
      case PageNodeKind::kOther:
        break;
    }
  }
  ThrowRuntimeError(ctx, kMalformed);
}

}  // namespace scryva
