// GIF through giflib 5, record by record rather than with DGifSlurp: only the
// first frame is wanted, and DGifSlurp would allocate every frame at its
// declared size before we could check it. The frame is placed on a canvas of
// the logical screen, transparent where the frame does not cover it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "core/images/codec_internal.h"

namespace trelvo::image_codec {

namespace {

struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

// giflib treats a short read as the end of the data, which it reports as an
// error; so a truncated file fails where it ends.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), r->size - r->pos);
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// The first frame's placement and what the graphic control extension before
// it says about transparency.
struct FirstFrame {
  GifPtr gif;
  MemoryReader reader{};
  int transparentIndex = NO_TRANSPARENT_COLOR;
  int left = 0, top = 0, width = 0, height = 0;
  std::int64_t canvasWidth = 0, canvasHeight = 0;
};

// Opens the file and reads records up to the first image descriptor, leaving
// giflib at the start of that frame's pixel data.
void ReadToFirstFrame(std::string_view bytes, FirstFrame& f) {
  f.reader = {Bytes(bytes), bytes.size(), 0};
  int error = 0;
  f.gif.reset(DGifOpen(&f.reader, ReadFromMemory, &error));
  if (!f.gif) ThrowDamaged();
  GifFileType* gif = f.gif.get();
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) ThrowDamaged();
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type == TERMINATE_RECORD_TYPE) ThrowDamaged();  // a GIF without any picture
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) ThrowDamaged();
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) f.transparentIndex = gcb.TransparentColor;
    }
    while (block) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) ThrowDamaged();
    }
  }
  if (DGifGetImageDesc(gif) != GIF_OK) ThrowDamaged();
  const GifImageDesc& desc = gif->Image;
  f.left = desc.Left;
  f.top = desc.Top;
  f.width = desc.Width;
  f.height = desc.Height;
  CheckPictureSize(f.width, f.height);
  // Some writers leave the logical screen smaller than the frame (or 0 × 0):
  // the canvas grows to hold the whole frame, as browsers show it.
  f.canvasWidth = std::max<std::int64_t>(gif->SWidth, std::int64_t{f.left} + f.width);
  f.canvasHeight = std::max<std::int64_t>(gif->SHeight, std::int64_t{f.top} + f.height);
  CheckPictureSize(f.canvasWidth, f.canvasHeight);
}

}  // namespace

ImageSize ReadGifSize(std::string_view bytes) {
  FirstFrame f;
  ReadToFirstFrame(bytes, f);
  return {static_cast<int>(f.canvasWidth), static_cast<int>(f.canvasHeight)};
}

Image DecodeGif(std::string_view bytes) {
  FirstFrame f;
  ReadToFirstFrame(bytes, f);
  GifFileType* gif = f.gif.get();
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) ThrowDamaged();

  std::vector<GifPixelType> indices(static_cast<std::size_t>(f.width) * f.height);
  auto readRow = [&](int y) {
    if (DGifGetLine(gif, indices.data() + static_cast<std::size_t>(y) * f.width, f.width) != GIF_OK) ThrowDamaged();
  };
  if (gif->Image.Interlace) {
    // Rows come in four passes: every 8th from 0, every 8th from 4, every
    // 4th from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < f.height; y += kStep[pass]) readRow(y);
  } else {
    for (int y = 0; y < f.height; ++y) readRow(y);
  }

  Image image(static_cast<int>(f.canvasWidth), static_cast<int>(f.canvasHeight));  // transparent black
  for (int y = 0; y < f.height; ++y) {
    std::uint8_t* dst = image.row(f.top + y) + static_cast<std::size_t>(f.left) * 4;
    const GifPixelType* src = indices.data() + static_cast<std::size_t>(y) * f.width;
    for (int x = 0; x < f.width; ++x, dst += 4) {
      const int index = src[x];
      if (index == f.transparentIndex) continue;
      // An index past the colour map shows black, as browsers show it.
      if (index < map->ColorCount) {
        const GifColorType& c = map->Colors[index];
        dst[0] = c.Red; dst[1] = c.Green; dst[2] = c.Blue;
      }
      dst[3] = 255;
    }
  }
  return image;
}

}  // namespace trelvo::image_codec
