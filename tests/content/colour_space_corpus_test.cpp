// The colour spaces of the corpus files, resolved as pages will resolve them: every
// ColorSpace resource of every page (and of the forms it draws), the spaces of image
// XObjects and of shadings, with the tint-transform loader a document registers. Each
// resolves and converts into sRGB, or ends with an engine error; an image's family and
// component count agree with what pdfimages lists for the same object. The sanitized build
// checks every sixteenth file, and every fourth of those whose features name a colour family.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "colour/color_space_family.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/cie_color_spaces.h"
#include "colour/spaces/color_space_factory.h"
#include "content/functions/function_tint_transform.h"
#include "pdf/objects/object_cursors.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/stream_data.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "scryva_build_paths.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/corpus_sample.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kEvery = 16;
constexpr int kEveryWithColourFeatures = 4;
#else
constexpr int kEvery = 1;
constexpr int kEveryWithColourFeatures = 1;
#endif

// Object numbers beyond this are not searched for pages: no corpus file comes near it.
constexpr int32_t kMaxObjects = 200000;
constexpr int kMaxFormDepth = 4;

const std::set<std::string> kColourFeatures = {"icc", "indexed", "sep", "devn", "lab", "calrgb", "calgray"};

struct CorpusFile {
  std::string name;
  bool colour_features = false;
};

std::vector<CorpusFile> UnencryptedFiles(const std::string& corpus) {
  std::ifstream manifest(corpus + "/pdfjs/MANIFEST.tsv");
  std::vector<CorpusFile> files;
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    if (fields.size() < 3 || !fields[2].empty()) continue;
    CorpusFile file{fields[0]};
    std::stringstream features(fields.size() > 3 ? fields[3] : "");
    while (std::getline(features, field, ',')) file.colour_features |= kColourFeatures.count(field) > 0;
    files.push_back(file);
  }
  return files;
}

// pdfimages' short name of a family.
std::string LabelOfFamily(std::string_view family) {
  static const std::map<std::string_view, std::string> kLabels = {
      {"DeviceGray", "gray"}, {"G", "gray"},      {"CalGray", "gray"},      {"DeviceRGB", "rgb"},
      {"RGB", "rgb"},         {"CalRGB", "rgb"},  {"DeviceCMYK", "cmyk"},   {"CMYK", "cmyk"},
      {"CalCMYK", "cmyk"},    {"Lab", "lab"},     {"ICCBased", "icc"},      {"Indexed", "index"},
      {"I", "index"},         {"Separation", "sep"}, {"DeviceN", "devn"}, {"Pattern", "pattern"}};
  const auto found = kLabels.find(family);
  return found == kLabels.end() ? "?" : found->second;
}

// The family a colour-space object names, through one resource name.
std::string FamilyLabel(EngineContext& ctx, const PdfObject& object, const OptionalObject& resources) {
  std::string label = "?";
  testing::CaptureError(ctx, [&] {
    if (object.Type() == kValueArray) {
      label = LabelOfFamily(object.NameAt(0).NameText());
    } else if (object.Type() == kValueName) {
      label = LabelOfFamily(object.NameText());
      if (label == "?") {
        const PdfObject value = LookupResource(ctx, resources, "ColorSpace", object.NameText());
        if (value.Type() == kValueArray) label = LabelOfFamily(value.NameAt(0).NameText());
        if (value.Type() == kValueName) label = LabelOfFamily(value.NameText());
      }
    }
  });
  return label;
}

struct Tally {
  int files = 0;
  int spaces = 0;
  int resolved = 0;
  std::map<std::string, int> errors;           // "domain code" -> count
  std::map<std::string, int> resolved_labels;  // family -> count
  int images_compared = 0;
  std::vector<std::string> disagreements;
  std::vector<std::string> refusals;    // file, family, resource or image, error
  std::vector<std::string> unexpected;  // resolutions ending in code 5
  int icc_parsed = 0, icc_fell_back = 0, icc_failed = 0;
};

