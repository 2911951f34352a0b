#include "pdf/io/file_data_source.h"

#include <optional>

#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"

namespace scryva {

FileDataSource::FileDataSource(EngineContext& ctx, std::u16string_view path)
    : ctx_(ctx), pages_(ctx) {
  const bool opened = CallOnMainTask(ctx, [&] { return file_.Open(path); });
  if (!opened) ThrowRuntimeError(ctx, kOutOfRange);
  const std::optional<uint64_t> size = CallOnMainTask(ctx, [&] { return file_.Size(); });
  if (!size) ThrowRuntimeError(ctx, kOutOfRange);
  length_ = *size;
}

FileDataSource::~FileDataSource() {
  // The pages go first: blocks still reading them keep them alive, not the file.
  pages_.Clear();
  // Closed here directly, whatever the task: a destructor may run while an error unwinds,
  // when switching to the main task is not allowed, and closing waits for nothing.
  file_.Close();
}

BlockHandle FileDataSource::GetBlock(uint64_t offset) {
  if (offset >= length_) return MakeEmptyBlock(ctx_);
  const uint64_t page_offset = offset & ~uint64_t{FilePage::kSize - 1};
  const size_t in_page = static_cast<size_t>(offset - page_offset);
  CountedHandle<FilePage> page = FetchPage(page_offset);
  // A file that shrank since it was opened leaves a short page: past its valid bytes there
  // is nothing to read.
  const size_t length = page->valid > in_page ? page->valid - in_page : 0;
  const uint8_t* data = page->bytes + in_page;
  return BlockHandle(ctx_, NewAccounted<FilePageBlock>(ctx_, std::move(page), data, length));
}

CountedHandle<FilePage> FileDataSource::FetchPage(uint64_t page_offset) {
  // The cache map times the load and, because the read lets other tasks run while this one
  // waits, looks the page up again before admitting it: a page another task cached
  // meanwhile wins and this one is released unadmitted.
  return pages_.FindOrLoad(static_cast<int64_t>(page_offset),
                           [&] { return LoadPage(page_offset); });
}

CacheLoad<FilePage> FileDataSource::LoadPage(uint64_t page_offset) {
  CountedHandle<FilePage> page = MakeCounted<FilePage>(ctx_);
  FilePage& target = *page;
  const std::optional<size_t> read = CallOnMainTask(ctx_, [&] {
    return file_.ReadAt(page_offset, target.bytes, FilePage::kSize);
  });
  if (!read) ThrowRuntimeError(ctx_, kOutOfRange);
  target.valid = static_cast<uint32_t>(*read);
  return CacheLoad<FilePage>{std::move(page), sizeof(FilePage)};
}

}  // namespace scryva
