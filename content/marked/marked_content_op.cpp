#include "content/marked/marked_content_op.h"

#include "content/marked/optional_content.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/value_checks.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// The identifier counts only in content whose object links it to the structure tree.
void TakeStructParents(EngineContext& ctx, MarkedContentOp& op, const ContentScope& scope) {
  const PdfObject struct_parents = scope.SourceObject().Get("StructParents");
  if (struct_parents.IsNull()) {
    op.mcid_present = false;
    return;
  }
  op.struct_parents = PdfValueToInt(ctx, struct_parents.Value());
  op.document = scope.SourceObject().Document();
}

}  // namespace

MarkedContentOp* BuildMarkedContentOp(EngineContext& ctx, Arena& arena, const ContentScope& scope,
                                      const PdfValue* properties) {
  MarkedContentOp* op = arena.New<MarkedContentOp>();
  if (properties == nullptr) return op;
  if (properties->type == kValueName) {
    const std::string_view name = properties->payload.name->Text();
    const OptionalObject entry = LookupOptionalSubDictionary(scope, "Properties", name);
    if (!entry) return op;
    op->hidden = IsOptionalContentHidden(LookupUnresolvedEntryIn(scope, "Properties", name));
    const PdfObject mcid = entry->Get("MCID");
    if (mcid.Type() != kValueInteger) return op;
    op->mcid_present = true;
    op->mcid = mcid.Value().payload.integer;
    TakeStructParents(ctx, *op, scope);
    if (op->mcid_present) op->document = entry->Document();
    return op;
  }
  // Properties of another type mark a section without properties: its EMC still closes it.
  if (properties->type != kValueDictionary) return op;
  const PdfValue* mcid = DictLookup(ctx, *properties, "MCID");
  if (mcid->type != kValueInteger) return op;
  op->mcid_present = true;
  op->mcid = mcid->payload.integer;
  TakeStructParents(ctx, *op, scope);
  return op;
}

}  // namespace scryva