class FileSweep {
 public:
  FileSweep(EngineContext& ctx, const std::string& name, Tally& tally)
      : ctx_(ctx), name_(name), tally_(tally), loader_(ctx) {
    colors_.tint_loader = &loader_;
    srgb_ = GetDefaultSrgbColorSpace(ctx, colors_.output);
  }

  void SweepResources(const OptionalObject& resources, int depth) {
    if (!resources || depth > kMaxFormDepth) return;
    testing::CaptureError(ctx_, [&] {
      const PdfObject dictionary = resources.Get();
      if (dictionary.Type() != kValueDictionary) return;
      const RefKey identity{dictionary.Value().payload.container->parse_position,
                            static_cast<int32_t>(dictionary.Value().payload.container->tag)};
      if (!seen_resources_.insert({identity.value, identity.second}).second) return;
      ForEachEntry(dictionary.Get("ColorSpace"), [&](const PdfObject& key, const PdfObject&) {
        Resolve(resources, nullptr, [&](const ColorSpaceRequest& request) {
          return CreateColorSpace(request, key.NameText(), std::nullopt, false, true, 0, false);
        }, key, -1);
      });
      ForEachEntry(dictionary.Get("XObject"), [&](const PdfObject& key, const PdfObject& stored) {
        const PdfObject xobject = ResolveReference(stored);
        if (xobject.Type() != kValueDictionary) return;
        const PdfObject subtype = xobject.Get("Subtype");
        if (subtype.Type() != kValueName) return;
        if (subtype.NameText() == "Form") {
          SweepResources(xobject.GetOptionalDictionary("Resources"), depth + 1);
          return;
        }
        if (subtype.NameText() != "Image" || xobject.GetBoolOr("ImageMask", false)) return;
        const PdfObject space = xobject.Get("ColorSpace");
        if (space.IsNull()) return;  // JPX images carry their own
        const int32_t object = stored.Type() == kValueReference ? stored.Value().payload.reference->number : 0;
        const bool sixteen = xobject.GetIntOr("BitsPerComponent", 8) == 16;
        Resolve(resources, &space, [&](const ColorSpaceRequest& request) {
          return CreateColorSpaceFromObject(request, space, true, true, 0, sixteen);
        }, key, object);
      });
      ForEachEntry(dictionary.Get("Shading"), [&](const PdfObject& key, const PdfObject& stored) {
        SweepShading(resources, key, ResolveReference(stored));
      });
      ForEachEntry(dictionary.Get("Pattern"), [&](const PdfObject& key, const PdfObject& stored) {
        const PdfObject pattern = ResolveReference(stored);
        if (pattern.Type() != kValueDictionary) return;
        if (pattern.GetIntOr("PatternType", 0) == 2) {
          SweepShading(resources, key, pattern.Get("Shading"));
        } else {
          SweepResources(pattern.GetOptionalDictionary("Resources"), depth + 1);
        }
      });
    });
  }

  // Images by object number: family and component count as resolved.
  std::map<int32_t, std::pair<std::string, int32_t>> images;

 private:
  template <class Fn>
  void ForEachEntry(const PdfObject& dictionary, Fn&& fn) {
    if (dictionary.Type() != kValueDictionary) return;
    for (DictCursor cursor(dictionary); !cursor.AtEnd(); ++cursor) {
      const PdfObject key = cursor.ValueAt(0);
      if (key.Type() != kValueName) continue;
      testing::CaptureError(ctx_, [&] { fn(key, cursor.ValueAt(1)); });
    }
  }

  void SweepShading(const OptionalObject& resources, const PdfObject& key, const PdfObject& shading) {
    if (shading.Type() != kValueDictionary) return;
    const PdfObject space = shading.Get("ColorSpace");
    Resolve(resources, &space, [&](const ColorSpaceRequest& request) {
      return CreateColorSpaceFromObject(request, space, false, true, kColorFamilyPattern, false);
    }, key, -1);
  }

