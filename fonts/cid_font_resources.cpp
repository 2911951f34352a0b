#include "fonts/cid_font_resources.h"

#include "fonts/programs/cff_font_program.h"
#include "fonts/shared_font_program.h"
#include "pdf/io/file_data_source.h"
#include "platform/file.h"
#include "runtime/engine_error.h"
#include "runtime/engine_context.h"

namespace scryva {
namespace {

bool FileOpens(const std::u16string& path) {
  platform::ReadOnlyFile file;
  return file.Open(path);
}

}  // namespace

std::u16string CidFontFolderBesideProgram() {
  const std::u16string folder = platform::ExecutableFolder();
  if (folder.empty()) return folder;
  return folder + u"/Resources/CIDFont";
}

std::u16string CidFontResourcePath(const FontResources& resources, std::string_view name,
                                   std::u16string_view suffix) {
  std::u16string path = resources.cid_font_folder;
  if (!path.empty() && path.back() != u'/') path += u'/';
  // Each byte of the name widened to one character.
  for (const char c : name) path += static_cast<char16_t>(static_cast<uint8_t>(c));
  path += u'.';
  path += suffix;
  return path;
}

bool CidFontResourceExists(const FontResources& resources, std::string_view name) {
  if (resources.cid_font_folder.empty()) return false;
  return FileOpens(CidFontResourcePath(resources, name, u"otf")) ||
         FileOpens(CidFontResourcePath(resources, name, u"otf.zz"));
}

DataSourceHandle OpenCidFontResource(EngineContext& ctx, const FontResources& resources,
                                     std::string_view name) {
  if (resources.cid_font_folder.empty()) ThrowRuntimeError(ctx, kOutOfRange);
  if (FileOpens(CidFontResourcePath(resources, name, u"otf.zz"))) {
    ThrowRuntimeError(ctx, kUnsupported);
  }
  return MakeCounted<FileDataSource>(ctx, ctx, CidFontResourcePath(resources, name, u"otf"));
}

FontProgramHandle LookupCachedCidFontProgram(EngineContext& ctx, const FontResources& resources,
                                             std::string_view name) {
  return LookupSharedFontProgram(ctx, name, [&] {
    return FontProgramHandle(
        ctx, NewAccounted<CffFontProgram>(ctx, ctx, OpenCidFontResource(ctx, resources, name)));
  });
}

SubstituteFontChoice SubstituteFontIndex(int32_t ordering_index, bool sans) {
  const int32_t style = sans ? 0 : 1;
  switch (ordering_index) {
    case 1: return {style, 1 - style};
    case 3: return {2 + style, 2 + style};
    case 2: return {4 + style, 4 + style};
    case 4: return {6 + style, 6 + style};
    default: return {};
  }
}

FontProgramHandle FindSubstituteCidProgram(EngineContext& ctx, const FontResources& resources,
                                           int32_t ordering_index, bool sans) {
  const SubstituteFontChoice choice = SubstituteFontIndex(ordering_index, sans);
  if (choice.index < 0) return FontProgramHandle();
  for (const int32_t index : {choice.index, choice.alternative}) {
    const char* name = kCidSubstituteFonts[index];
    if (CidFontResourceExists(resources, name)) {
      return LookupCachedCidFontProgram(ctx, resources, name);
    }
    if (choice.alternative == choice.index) break;
  }
  return FontProgramHandle();
}

}  // namespace scryva
