// The ICCBased streams of the corpus files that have them parse (or are refused for a
// reason listed here), and agree with the reference engine's reading of them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_profile.h"
#include "pdf/objects/object_cursors.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "scryva_build_paths.h"
#include "tests/colour/icc/icc_fixture.h"
#include "tests/colour/icc/reference_checks.h"
#include "tests/colour/icc/srgb_reference.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/corpus_sample.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::vector<std::string> FilesWithFeature(const std::string& corpus, const std::string& feature) {
  std::ifstream manifest(corpus + "/pdfjs/MANIFEST.tsv");
  std::vector<std::string> files;
  testing::CorpusSample sample;
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    if (fields.size() < 4 || !fields[2].empty()) continue;  // encrypted files are left out
    std::stringstream features(fields[3]);
    while (std::getline(features, field, ',')) {
      if (field == feature && sample.Take()) files.push_back(fields[0]);
    }
  }
  return files;
}

// Adds the object numbers of the streams named by [/ICCBased n 0 R] arrays within `value`,
// without following references.
void CollectIccStreams(const PdfObject& value, std::set<int32_t>& streams, int depth) {
  if (depth > 32) return;
  if (value.Type() == kValueArray) {
    if (value.Count() == 2 && value.AtUnresolved(0).Type() == kValueName &&
        value.AtUnresolved(0).NameText() == "ICCBased" && value.AtUnresolved(1).Type() == kValueReference) {
      streams.insert(value.AtUnresolved(1).Value().payload.reference->number);
      return;
    }
    for (ArrayCursor cursor(value); !cursor.AtEnd(); ++cursor) CollectIccStreams(cursor.GetUnresolved(), streams, depth + 1);
  } else if (value.Type() == kValueDictionary) {
    for (DictCursor cursor(value); !cursor.AtEnd(); ++cursor) CollectIccStreams(cursor.ValueAt(1), streams, depth + 1);
  }
}

// Refusals and why: none so far.
const std::map<std::string, int> kExpectedRefusals = {};

TEST(CorpusProfileTest, IccBasedStreamsParse) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> files = FilesWithFeature(corpus, "icc");
  ASSERT_FALSE(files.empty());
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  int profiles = 0;
  std::map<std::string, int> refused;
  std::vector<std::string> unreadable;
  testing::ReferenceStats stats;
  int converted = 0;
  int worst_conversion = 0;
#if SCRYVA_HAVE_LCMS2
  // Gray and RGB profiles also convert into the built-in sRGB beside the reference.
  DocumentColorContext colors;
  CountedHandle<ColorSpace> srgb;
  testing::RunInEngine(ctx, [&] { srgb = GetDefaultSrgbColorSpace(ctx, colors.output); });
  const std::span<const uint8_t> srgb_span = BuiltInSrgbProfile();
  cmsHPROFILE reference_srgb = testing::OpenBytes({srgb_span.begin(), srgb_span.end()});
#endif
  for (const std::string& name : files) {
    const std::string bytes = testing::ReadFileBytes(corpus + "/pdfjs/" + name);
    auto error = testing::CaptureError(ctx, [&] {
      AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
      if (!document->GetTrailer().GetUnresolved("Encrypt").IsNull()) {
        // Opened without its security handler, its streams would be cipher text.
        unreadable.push_back(name + ":encrypted");
        return;
      }
      const int32_t size = document->GetTrailer().GetInt("Size");
      std::set<int32_t> streams;
      for (int32_t number = 1; number < size; ++number) {
        PdfObject object(ctx);
        if (testing::CaptureError(ctx, [&] { object = document->FetchObject(ctx, PdfReference{number, 0}); })) continue;
        CollectIccStreams(object, streams, 0);
      }
      for (const int32_t number : streams) {
        const std::string where = name + "#" + std::to_string(number);
        PdfObject stream(ctx);
        std::vector<uint8_t> data;
        auto read_error = testing::CaptureError(ctx, [&] {
          stream = document->FetchObject(ctx, PdfReference{number, 0});
          const ProviderHandle provider = OpenStreamData(stream);
          const ProviderBytes whole = ReadProviderWhole(ctx, *provider);
          data.assign(whole.buffer.Data(), whole.buffer.Data() + whole.length);
        });
        if (read_error) {
          // Not the profile's fault: the file layer cannot give its bytes.
          unreadable.push_back(where + ":" + std::to_string(read_error->code));
          continue;
        }
        const testing::ProfileBytes profile_bytes(ctx, data);
        auto stream_error = testing::CaptureError(ctx, [&] {
          const IccProfileHandle profile = profile_bytes.Parse(ctx);
          EXPECT_EQ(profile->ComponentCount(), stream.GetIntOr("N", profile->ComponentCount())) << where;
          testing::LoadEveryTable(ctx, *profile);
#if SCRYVA_HAVE_LCMS2
          testing::CompareWithReference(ctx, *profile, data, where, stats);
          if (profile->color_space != kIccRgb && profile->color_space != kIccGray) return;
          cmsHPROFILE reference = testing::OpenBytes(data);
          if (reference == nullptr) return;
          for (const int intent : {0, 1, 3}) {
            const int allowed = cmsIsCLUT(reference, static_cast<cmsUInt32Number>(intent), LCMS_USED_AS_INPUT) ? 3 : 2;
            const testing::Agreement a =
                testing::CompareIntoSrgb(ctx, *profile, *srgb, reference, reference_srgb, intent, allowed, true);
            EXPECT_LE(a.worst, allowed) << where << " intent " << intent << ": " << a.where;
            worst_conversion = std::max(worst_conversion, a.worst);
          }
          ++converted;
          cmsCloseProfile(reference);
#endif
        });
        ++profiles;
        if (stream_error) refused[where] = stream_error->code;
      }
    });
    EXPECT_FALSE(error.has_value()) << name << " does not open: " << error->code;
  }
  std::string listing;
  for (const auto& [where, code] : refused) listing += " " + where + ":" + std::to_string(code);
  std::string skipped;
  for (const std::string& where : unreadable) skipped += " " + where;
  std::printf("corpus files: %zu ICCBased streams: %d refused:%s unreadable:%s\n", files.size(), profiles,
              listing.c_str(), skipped.c_str());
  std::printf("lookup tables compared with the reference: %d, largest difference %.6f\n", stats.tables_compared,
              stats.worst_table);
  std::printf("gray and RGB profiles converted into sRGB beside the reference: %d, largest difference %d\n",
              converted, worst_conversion);
#if SCRYVA_HAVE_LCMS2
  cmsCloseProfile(reference_srgb);
#endif
  EXPECT_GT(profiles, 0);
  EXPECT_EQ(refused, kExpectedRefusals);
}

}  // namespace
}  // namespace scryva