  // Counts each ICCBased stream once: parsed, or unusable with the space falling back, or
  // unusable with the space failing.
  void CountProfile(const OptionalObject& resources, const PdfObject* object, const PdfObject& key,
                    bool resolved) {
    PdfObject array(ctx_);
    if (object != nullptr && object->Type() == kValueArray) {
      array = *object;
    } else {
      const std::string_view name = object != nullptr ? object->NameText() : key.NameText();
      testing::CaptureError(ctx_, [&] { array = LookupResource(ctx_, resources, "ColorSpace", name); });
    }
    if (array.Type() != kValueArray || array.Count() < 2) return;
    PdfObject stream(ctx_);
    if (testing::CaptureError(ctx_, [&] { stream = array.DictionaryAt(1); })) return;
    const auto& container = *stream.Value().payload.container;
    if (!seen_profiles_.insert({container.parse_position, static_cast<int32_t>(container.tag)}).second) return;
    const bool parsed = !testing::CaptureError(ctx_, [&] { MakeIccBasedProfile(ctx_, stream); });
    (parsed ? tally_.icc_parsed : resolved ? tally_.icc_fell_back : tally_.icc_failed)++;
  }

  template <class Make>
  void Resolve(const OptionalObject& resources, const PdfObject* object, Make&& make, const PdfObject& key,
               int32_t image) {
    ++tally_.spaces;
    const std::string label = object != nullptr ? FamilyLabel(ctx_, *object, resources)
                                                : FamilyLabel(ctx_, key, resources);
    ColorSpaceRef ref;
    ArenaCheckpoint checkpoint(ctx_.CurrentTask().TransientArena());
    const auto error = testing::CaptureError(ctx_, [&] {
      const ColorSpaceRequest request{ctx_, resources, colors_};
      ref = make(request);
      if (ref.space) Convert(*ref.space);
    });
    if (label == "icc") CountProfile(resources, object, key, !error);
    if (error) {
      tally_.errors[std::string(error->domain) + " " + std::to_string(error->code)]++;
      tally_.refusals.push_back(name_ + " " + label + " " + std::string(key.NameText()) + ": " +
                                std::to_string(error->code));
      if (error->IsRuntime(kUnsupported)) tally_.unexpected.push_back(name_ + " " + label + " " + std::string(key.NameText()));
      return;
    }
    ++tally_.resolved;
    tally_.resolved_labels[label]++;
    if (image > 0) images[image] = {label, ref.component_count};
  }

  // A few samples and values through both converters into sRGB.
  void Convert(ColorSpace& space) {
    const int32_t n = space.ComponentCount();
    ASSERT_GE(n, 1);
    ASSERT_LE(n, kMaxColorComponents);
    uint8_t samples[kMaxColorComponents];
    Fixed values[kMaxColorComponents];
    uint8_t out[4];
    Fixed value_out[4];
    ColorConverter* sample_converter = space.CreateSampleConverter(*srgb_, 0, kConverterForSamples, false);
    ColorConverter* value_converter = space.CreateValueConverter(*srgb_, 0, kConverterForValues, false);
    ASSERT_TRUE(sample_converter != nullptr && value_converter != nullptr);
    for (const uint8_t level : {0, 77, 255}) {
      for (int32_t k = 0; k < n; ++k) {
        samples[k] = level;
        values[k] = level * 257 + (level >> 7);
      }
      sample_converter->ConvertPixel(out, 1, samples, 1);
      value_converter->ConvertPixel(reinterpret_cast<uint8_t*>(value_out), 4,
                                    reinterpret_cast<const uint8_t*>(values), 4);
    }
  }

  EngineContext& ctx_;
  const std::string& name_;
  Tally& tally_;
  FunctionTintTransformLoader loader_;
  DocumentColorContext colors_;
  CountedHandle<ColorSpace> srgb_;
  std::set<std::pair<int64_t, int32_t>> seen_resources_;
  std::set<std::pair<int64_t, int32_t>> seen_profiles_;
};

