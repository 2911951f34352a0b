#include "platform/process.h"

#include <unistd.h>

#include <cstdio>

namespace scryva::platform {

void ExitProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace scryva::platform
