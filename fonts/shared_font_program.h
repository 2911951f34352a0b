#pragma once
// Font programs made from data outside any document (installed files, built-in data): parsed
// once per engine and shared by every font that draws with them, as entries of the context's
// named font cache. An entry is charged the program's size, follows it as its caches grow,
// and may be purged once no font holds the program.

#include <string_view>

#include "fonts/programs/font_program.h"
#include "runtime/engine_context.h"
#include "runtime/named_object_cache.h"

namespace scryva {

// Links a program that has just entered the named cache under `key` to its entry.
void LinkSharedFontProgram(EngineContext& ctx, FontProgram& program, std::string_view key);

// The program cached under `key`, or the one `load()` makes (a FontProgramHandle; empty caches
// nothing), cached. Errors of the load reach the caller with nothing cached. Keys of programs
// from files or built-in data start with a NUL byte, which no font name holds, so that they
// never meet the CIDFont resources cached by their names.
template <class Load>
FontProgramHandle LookupSharedFontProgram(EngineContext& ctx, std::string_view key, Load&& load) {
  CountedObject* created = nullptr;
  CountedHandle<CountedObject> cached = ctx.FontCache().FindOrLoad(key, [&] {
    CacheLoad<CountedObject> entry;
    FontProgramHandle program = load();
    if (!program) return entry;
    entry.byte_cost = program->MemorySize();
    created = program.Get();
    entry.value = std::move(program);
    return entry;
  });
  FontProgramHandle program(ctx, static_cast<FontProgram*>(cached.Get()));
  // Only the program that entered the cache: a nested load may have cached the key first.
  if (program && cached.Get() == created) LinkSharedFontProgram(ctx, *program, key);
  return program;
}

}  // namespace scryva
