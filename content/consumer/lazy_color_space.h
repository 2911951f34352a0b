#pragma once
// The colour-space slot of the graphics state: a space named by the content, resolved the
// first time a colour of it is used.

#include <cstdint>
#include <optional>
#include <string>

#include "colour/icc/builtin_profiles.h"
#include "raster/color_space.h"
#include "runtime/chunked_sequence.h"
#include "runtime/counted_handle.h"

namespace scryva {

class ContentScope;
class GraphicsState;

// Where a name lies in a display list's operand bytes: its length byte, then the bytes.
using ListNamePosition = ChunkedIterator<uint8_t>;
// Where a colour's components lie in a display list's words.
using ListWordPosition = ChunkedIterator<uint32_t>;

// The families a colour operator selects: the three device spaces, or a space named by the
// recorded operand of CS or cs.
enum ColorSpaceSelection : int32_t {
  kSelectDeviceGray = 0,
  kSelectDeviceRgb = 1,
  kSelectDeviceCmyk = 2,
  kSelectNamed = 3,
};

// Shared between graphics states (q copies the handle) until one of them selects another
// space: then the state that changes it takes a fresh one unless it holds the only reference.
// The name stays in the display list, which outlives every replay.
class LazyColorSpace final : public CountedObject {
 public:
  LazyColorSpace(int32_t kind, std::optional<ListNamePosition> name, const ContentScope* owner)
      : kind_(kind), name_(name), owner_(owner) {}

  int32_t Kind() const { return kind_; }
  const std::optional<ListNamePosition>& Name() const { return name_; }
  const ContentScope* Owner() const { return owner_; }
  // Whether selecting (kind, name, owner) selects this same space: same family, same
  // resources and, for a named space, the same name byte by byte.
  bool Selects(int32_t kind, const std::optional<ListNamePosition>& name,
               const ContentScope* owner) const;
  // Forgets the resolved space and names another one.
  void Reassign(int32_t kind, std::optional<ListNamePosition> name, const ContentScope* owner);

  // The resolved space. Resolution runs whenever the reference holds no object, so a plain
  // Pattern space is resolved at each use. Errors of the colour-space factory pass on.
  const ColorSpaceRef& Resolve(EngineContext& ctx, DocumentColorContext& colors);
  // The reference as it stands, resolved or not.
  const ColorSpaceRef& Reference() const { return reference_; }

 private:
  ColorSpaceRef reference_;
  bool resolved_ = false;
  int32_t kind_;
  std::optional<ListNamePosition> name_;
  const ContentScope* owner_;
};

// A recorded name as a string (its bytes followed across blocks).
std::string ReadListName(ListNamePosition name);

}  // namespace scryva
