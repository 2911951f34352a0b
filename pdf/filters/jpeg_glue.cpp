#include "pdf/filters/jpeg_glue.h"

#include <cstdlib>

#include <jerror.h>

namespace scryva {

namespace {

JpegDecoder* DecoderOf(j_common_ptr info) { return static_cast<JpegDecoder*>(info->client_data); }

j_common_ptr Common(JpegDecoder* decoder) {
  return reinterpret_cast<j_common_ptr>(&decoder->info);
}

void ErrorExit(j_common_ptr info) {
  JpegDecoder* decoder = DecoderOf(info);
  // While tearing down there is no glue call to return to; the library's clean-up goes on.
  if (decoder->tearing_down) return;
  decoder->callbacks->fail(decoder->owner, info->err->msg_code);
  std::longjmp(decoder->exit_point, 1);
}

// The program prints nothing: warnings and traces are dropped.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr info) {
  DecoderOf(reinterpret_cast<j_common_ptr>(info))->start_of_file = true;
}

// The library reads the owner's blocks in place. When they run out (or fail) before anything
// was read the stream is empty, an error; later the image is ended with an end-of-image
// marker, so that the library completes it with what it has.
boolean FillInput(j_decompress_ptr info) {
  JpegDecoder* decoder = DecoderOf(reinterpret_cast<j_common_ptr>(info));
  const uint8_t* data = nullptr;
  size_t length = 0;
  if (decoder->callbacks->fetch(decoder->owner, &data, &length)) {
    decoder->source.next_input_byte = data;
    decoder->source.bytes_in_buffer = length;
    decoder->start_of_file = false;
    return TRUE;
  }
  if (decoder->start_of_file) {
    decoder->errors.msg_code = JERR_INPUT_EMPTY;
    decoder->errors.error_exit(Common(decoder));
  }
  decoder->errors.msg_code = JWRN_JPEG_EOF;
  decoder->errors.emit_message(Common(decoder), -1);
  decoder->end_of_image[0] = 0xFF;
  decoder->end_of_image[1] = JPEG_EOI;
  decoder->source.next_input_byte = decoder->end_of_image;
  decoder->source.bytes_in_buffer = 2;
  decoder->start_of_file = false;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  JpegDecoder* decoder = DecoderOf(reinterpret_cast<j_common_ptr>(info));
  if (count <= 0) return;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > decoder->source.bytes_in_buffer) {
    remaining -= decoder->source.bytes_in_buffer;
    FillInput(info);
  }
  decoder->source.next_input_byte += remaining;
  decoder->source.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

void* AllocateForLibrary(j_common_ptr info, size_t size) {
  JpegDecoder* decoder = DecoderOf(info);
  if (decoder == nullptr) return std::malloc(size);
  return decoder->callbacks->allocate(decoder->owner, size);
}

void ReleaseForLibrary(j_common_ptr info, void* block) {
  JpegDecoder* decoder = DecoderOf(info);
  if (decoder == nullptr) {
    std::free(block);
  } else {
    decoder->callbacks->release(decoder->owner, block);
  }
}

}  // namespace

bool JpegCreate(JpegDecoder* decoder, void* owner, const JpegCallbacks* callbacks) {
  decoder->owner = owner;
  decoder->callbacks = callbacks;
  decoder->created = false;
  decoder->tearing_down = false;
  decoder->start_of_file = true;
  decoder->info.err = jpeg_std_error(&decoder->errors);
  decoder->errors.error_exit = &ErrorExit;
  decoder->errors.emit_message = &EmitMessage;
  decoder->errors.output_message = &OutputMessage;
  // The library keeps the client data across its set-up, so the memory hooks find the owner
  // from the first allocation on.
  decoder->info.client_data = decoder;
  if (setjmp(decoder->exit_point)) return false;
  decoder->created = true;
  jpeg_create_decompress(&decoder->info);
  decoder->source.next_input_byte = nullptr;
  decoder->source.bytes_in_buffer = 0;
  decoder->source.init_source = &InitSource;
  decoder->source.fill_input_buffer = &FillInput;
  decoder->source.skip_input_data = &SkipInput;
  decoder->source.resync_to_restart = &jpeg_resync_to_restart;
  decoder->source.term_source = &TermSource;
  decoder->info.src = &decoder->source;
  return true;
}

bool JpegReadHeader(JpegDecoder* decoder) {
  if (setjmp(decoder->exit_point)) return false;
  jpeg_read_header(&decoder->info, TRUE);
  return true;
}

bool JpegStart(JpegDecoder* decoder, unsigned scale_denominator) {
  if (setjmp(decoder->exit_point)) return false;
  decoder->info.scale_num = 1;
  decoder->info.scale_denom = scale_denominator;
  jpeg_start_decompress(&decoder->info);
  return true;
}

bool JpegReadScanline(JpegDecoder* decoder, uint8_t* row, unsigned* lines) {
  *lines = 0;
  if (setjmp(decoder->exit_point)) return false;
  JSAMPROW rows[1] = {row};
  *lines = jpeg_read_scanlines(&decoder->info, rows, 1);
  return true;
}

bool JpegFinish(JpegDecoder* decoder) {
  if (setjmp(decoder->exit_point)) return false;
  jpeg_finish_decompress(&decoder->info);
  return true;
}

void JpegDestroy(JpegDecoder* decoder) {
  if (!decoder->created) return;
  decoder->tearing_down = true;
  jpeg_destroy_decompress(&decoder->info);
  decoder->created = false;
}

}  // namespace scryva

// The library's memory comes from the engine: these replace the library's own hooks for
// small and large blocks, and find the decoder through the client data that JpegCreate sets.
// Every libjpeg object of the engine is made by JpegCreate; one without client data (none in
// the engine) gets the C heap.
extern "C" {
void* jpeg_get_small(j_common_ptr info, size_t size) {
  return scryva::AllocateForLibrary(info, size);
}
void jpeg_free_small(j_common_ptr info, void* block, size_t) {
  scryva::ReleaseForLibrary(info, block);
}
void* jpeg_get_large(j_common_ptr info, size_t size) {
  return scryva::AllocateForLibrary(info, size);
}
void jpeg_free_large(j_common_ptr info, void* block, size_t) {
  scryva::ReleaseForLibrary(info, block);
}
}
