#pragma once
// The subcommands of scryva-tool, one file each. A command gets the arguments after its
// name and returns the process's exit code: 0 on success; 1 after printing one "error:" line
// on standard error (see scryva_tool.cpp); 2 for a usage error.

#include <string>
#include <vector>

namespace scryva {
class EngineContext;
}

namespace scryva::tool {

using Arguments = std::vector<std::string>;

int RunDemo(EngineContext& ctx, const Arguments& arguments);
int RunDecode(EngineContext& ctx, const Arguments& arguments);
int RunInfo(EngineContext& ctx, const Arguments& arguments);
int RunObject(EngineContext& ctx, const Arguments& arguments);
int RunCheck(EngineContext& ctx, const Arguments& arguments);
int RunStream(EngineContext& ctx, const Arguments& arguments);
int RunHints(EngineContext& ctx, const Arguments& arguments);
int RunContent(EngineContext& ctx, const Arguments& arguments);
int RunPages(EngineContext& ctx, const Arguments& arguments);
int RunOutline(EngineContext& ctx, const Arguments& arguments);
int RunGlyph(EngineContext& ctx, const Arguments& arguments);
int RunColour(EngineContext& ctx, const Arguments& arguments);
int RunFonts(EngineContext& ctx, const Arguments& arguments);
int RunRender(EngineContext& ctx, const Arguments& arguments);
int RunText(EngineContext& ctx, const Arguments& arguments);
int RunSearch(EngineContext& ctx, const Arguments& arguments);
int RunSelect(EngineContext& ctx, const Arguments& arguments);
int RunLayout(EngineContext& ctx, const Arguments& arguments);
int RunReflow(EngineContext& ctx, const Arguments& arguments);

}  // namespace scryva::tool
