// WebP, HEIC and AVIF through the format dispatch of DecodeImage.
#include "fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  trelvo_fuzz::Refusable([&] { trelvo::DecodeImage(trelvo_fuzz::AsBytes(data, size)); });
  return 0;
}
