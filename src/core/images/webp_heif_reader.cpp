// WebP through libwebp and HEIC/AVIF through libheif. Both are only read:
// photos in these formats enter a site converted to JPEG or PNG.
#include <cstring>
#include <memory>

#include <libheif/heif.h>
#include <webp/decode.h>

#include "core/images/codec_internal.h"

namespace trelvo::image_codec {

// ---- WebP ----

namespace {

WebPBitstreamFeatures WebPFeatures(std::string_view bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(Bytes(bytes), bytes.size(), &features) != VP8_STATUS_OK) ThrowDamaged();
  CheckPictureSize(features.width, features.height);
  if (features.has_animation) throw ImageError(msg::kAnimatedWebp);
  return features;
}

}  // namespace

ImageSize ReadWebPSize(std::string_view bytes) {
  const WebPBitstreamFeatures f = WebPFeatures(bytes);
  return {f.width, f.height};
}

Image DecodeWebP(std::string_view bytes) {
  const WebPBitstreamFeatures f = WebPFeatures(bytes);
  Image image(f.width, f.height);
  // Opaque WebP pictures come out with alpha 255 everywhere.
  if (!WebPDecodeRGBAInto(Bytes(bytes), bytes.size(), image.pixels.data(), image.pixels.size(), image.width * 4))
    ThrowDamaged();
  return image;
}

// ---- HEIF (HEIC and AVIF) ----

namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};

struct PrimaryImage {
  std::unique_ptr<heif_context, ContextFree> context;
  std::unique_ptr<heif_image_handle, HandleRelease> handle;
  int width = 0, height = 0;  // after the rotation and mirroring the file asks for
};

// Parses the boxes (the data must outlive the result) and finds the primary
// image; its size is known without decoding anything.
PrimaryImage OpenPrimaryImage(std::string_view bytes) {
  PrimaryImage p;
  p.context.reset(heif_context_alloc());
  if (!p.context) ThrowDamaged();
  if (heif_context_read_from_memory_without_copy(p.context.get(), bytes.data(), bytes.size(), nullptr).code !=
      heif_error_Ok)
    ThrowDamaged();
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(p.context.get(), &handle).code != heif_error_Ok || !handle)
    ThrowDamaged();
  p.handle.reset(handle);
  p.width = heif_image_handle_get_width(handle);
  p.height = heif_image_handle_get_height(handle);
  CheckPictureSize(p.width, p.height);
  return p;
}

}  // namespace

ImageSize ReadHeifSize(std::string_view bytes) {
  const PrimaryImage p = OpenPrimaryImage(bytes);
  return {p.width, p.height};
}

Image DecodeHeif(std::string_view bytes) {
  PrimaryImage p = OpenPrimaryImage(bytes);
  // libheif applies the file's rotation, mirroring and cropping by default.
  heif_image* decoded = nullptr;
  const heif_error error =
      heif_decode_image(p.handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
  std::unique_ptr<heif_image, ImageRelease> owned(decoded);
  if (error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype)
    throw ImageError(msg::kHeifCompression);
  if (error.code != heif_error_Ok || !decoded) ThrowDamaged();
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  CheckPictureSize(width, height);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (!plane || stride < width * 4) ThrowDamaged();
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.row(y), plane + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
  return image;
}

}  // namespace trelvo::image_codec
