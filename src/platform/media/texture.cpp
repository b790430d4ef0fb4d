// texture.cpp - RGBA8 pictures, sprites and PNG files.
// Depends on: stb_image_write / stb_image (libstb-dev, header-only, compiled here with
// internal linkage so that no other module's copy can clash), engine log for stderr lines.
#include "platform/media/texture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

#include "platform/engine/log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ys {

// Holds pictures as rows of four-byte RGBA pixels and moves them to and from PNG. Both writing
// routes validate with CheckPicture before Encode, which does no checks itself, and collect the
// compressed bytes in memory through AppendBytes. Reading goes the other way, expanding a file to
// four channels before copying it into a new Texture. Negative sizes become 0, and a new texture
// starts with all bytes zero.
Texture::Texture(std::string n, int width, int height)
    : name(std::move(n)), width_(std::max(0, width)), height_(std::max(0, height)) {
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

void Texture::SetPixel(int x, int y, uint32_t rgba) {
  // Writes outside the picture are ignored, which also covers a texture of size 0, where pixels_
  // has no element to point at.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  // The highest byte is red: 0x11223344 is stored as 11, 22, 33, 44, whatever the machine's byte
  // order.
  p[0] = static_cast<uint8_t>(rgba >> 24);
  p[1] = static_cast<uint8_t>(rgba >> 16);
  p[2] = static_cast<uint8_t>(rgba >> 8);
  p[3] = static_cast<uint8_t>(rgba);
}

uint32_t Texture::GetPixel(int x, int y) const {
  // Outside the picture the result is 0, the same as for a pixel that was never set.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void Texture::Fill(uint32_t rgba) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, rgba);
}

std::shared_ptr<Sprite> Sprite::Whole(std::string name, std::shared_ptr<Texture> tex) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  // With no texture, w and h keep their defaults. The size has to be read here, before tex is
  // moved from below.
  if (tex) {
    s->w = tex->width();
    s->h = tex->height();
  }
  s->texture = std::move(tex);
  return s;
}

namespace {

// Checks the picture's arguments; empty string when they are sound.
std::string CheckPicture(int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return fmt::format("bad size {}x{}", width, height);
  // stb writes rows with an int stride: keep the byte count well inside int.
  if (static_cast<int64_t>(width) * height > std::numeric_limits<int>::max() / 8) return "picture too large";
  // The cap above keeps this product small; 16384x16384 is already refused, being one pixel over
  // the limit of 268435455. A 2x2 picture needs 16 bytes, and a longer buffer is accepted with its
  // tail ignored.
  const size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba.size() < need) return fmt::format("{} bytes given for {}x{} RGBA (need {})", rgba.size(), width, height, need);
  return {};
}

void AppendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  auto* bytes = static_cast<const uint8_t*>(data);
  // Appending lets the encoder deliver its output in one call or several.
  out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha) {
  std::vector<uint8_t> png;
  if (withAlpha) {
    // The last argument is the row stride in bytes, four per pixel here and three in the RGB case.
    stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, rgba.data(), width * 4);
    return png;
  }
  // RGB 24-bit: drop the alpha byte of every pixel.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // Pixel 1 is read from bytes 4 to 6 and written to bytes 3 to 5.
  for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
    rgb[i * 3 + 0] = rgba[i * 4 + 0];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  stbi_write_png_to_func(&AppendBytes, &png, width, height, 3, rgb.data(), width * 3);
  return png;
}

}  // namespace

std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha) {
  // An empty result stands for refused arguments as well as a failed encoding; WritePNG reports
  // the two apart.
  if (!CheckPicture(width, height, rgba).empty()) return {};
  return Encode(width, height, rgba, withAlpha);
}

bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha,
              std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (path.empty()) return fail("empty path");
  if (auto why = CheckPicture(width, height, rgba); !why.empty()) return fail(why);
  // Encoding is finished before the file is opened, because opening truncates it: a refused
  // picture leaves an existing file untouched.
  const std::vector<uint8_t> png = Encode(width, height, rgba, withAlpha);
  if (png.empty()) return fail("PNG encoding failed");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return fail("cannot open " + path + " for writing");
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffered bytes, so the check comes after it to catch errors that write
  // alone would not show.
  f.close();
  if (!f) return fail("write to " + path + " failed");
  return true;
}

// For callers that need no reason text: a failure goes to the log as a warning.
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha) {
  std::string why;
  if (WritePNG(path, width, height, rgba, withAlpha, &why)) return true;
  Log::StderrSink(LogLevel::Warning, "media: WritePNG: " + why);
  return false;
}

std::shared_ptr<Texture> ReadPNG(const std::string& path, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so the copy below can count on w * h * 4
  // bytes; channels receives the file's own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(path, w, h);
  std::copy(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, tex->pixels().begin());
  // The decoder's buffer is separate from the texture and must be released with its own function
  // once copied.
  stbi_image_free(data);
  return tex;
}

}  // namespace ys
