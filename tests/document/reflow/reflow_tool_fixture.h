#pragma once
// scryva-tool reflow run on a written page, for the tests of the command.

#include <gtest/gtest.h>

#include <string>

#include "scryva_build_paths.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/test_engine.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva::testing {

class ReflowToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  // Exit code, standard output, then standard error, of `command` (reflow by default).
  std::string Run(const PageSpec& spec, const std::string& options,
                  const std::string& command = "reflow") {
    std::string bytes;
    RunInEngine(engine_.Context(), [&] {
      bytes = ContentTestDocument(engine_.Context(), spec).Bytes();
    });
    return RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, command, bytes, options);
  }

  TestEngine engine_;
  ScratchDirectory scratch_;
};

}  // namespace scryva::testing
