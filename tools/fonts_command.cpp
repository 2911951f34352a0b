// scryva-tool fonts FILE [--password P]: one line per font dictionary that a page uses (in
// its resources or those of the forms it draws): "NUM SUBTYPE BASEFONT PROGRAM USABLE", the
// object number (0 for a direct dictionary), the program kind (embedded, standard,
// substitute, none; for Type 0 fonts also resource and platform) and "yes" or "no". A Type 0
// font's SUBTYPE is "Type0/" and its CIDFont's Subtype; a font that cannot be built shows "error CODE" in
// place of the last two, a kind not built here "unsupported". With --unicode each line ends
// in "unicode " and the font's Unicode map: "tounicode" (from its ToUnicode stream), "yes",
// "no" (raw codes) or "error CODE". A listed error is not a
// failure of the command: the dictionary breaks the font rules, and text in it shows nothing.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "document/page_tree.h"
#include "fonts/font_cache.h"
#include "fonts/simple_font.h"
#include "fonts/type0_font.h"
#include "fonts/unicode/unicode_map.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {
namespace {

constexpr char kFontsUsage[] = "fonts FILE [--password P] [--unicode]";
// Forms inside forms: deeper nesting is not followed.
constexpr int kMaxFormDepth = 16;

const char* SourceName(SimpleFont::ProgramSource source) {
  switch (source) {
    case SimpleFont::ProgramSource::kEmbedded:
      return "embedded";
    case SimpleFont::ProgramSource::kStandard:
      return "standard";
    case SimpleFont::ProgramSource::kSubstitute:
      return "substitute";
    default:
      return "none";
  }
}

const char* Type0SourceName(Type0Font::ProgramSource source) {
  switch (source) {
    case Type0Font::ProgramSource::kEmbedded:
      return "embedded";
    case Type0Font::ProgramSource::kResource:
      return "resource";
    case Type0Font::ProgramSource::kPlatform:
      return "platform";
    case Type0Font::ProgramSource::kSubstitute:
      return "substitute";
    case Type0Font::ProgramSource::kSubstituteByCharacter:
      return "substitute-by-unicode";
    case Type0Font::ProgramSource::kPlatformByCharacter:
      return "platform-by-unicode";
    default:
      return "none";
  }
}

std::string NameOr(const PdfObject& dictionary, const char* key) {
  const PdfObject entry = dictionary.Get(key);
  return entry.Type() == kValueName ? std::string(entry.NameText()) : std::string("-");
}

class FontLister {
 public:
  FontLister(EngineContext& ctx, FontCache& cache, bool unicode)
      : ctx_(ctx), cache_(cache), maps_(ctx), unicode_(unicode) {}

  void Resources(const PdfObject& resources, int depth) {
    if (resources.Type() != kValueDictionary) return;
    ForEachEntry(resources.Get("Font"), [&](const PdfObject& font, int32_t number) {
      Font(font, number);
    });
    if (depth >= kMaxFormDepth) return;
    ForEachEntry(resources.Get("XObject"), [&](const PdfObject& xobject, int32_t number) {
      if (xobject.Type() != kValueDictionary || (number != 0 && !forms_.insert(number).second)) {
        return;
      }
      if (NameOr(xobject, "Subtype") == "Form") Resources(xobject.Get("Resources"), depth + 1);
    });
  }

 // The resources of each annotation's appearance streams.
  void Annotations(const PdfObject& annotations) {
    if (annotations.Type() != kValueArray) return;
    const size_t count = annotations.Count();
    for (size_t i = 0; i < count; ++i) {
      const auto error = TryRun(ctx_, [&] {
        const PdfObject annotation = annotations.At(static_cast<int64_t>(i));
        if (annotation.Type() != kValueDictionary) return;
        const PdfObject appearances = annotation.Get("AP");
        if (appearances.Type() != kValueDictionary) return;
        for (const char* key : {"N", "R", "D"}) {
          const PdfObject appearance = appearances.Get(key);
          if (appearance.Type() != kValueDictionary) continue;
          if (appearance.Value().payload.container->stream_position != 0) {
            Resources(appearance.Get("Resources"), 1);
          } else {
            ForEachEntry(appearance, [&](const PdfObject& state, int32_t) {
              if (state.Type() == kValueDictionary) Resources(state.Get("Resources"), 1);
            });
          }
        }
      });
      if (error) ++failures_;
    }
  }

