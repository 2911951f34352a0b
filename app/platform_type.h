#pragma once
// Which kind of device the shell runs on: a Pocket PC (touch screen) or a Smartphone (soft keys
// and keypad). The answer is kept once known; an unknown answer is asked again next time.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scryva::app {

inline constexpr int kPlatformUnknown = -1;
inline constexpr int kPlatformPocketPC = 2;
inline constexpr int kPlatformSmartphone = 3;

// The platform's type name ("PocketPC", "Smartphone"); false when the query fails.
using PlatformTypeQuery = std::function<bool(std::u16string& name)>;

// The process's platform type, one per program (kept by the shell's start-up, not global).
class PlatformType {
 public:
  int Get(const PlatformTypeQuery& query);

 private:
  int kept_ = kPlatformUnknown;
};

// The desktop's answer to the query: "--platform pocketpc|smartphone" among the arguments
// (the last one wins), "PocketPC" without it; an unknown word gives that word, which
// classifies as unknown.
std::u16string PlatformNameFromArguments(const std::vector<std::string>& arguments);

}  // namespace scryva::app
