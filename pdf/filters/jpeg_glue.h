#pragma once
// libjpeg behind functions that return instead of jumping.
//
// The library reports errors through its error exit, which must not return. Ours records the
// library's message code with the owner and longjmps back to the setjmp in the glue function
// that made the library call; the function then returns false. These functions hold no C++
// object with a destructor between their setjmp and the library call, and the owner's
// callbacks return normally, so neither a longjmp nor a C++ exception ever crosses C++ frames
// or the library.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

namespace scryva {

// What the glue needs from its owner. None of these may throw: errors are kept by the owner
// and raised once the glue function has returned.
struct JpegCallbacks {
  // The next input bytes; false when there are none (the input ended or failed).
  bool (*fetch)(void* owner, const uint8_t** data, size_t* length);
  // The library failed with `message_code`; called before the jump back.
  void (*fail)(void* owner, int message_code);
  // The library's memory; null when none can be had.
  void* (*allocate)(void* owner, size_t size);
  void (*release)(void* owner, void* block);
};

// One decompressor with its error and source managers. It must stay at one address from
// JpegCreate to JpegDestroy.
struct JpegDecoder {
  jpeg_error_mgr errors;
  jpeg_decompress_struct info;
  jpeg_source_mgr source;
  std::jmp_buf exit_point;
  void* owner;
  const JpegCallbacks* callbacks;
  bool created;
  bool tearing_down;
  bool start_of_file;
  JOCTET end_of_image[2];
};

// Each returns false when the library failed; the owner's fail callback has then run.
bool JpegCreate(JpegDecoder* decoder, void* owner, const JpegCallbacks* callbacks);
// Reads the header up to the first scan; a stream without an image fails.
bool JpegReadHeader(JpegDecoder* decoder);
// Starts decompression with rows reduced by 1 / `scale_denominator`.
bool JpegStart(JpegDecoder* decoder, unsigned scale_denominator);
// Reads the next scanline into `row`; `lines` is 1, or 0 when the library gave none.
bool JpegReadScanline(JpegDecoder* decoder, uint8_t* row, unsigned* lines);
bool JpegFinish(JpegDecoder* decoder);
// Releases everything; the error exit does nothing from here on.
void JpegDestroy(JpegDecoder* decoder);

}  // namespace scryva
