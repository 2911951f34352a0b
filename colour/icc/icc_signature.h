#pragma once
// Four-character codes of the ICC profile format, read and compared as big-endian words.

#include <cstdint>

namespace scryva {

class EngineContext;

constexpr uint32_t IccSignature(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Data colour spaces and connection spaces.
inline constexpr uint32_t kIccGray = IccSignature("GRAY");
inline constexpr uint32_t kIccRgb = IccSignature("RGB ");
inline constexpr uint32_t kIccCmyk = IccSignature("CMYK");
inline constexpr uint32_t kIccCmy = IccSignature("CMY ");
inline constexpr uint32_t kIccLab = IccSignature("Lab ");
inline constexpr uint32_t kIccXyz = IccSignature("XYZ ");
inline constexpr uint32_t kIccYCbCr = IccSignature("YCbr");

// Device classes.
inline constexpr uint32_t kIccMonitor = IccSignature("mntr");
inline constexpr uint32_t kIccPrinter = IccSignature("prtr");
inline constexpr uint32_t kIccScanner = IccSignature("scnr");
inline constexpr uint32_t kIccColorSpaceClass = IccSignature("spac");

// The number of channels of a data colour space: runtime code 5 for the 5- to 8-colour
// spaces, which the module cannot run, and code 2 for a signature it does not know.
int32_t IccComponentCount(EngineContext& ctx, uint32_t signature);

}  // namespace scryva