 private:
  // fn(resolved entry, its object number or 0) for each entry of a dictionary.
  template <class Fn>
  void ForEachEntry(const PdfObject& dictionary, Fn&& fn) {
    if (dictionary.Type() != kValueDictionary) return;
    const PdfContainer& container = *dictionary.Value().payload.container;
    const size_t count = container.Count();
    for (size_t i = 0; i + 1 < count; i += 2) {
      const PdfValue& value = const_cast<PdfContainer&>(container).values.At(i + 1);
      const int32_t number =
          value.type == kValueReference ? value.payload.reference->number : 0;
      const auto error = TryRun(ctx_, [&] { fn(ResolveReference(dictionary.WrapValue(&value)), number); });
      if (error) ++failures_;
    }
  }

  void Font(const PdfObject& font, int32_t number) {
    if (number != 0 && !fonts_.insert(number).second) return;
    if (font.Type() != kValueDictionary) return;
    std::string subtype = NameOr(font, "Subtype");
    const std::string base_font = NameOr(font, "BaseFont");
    std::string outcome;
    const auto error = TryRun(ctx_, [&] {
      const PdfFontHandle handle = LookupCachedFont(cache_, font);
      const auto* simple = dynamic_cast<const SimpleFont*>(handle.Get());
      const SimpleFont::ProgramSource source =
          simple != nullptr ? simple->Source() : SimpleFont::ProgramSource::kNone;
      const bool usable = handle && handle->IsUsable();
      std::string step = SourceName(source);
      if (const auto* type0 = dynamic_cast<const Type0Font*>(handle.Get())) {
        subtype += type0->IsCidFontType2() ? "/CIDFontType2" : "/CIDFontType0";
        step = Type0SourceName(type0->Source());
      }
      // The chain went past an embedded program it refused.
      if (handle && handle->EmbeddedProgramRejected() && step != "embedded") {
        step = "refused-embedded>" + step;
      }
      outcome = step + (usable ? " yes" : " no");
    });
    if (error && error->IsRuntime(kUnsupported)) {
      outcome = "unsupported";
    } else if (error) {
      outcome = "error " + std::to_string(error->code);
    }
    if (unicode_) outcome += " unicode " + UnicodeOutcome(font);
    std::printf("%d %s %s %s\n", number, subtype.c_str(), base_font.c_str(), outcome.c_str());
  }

  std::string UnicodeOutcome(const PdfObject& font) {
    std::string outcome;
    const auto error = TryRun(ctx_, [&] {
      const CodeMappingHandle map = LookupCachedUnicodeMap(maps_, font, cache_);
      const PdfObject to_unicode = font.Get("ToUnicode");
      const bool stream = to_unicode.Type() == kValueDictionary &&
                          to_unicode.Value().payload.container->stream_position != 0;
      outcome = stream ? "tounicode" : map->IsUnicode() ? "yes" : "no";
    });
    return error ? "error " + std::to_string(error->code) : outcome;
  }

 public:
  int failures_ = 0;

 private:
  EngineContext& ctx_;
  FontCache& cache_;
  UnicodeMapCache maps_;
  bool unicode_;
  std::set<int32_t> fonts_;
  std::set<int32_t> forms_;
};

}  // namespace

int RunFonts(EngineContext& ctx, const Arguments& arguments) {
  std::vector<std::string> rest = arguments;
  const bool unicode = TakeFlag(rest, "--unicode");
  const auto parsed = ParseDocumentArguments(rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError(kFontsUsage);
  const std::string& path = parsed->positional[0];
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  int failures = 0;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    FontCache cache(ctx, FontResources{});
    FontLister lister(ctx, cache, unicode);
    step = "counting the pages";
    const int32_t count = document->PageCount();
    for (int32_t index = 0; index < count; ++index) {
      // A page the file layer cannot find or read lists nothing; the others go on.
      const auto page_error = TryRun(ctx, [&] {
        const PdfObject page =
            document->GetObject(PageRefByIndex(*document, index)).AsDictionary();
        const OptionalObject resources = page.GetOptionalInherited("Resources");
        if (resources) lister.Resources(resources.Get(), 0);
        lister.Annotations(page.Get("Annots"));
      });
      if (page_error) {
        std::fprintf(stderr, "warning: page %d: %s %d\n", index, page_error->domain,
                     page_error->code);
      }
    }
    failures = lister.failures_;
  });
  std::fflush(stdout);
  if (error) return opener.Fail(*error, step + " of " + path);
  if (failures != 0) std::fprintf(stderr, "warning: %d entries could not be read\n", failures);
  return 0;
}

}  // namespace scryva::tool
