// What the picture decoder targets share: run one decoder on the input and
// accept a refusal (ImageError) as the only other outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/images/codecs.h"

namespace trelvo_fuzz {

inline std::string_view AsBytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

template <typename F>
void Refusable(F&& f) {
  try {
    f();
  } catch (const trelvo::ImageError&) {
  }
}

}  // namespace trelvo_fuzz
