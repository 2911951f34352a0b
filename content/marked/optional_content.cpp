#include "content/marked/optional_content.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

// Visibility expressions nest; deeper ones count as shown.
constexpr int kMaxExpressionDepth = 32;

std::optional<PdfReference> ReferenceOf(const PdfObject& object) {
  if (object.Type() != kValueReference) return std::nullopt;
  return *object.Value().payload.reference;
}

bool Lists(const PdfObject& array, const PdfReference& reference) {
  if (array.Type() != kValueArray) return false;
  for (size_t i = 0; i < array.Count(); ++i) {
    if (ReferenceOf(array.AtUnresolved(static_cast<int64_t>(i))) == reference) return true;
  }
  return false;
}

bool HasType(const PdfObject& dictionary, std::string_view name) {
  if (dictionary.Type() != kValueDictionary) return false;
  const PdfObject type = dictionary.Get("Type");
  return type.Type() == kValueName && type.NameText() == name;
}

class Visibility {
 public:
  explicit Visibility(PdfObject configuration) : configuration_(std::move(configuration)) {}

  // A group as found: a reference to a group dictionary. A direct dictionary cannot be
  // named in the configuration's arrays and so follows its base state.
  bool GroupShown(const PdfObject& group) const {
    const std::optional<PdfReference> reference = ReferenceOf(group);
    if (reference) {
      if (Lists(configuration_.Get("OFF"), *reference)) return false;
      if (Lists(configuration_.Get("ON"), *reference)) return true;
    }
    const PdfObject base = configuration_.Get("BaseState");
    return !(base.Type() == kValueName && base.NameText() == "OFF");
  }

  bool MembershipShown(const PdfObject& membership) const {
    const PdfObject expression = membership.Get("VE");
    if (expression.Type() == kValueArray) return ExpressionShown(expression, 0);
    const PdfObject groups = membership.GetUnresolved("OCGs");
    const PdfObject resolved = membership.Get("OCGs");
    const PdfObject policy = membership.Get("P");
    const std::string_view rule =
        policy.Type() == kValueName ? policy.NameText() : std::string_view("AnyOn");
    size_t on = 0;
    size_t count = 0;
    if (resolved.Type() == kValueArray) {
      for (size_t i = 0; i < resolved.Count(); ++i) {
        const PdfObject group = resolved.AtUnresolved(static_cast<int64_t>(i));
        if (!HasType(resolved.At(static_cast<int64_t>(i)), "OCG")) continue;
        ++count;
        if (GroupShown(group)) ++on;
      }
    } else if (HasType(resolved, "OCG")) {
      count = 1;
      on = GroupShown(groups) ? 1 : 0;
    }
    if (count == 0) return true;
    if (rule == "AllOn") return on == count;
    if (rule == "AnyOff") return on < count;
    if (rule == "AllOff") return on == 0;
    return on > 0;
  }

 private:
  // [/And e ...], [/Or e ...], [/Not e]; each operand a group or a nested expression.
  bool ExpressionShown(const PdfObject& expression, int depth) const {
    if (depth >= kMaxExpressionDepth || expression.Count() == 0) return true;
    const PdfObject op = expression.At(0);
    if (op.Type() != kValueName) return true;
    const std::string_view name = op.NameText();
    const bool is_and = name == "And";
    if (name == "Not") {
      if (expression.Count() < 2) return true;
      return !OperandShown(expression, 1, depth);
    }
    if (!is_and && name != "Or") return true;
    if (expression.Count() < 2) return true;
    for (size_t i = 1; i < expression.Count(); ++i) {
      const bool shown = OperandShown(expression, static_cast<int64_t>(i), depth);
      if (is_and && !shown) return false;
      if (!is_and && shown) return true;
    }
    return is_and;
  }

  bool OperandShown(const PdfObject& expression, int64_t index, int depth) const {
    const PdfObject operand = expression.At(index);
    if (operand.Type() == kValueArray) return ExpressionShown(operand, depth + 1);
    if (!HasType(operand, "OCG")) return true;
    return GroupShown(expression.AtUnresolved(index));
  }

  PdfObject configuration_;
};

}  // namespace

bool IsOptionalContentHidden(const PdfObject& membership) {
  EngineContext& ctx = membership.Context();
  bool hidden = false;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    const PdfObject dictionary = ResolveReference(membership);
    const bool group = HasType(dictionary, "OCG");
    if (!group && !HasType(dictionary, "OCMD")) return;
    // The configuration lives in the catalog; a resolver that is not a whole document has
    // none, and shows everything.
    auto* document = dynamic_cast<PdfDocument*>(membership.Document());
    if (document == nullptr) return;
    const PdfObject properties = document->GetCatalog().Get("OCProperties");
    if (properties.Type() != kValueDictionary) return;
    const PdfObject configuration = properties.Get("D");
    if (configuration.Type() != kValueDictionary) return;
    const Visibility visibility(configuration);
    hidden = group ? !visibility.GroupShown(membership) : !visibility.MembershipShown(dictionary);
  });
  if (error) {
    if (IsQuietError(*error) || error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
    return false;
  }
  return hidden;
}

}  // namespace scryva
