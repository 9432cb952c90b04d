// The JPEG decoder, its header reader and the EXIF orientation. The first
// byte picks the minimum size, so that scaled decodes are covered too.
#include "core/images/codec_internal.h"
#include "fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int min = data[0] & 0x3F;
  const std::string_view bytes = trelvo_fuzz::AsBytes(data + 1, size - 1);
  trelvo_fuzz::Refusable([&] { trelvo::image_codec::ReadJpegSize(bytes); });
  trelvo_fuzz::Refusable([&] { trelvo::image_codec::DecodeJpeg(bytes, min, min / 2); });
  return 0;
}
