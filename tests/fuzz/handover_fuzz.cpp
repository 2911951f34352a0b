// A second start's hand-over of any size and content: the running program takes whole,
// terminated UTF-16 text or nothing, never reads outside the data and never fails.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/command_line.h"
#include "platform/ui/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the sender word; the rest is the data, in a buffer of exactly its
  // size so that a read past it is caught.
  const uintptr_t wParam = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  scryva::ui::CopyDataStruct cds;
  cds.cbData = static_cast<uint32_t>(bytes.size());
  cds.lpData = bytes.empty() ? nullptr : bytes.data();
  scryva::app::HostString path;
  if (scryva::app::ReadHandOverPath(wParam, &cds, path)) {
    // What is taken is one argument: no quote and no outer blank is left in it.
    for (int32_t i = 0; i < path.Length(); ++i) {
      if (path.Characters()[i] == u'"') __builtin_trap();
    }
    if (path.Characters()[path.Length()] != 0) __builtin_trap();
  }
  return 0;
}
