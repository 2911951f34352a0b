#include "app/help.h"

namespace scryva::app {

bool ShowHelp(ShellState& state) {
  return state.system.Launch(kHelpViewer, state.help_path);
}

}  // namespace scryva::app
