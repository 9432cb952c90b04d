// The BMP decoder and its header reader.
#include "core/images/codec_internal.h"
#include "fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = trelvo_fuzz::AsBytes(data, size);
  trelvo_fuzz::Refusable([&] { trelvo::image_codec::ReadBmpSize(bytes); });
  trelvo_fuzz::Refusable([&] { trelvo::image_codec::DecodeBmp(bytes); });
  return 0;
}
