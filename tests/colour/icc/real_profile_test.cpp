// Real profiles (the named profiles of the Debian profile packages and the ICCBased streams of the corpus) parse,
// and what they say agrees with the reference colour engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "colour/icc/clut_stage.h"
#include "colour/icc/curve_stages.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/colour/icc/named_profiles.h"
#include "tests/colour/icc/reference_checks.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = testing::ReadFileBytes(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Named profiles that are refused, and why: two named-colour profiles whose B2A0 table
// maps three channels to one without a grid, which no transform can run.
const std::map<std::string, int> kExpectedRefusals = {{"Crayons.icc", kMalformed}, {"x11-colors.icc", kMalformed}};

TEST(RealProfileTest, InstalledProfilesParseAndAgreeWithTheReference) {
  const std::vector<std::string> paths = testing::NamedProfilePaths();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  int parsed = 0;
  testing::ReferenceStats stats;
  std::map<std::string, int> refused;
  for (const std::string& path : paths) {
    const std::string name = std::filesystem::path(path).filename().string();
    const testing::ProfileBytes bytes(ctx, ReadBytes(path));
    IccProfileHandle profile;
    auto error = testing::CaptureError(ctx, [&] {
      profile = bytes.Parse(ctx);
      testing::LoadEveryTable(ctx, *profile);
    });
    if (error) {
      refused[name] = error->code;
      continue;
    }
    ++parsed;
#if SCRYVA_HAVE_LCMS2
    testing::CompareWithReference(ctx, *profile, ReadBytes(path), name, stats);
#endif
  }
  std::string listing;
  for (const auto& [name, code] : refused) listing += " " + name + ":" + std::to_string(code);
  std::printf("named profiles: %zu parsed: %d refused:%s\n", paths.size(), parsed, listing.c_str());
  std::printf("lookup tables compared with the reference: %d, largest difference %.6f\n", stats.tables_compared,
              stats.worst_table);
  EXPECT_EQ(refused, kExpectedRefusals);
}

// Ghostscript's profiles cut short anywhere, down to the header: a clear code 2 (or a
// profile whose tables all lie before the cut), and a transform of what was read builds or
// fails with a code, never reading past the data.
TEST(RealProfileTest, TruncatedGhostscriptProfilesFailClearly) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  int refused = 0;
  for (const char* name : {"ghostscript/gray_to_k.icc", "ghostscript/ps_cmyk.icc", "ghostscript/default_cmyk.icc"}) {
    const std::vector<uint8_t> whole = ReadBytes(testing::NamedProfilePath(name));
    ASSERT_GT(whole.size(), 1000u) << name;
    for (size_t cut = 64; cut < whole.size(); cut += whole.size() / 37) {
      const testing::ProfileBytes bytes(ctx, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
      auto error = testing::CaptureError(ctx, [&] {
        IccProfileHandle profile = bytes.Parse(ctx);
        testing::LoadEveryTable(ctx, *profile);
      });
      if (error) {
        EXPECT_EQ(error->code, kMalformed) << name << " cut at " << cut;
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

// Large grids cost no sample memory until a transform needs them.
TEST(RealProfileTest, LabProfileGridsWaitUntilLoaded) {
  const std::string path = testing::NamedProfilePath("ITULab.icc");
  ASSERT_TRUE(std::filesystem::exists(path)) << path << ": tools/install-deps.sh installs it";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const testing::ProfileBytes bytes(ctx, ReadBytes(path));
  testing::RunInEngine(ctx, [&] {
    const IccProfileHandle profile = bytes.Parse(ctx);
    uint64_t deferred_samples = 0;
    std::vector<SharedTableHandle> grids;
    for (const IccLutTagHandle& lut : profile->luts) {
      if (!lut) continue;
      const SharedTableHandle& grid = lut->IsLegacy() ? static_cast<IccLutTransform&>(*lut).clut
                                                      : static_cast<IccLutAB&>(*lut).clut;
      if (!grid || !grid->IsDeferred()) continue;
      deferred_samples += grid->Count();
      grids.push_back(grid);
    }
    ASSERT_GT(deferred_samples, 0u);
    EXPECT_TRUE(profile->source);
    const size_t before = profile->MemorySize();
    EXPECT_LT(before, deferred_samples * sizeof(Fixed));
    for (SharedTableHandle& grid : grids) grid->Samples();
    grids.clear();
    EXPECT_GE(profile->MemorySize(), before + deferred_samples * sizeof(Fixed));
  });
}

}  // namespace
}  // namespace scryva
