#include "app/platform_type.h"

namespace scryva::app {

int PlatformType::Get(const PlatformTypeQuery& query) {
  if (kept_ != kPlatformUnknown) return kept_;
  std::u16string name;
  if (!query || !query(name)) return kept_;
  // The platform's own names, compared exactly.
  if (name == u"Smartphone") {
    kept_ = kPlatformSmartphone;
  } else if (name == u"PocketPC") {
    kept_ = kPlatformPocketPC;
  }
  return kept_;
}

std::u16string PlatformNameFromArguments(const std::vector<std::string>& arguments) {
  std::u16string name = u"PocketPC";
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--platform") continue;
    const std::string& value = arguments[i + 1];
    if (value == "pocketpc") {
      name = u"PocketPC";
    } else if (value == "smartphone") {
      name = u"Smartphone";
    } else {
      name.assign(value.begin(), value.end());
    }
  }
  return name;
}

}  // namespace scryva::app
