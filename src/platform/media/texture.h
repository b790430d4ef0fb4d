// texture.h - RGBA8 pictures and sprites cut from them. Art is generated at start-up and
// registered in the World's Resources by name.
// Depends on: GLM.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace ys {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color RGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  bool operator==(const Color&) const = default;
};

class Texture {
 public:
  Texture(std::string name, int width, int height);
  std::string name;
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // Row-major RGBA, row 0 at the top.
  [[nodiscard]] std::vector<uint8_t>& pixels() { return pixels_; }
  [[nodiscard]] const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, uint32_t rgba);
  [[nodiscard]] uint32_t GetPixel(int x, int y) const;
  // Bumped after a change so that the host re-uploads the picture.
  void MarkChanged() { ++version_; }
  [[nodiscard]] uint64_t version() const { return version_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  // Region of the texture in pixels (x, y from the top left, width, height).
  int x = 0, y = 0, w = 0, h = 0;
  static std::shared_ptr<Sprite> Whole(std::string name, std::shared_ptr<Texture> tex);
};

// Writes RGB 24-bit PNG (alpha dropped) or RGBA; false with a logged reason on failure.
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha = false);

}  // namespace ys