// pdfimages -list: object number -> (colour, components) of the rows of type image.
std::map<int32_t, std::pair<std::string, int32_t>> ListImages(const std::string& path) {
  std::map<int32_t, std::pair<std::string, int32_t>> images;
  const testing::CommandResult result = testing::RunCommand("pdfimages -list " + testing::ShellQuote(path));
  std::stringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream row(line);
    std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
    if (!(row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object)) continue;
    if (type != "image" || object.empty() || !std::isdigit(static_cast<unsigned char>(object[0]))) continue;
    images.emplace(std::stoi(object), std::make_pair(color, std::atoi(comp.c_str())));
  }
  return images;
}

TEST(ColourSpaceCorpusTest, SpacesResolveAndImagesAgreeWithPdfimages) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const bool have_pdfimages = testing::ToolAvailable("pdfimages");
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Tally tally;
  int index = 0;
  for (const CorpusFile& file : UnencryptedFiles(corpus)) {
    const int at = index++;
    const int every = (file.colour_features ? kEveryWithColourFeatures : kEvery) * testing::kCorpusEvery;
    if (at % every != 0) continue;
    const std::string path = corpus + "/pdfjs/" + file.name;
    const std::string bytes = testing::ReadFileBytes(path);
    std::map<int32_t, std::pair<std::string, int32_t>> resolved_images;
    bool encrypted = false;
    testing::RunInEngine(ctx, [&] {
      testing::CaptureError(ctx, [&] {
        AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
        if (!document->GetTrailer().GetUnresolved("Encrypt").IsNull()) {
          encrypted = true;  // its streams would be cipher text without the security handler
          return;
        }
        FileSweep sweep(ctx, file.name, tally);
        const int32_t size = std::min(document->GetTrailer().GetInt("Size"), kMaxObjects);
        for (int32_t number = 1; number < size; ++number) {
          PdfObject object(ctx);
          if (testing::CaptureError(ctx, [&] { object = document->FetchObject(ctx, PdfReference{number, 0}); })) {
            continue;
          }
          if (object.Type() != kValueDictionary) continue;
          const PdfObject type = object.Get("Type");
          if (type.Type() != kValueName || type.NameText() != "Page") continue;
          OptionalObject resources;
          testing::CaptureError(ctx, [&] { resources = object.GetOptionalInherited("Resources"); });
          sweep.SweepResources(resources, 0);
        }
        resolved_images = std::move(sweep.images);
      });
    });
    if (encrypted) continue;
    ++tally.files;
    if (!have_pdfimages || resolved_images.empty()) continue;
    for (const auto& [object, listed] : ListImages(path)) {
      const auto found = resolved_images.find(object);
      if (found == resolved_images.end()) continue;
      ++tally.images_compared;
      if (found->second != listed) {
        tally.disagreements.push_back(file.name + "#" + std::to_string(object) + " " + found->second.first + "/" +
                                      std::to_string(found->second.second) + " vs " + listed.first + "/" +
                                      std::to_string(listed.second));
      }
    }
  }
  std::string errors;
  for (const auto& [code, count] : tally.errors) errors += " [" + code + "] " + std::to_string(count);
  std::string labels;
  for (const auto& [label, count] : tally.resolved_labels) labels += " " + label + " " + std::to_string(count);
  std::printf("files: %d spaces: %d resolved: %d (%s) errors:%s\n", tally.files, tally.spaces, tally.resolved,
              labels.c_str(), errors.c_str());
  std::printf("ICC profiles parsed: %d fell back: %d failed: %d; images compared with pdfimages: %d\n",
              tally.icc_parsed, tally.icc_fell_back, tally.icc_failed, tally.images_compared);
  for (const std::string& disagreement : tally.disagreements) std::printf("  disagrees: %s\n", disagreement.c_str());
  for (const std::string& refusal : tally.refusals) std::printf("  refused: %s\n", refusal.c_str());
  for (const std::string& unsupported : tally.unexpected) std::printf("  unsupported: %s\n", unsupported.c_str());
  EXPECT_GT(tally.resolved, 0);
  EXPECT_TRUE(tally.disagreements.empty());
  EXPECT_TRUE(tally.unexpected.empty());
}

}  // namespace
}  // namespace scryva
