#include "content/render/backdrop_reading_resources.h"

#include <optional>
#include <string_view>

#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/engine_error.h"
#include "runtime/heap_vector.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Dictionaries a walk visits before it gives up and answers "may read": resources rich
// enough to pass it are rare, and a clip drawn through a layer is never wrong.
constexpr size_t kVisitLimit = 400;

// Walks the resource dictionaries breadth first from a work list, so that a long chain of
// forms costs no stack.
class ResourceWalk {
 public:
  explicit ResourceWalk(EngineContext& ctx) : visited_(ctx), pending_(ctx) {}

  // True when something under `resources` reads the backdrop.
  bool Run(const PdfObject& resources) {
    Queue(resources);
    while (!pending_.IsEmpty() && !over_limit_) {
      const PdfObject next = pending_.Back();
      pending_.PopBack();
      if (Resources(next)) return true;
    }
    return over_limit_;
  }

 private:
  // Queues a resource dictionary not seen before; past the limit, over_limit_ is set.
  void Queue(const PdfObject& resources) {
    if (resources.Type() != kValueDictionary) return;
    const PdfContainer* container = resources.Value().payload.container;
    for (const PdfContainer* seen : visited_) {
      if (seen == container) return;
    }
    if (visited_.Size() >= kVisitLimit) {
      over_limit_ = true;
      return;
    }
    visited_.PushBack(container);
    pending_.PushBack(resources);
  }

  bool Resources(const PdfObject& resources) {
    return ForEachValue(resources.Get("ExtGState"),
                        [&](const PdfObject& state) { return GraphicsState(state); }) ||
           ForEachValue(resources.Get("XObject"),
                        [&](const PdfObject& xobject) { return Form(xobject); }) ||
           ForEachValue(resources.Get("Pattern"),
                        [&](const PdfObject& pattern) { return Pattern(pattern); }) ||
           ForEachValue(resources.Get("Font"),
                        [&](const PdfObject& font) { return Type3Font(font); });
  }

  // Calls `each` with every value of a dictionary, resolved, until one answers true.
  template <class Each>
  bool ForEachValue(const PdfObject& dictionary, const Each& each) {
    if (dictionary.Type() != kValueDictionary) return false;
    const PdfContainer* container = dictionary.Value().payload.container;
    bool is_value = false;
    for (const PdfValue& value : container->values) {
      if (is_value && each(ResolveReference(dictionary.WrapValue(&value)))) return true;
      is_value = !is_value;
    }
    return false;
  }

  // Any name but Normal's two: a mode drawn as Normal today may blend tomorrow, and a false
  // "no" would change what a clip draws.
  static bool BlendName(const PdfObject& name) {
    if (name.Type() != kValueName) return false;
    const std::string_view text = name.NameText();
    return text != "Normal" && text != "Compatible";
  }

  static bool GraphicsState(const PdfObject& state) {
    if (state.Type() != kValueDictionary) return false;
    const PdfObject blend = state.Get("BM");
    if (blend.Type() == kValueName) return BlendName(blend);
    if (blend.Type() != kValueArray) return false;
    // The first mode known is used; any other than Normal among them is enough to say "may".
    for (size_t i = 0; i < blend.Count(); ++i) {
      if (BlendName(blend.At(static_cast<int64_t>(i)))) return true;
    }
    return false;
  }

  bool Form(const PdfObject& xobject) {
    if (xobject.Type() != kValueDictionary) return false;
    const PdfObject subtype = xobject.Get("Subtype");
    if (subtype.Type() != kValueName || subtype.NameText() != "Form") return false;
    const PdfObject group = xobject.Get("Group");
    if (group.Type() == kValueDictionary && group.GetBoolOr("K", false)) return true;
    Queue(xobject.Get("Resources"));
    return false;
  }

  bool Pattern(const PdfObject& pattern) {
    if (pattern.Type() != kValueDictionary) return false;
    if (GraphicsState(pattern.Get("ExtGState"))) return true;
    Queue(pattern.Get("Resources"));
    return false;
  }

  bool Type3Font(const PdfObject& font) {
    if (font.Type() != kValueDictionary) return false;
    const PdfObject subtype = font.Get("Subtype");
    if (subtype.Type() != kValueName || subtype.NameText() != "Type3") return false;
    Queue(font.Get("Resources"));
    return false;
  }

  HeapVector<const PdfContainer*> visited_;
  HeapVector<PdfObject> pending_;
  bool over_limit_ = false;
};

}  // namespace

bool ResourcesMayReadBackdrop(const PdfObject& resources) {
  bool may = true;
  const std::optional<ErrorRecord> error =
      TryRun(resources.Context(), [&] { may = ResourceWalk(resources.Context()).Run(resources); });
  if (error && error->IsRuntime(kOutOfMemory)) ThrowError(resources.Context(), *error);
  return error ? true : may;
}

}  // namespace scryva
