#include "content/render/backdrop_reading_resources.h"

#include <optional>
#include <string_view>

#include "content/resources/blend_intent_names.h"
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

class ResourceWalk {
 public:
  explicit ResourceWalk(EngineContext& ctx) : visited_(ctx) {}

  // True when something under `resources` reads the backdrop.
  bool Resources(const PdfObject& resources) {
    if (resources.Type() != kValueDictionary) return false;
    if (!Visit(resources)) return over_limit_;
    return ForEachValue(resources.Get("ExtGState"),
                        [&](const PdfObject& state) { return GraphicsState(state); }) ||
           ForEachValue(resources.Get("XObject"),
                        [&](const PdfObject& xobject) { return Form(xobject); }) ||
           ForEachValue(resources.Get("Pattern"),
                        [&](const PdfObject& pattern) { return Pattern(pattern); }) ||
           ForEachValue(resources.Get("Font"),
                        [&](const PdfObject& font) { return Type3Font(font); }) ||
           over_limit_;
  }

 private:
  // False for a dictionary seen before (or past the limit, which over_limit_ then records).
  bool Visit(const PdfObject& dictionary) {
    const PdfContainer* container = dictionary.Value().payload.container;
    for (const PdfContainer* seen : visited_) {
      if (seen == container) return false;
    }
    if (visited_.Size() >= kVisitLimit) {
      over_limit_ = true;
      return false;
    }
    visited_.PushBack(container);
    return true;
  }

  // Calls `each` with every value of a dictionary, resolved, until one answers true.
  template <class Each>
  bool ForEachValue(const PdfObject& dictionary, const Each& each) {
    if (dictionary.Type() != kValueDictionary) return false;
    const PdfContainer* container = dictionary.Value().payload.container;
    bool is_value = false;
    for (const PdfValue& value : container->values) {
      if (is_value && each(ResolveReference(dictionary.WrapValue(&value)))) return true;
      if (over_limit_) return true;
      is_value = !is_value;
    }
    return false;
  }

  static bool BlendName(const PdfObject& name) {
    int32_t mode = kBlendNormal;
    return name.Type() == kValueName && BlendModeFromName(name.NameText(), mode) &&
           mode != kBlendNormal;
  }

  bool GraphicsState(const PdfObject& state) {
    if (state.Type() != kValueDictionary) return false;
    const PdfObject blend = state.Get("BM");
    if (blend.Type() == kValueName) return BlendName(blend);
    if (blend.Type() != kValueArray) return false;
    // The first mode known is used; any blending one among them is enough to say "may".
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
    return Resources(xobject.Get("Resources"));
  }

  bool Pattern(const PdfObject& pattern) {
    if (pattern.Type() != kValueDictionary) return false;
    return GraphicsState(pattern.Get("ExtGState")) || Resources(pattern.Get("Resources"));
  }

  bool Type3Font(const PdfObject& font) {
    if (font.Type() != kValueDictionary) return false;
    const PdfObject subtype = font.Get("Subtype");
    if (subtype.Type() != kValueName || subtype.NameText() != "Type3") return false;
    return Resources(font.Get("Resources"));
  }

  HeapVector<const PdfContainer*> visited_;
  bool over_limit_ = false;
};

}  // namespace

bool ResourcesMayReadBackdrop(const PdfObject& resources) {
  bool may = true;
  const std::optional<ErrorRecord> error =
      TryRun(resources.Context(), [&] { may = ResourceWalk(resources.Context()).Resources(resources); });
  if (error && error->IsRuntime(kOutOfMemory)) ThrowError(resources.Context(), *error);
  return error ? true : may;
}

}  // namespace scryva
