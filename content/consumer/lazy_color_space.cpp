#include "content/consumer/lazy_color_space.h"

#include "colour/spaces/color_space_factory.h"
#include "pdf/objects/content_scope.h"

namespace scryva {

std::string ReadListName(ListNamePosition name) {
  const uint8_t length = *name++;
  std::string text(length, '\0');
  for (uint8_t i = 0; i < length; ++i) text[i] = static_cast<char>(*name++);
  return text;
}

namespace {

bool SameName(ListNamePosition a, ListNamePosition b) {
  if (a == b) return true;
  const uint8_t length = *a;
  if (*b != length) return false;
  for (int i = 0; i < length; ++i) {
    if (*++a != *++b) return false;
  }
  return true;
}

const char* DeviceFamilyName(int32_t kind) {
  switch (kind) {
    case kSelectDeviceGray:
      return "DeviceGray";
    case kSelectDeviceRgb:
      return "DeviceRGB";
    default:
      return "DeviceCMYK";
  }
}

}  // namespace

bool LazyColorSpace::Selects(int32_t kind, const std::optional<ListNamePosition>& name,
                             const ContentScope* owner) const {
  if (kind != kind_ || owner != owner_) return false;
  if (kind != kSelectNamed) return true;
  return name && name_ && SameName(*name, *name_);
}

void LazyColorSpace::Reassign(int32_t kind, std::optional<ListNamePosition> name,
                              const ContentScope* owner) {
  kind_ = kind;
  name_ = kind == kSelectNamed ? name : std::nullopt;
  owner_ = owner;
  reference_ = ColorSpaceRef();
  resolved_ = false;
}

const ColorSpaceRef& LazyColorSpace::Resolve(EngineContext& ctx, DocumentColorContext& colors) {
  // A plain Pattern space holds no object: it is resolved again at each use.
  if (resolved_ && reference_.space) return reference_;
  const std::string name = kind_ == kSelectNamed && name_ ? ReadListName(*name_)
                                                          : std::string(DeviceFamilyName(kind_));
  const OptionalObject no_resources;
  const ColorSpaceRequest request{ctx, owner_ != nullptr ? owner_->Resources() : no_resources,
                                  colors};
  reference_ = CreateColorSpace(request, name, std::nullopt, /*abbreviations=*/false,
                                /*special_families=*/true, /*excluded_kinds=*/0,
                                /*sixteen_bit=*/false);
  resolved_ = true;
  return reference_;
}

}  // namespace scryva
