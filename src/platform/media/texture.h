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
  // Pixels packed as 0xRRGGBBAA. Writes outside the picture are ignored; reads outside it
  // give 0 (transparent black).
  void SetPixel(int x, int y, uint32_t rgba);
  [[nodiscard]] uint32_t GetPixel(int x, int y) const;
  // Fills the whole picture with one packed colour.
  void Fill(uint32_t rgba);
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
  // Edges that keep their shape when the sprite is stretched (left, bottom, right, top, in
  // pixels): a rounded face keeps round corners at any size. Zero stretches the whole.
  glm::vec4 border{0.0f};
  static std::shared_ptr<Sprite> Whole(std::string name, std::shared_ptr<Texture> tex);
};

// Receives the sprite frames of an Animator on the same object (the Image implements it).
class SpriteFrameTarget {
 public:
  virtual ~SpriteFrameTarget() = default;
  virtual void SetAnimatedSprite(const std::shared_ptr<Sprite>& sprite) = 0;
};

// Writes RGB 24-bit PNG (alpha dropped) or RGBA; false with a logged reason on failure.
// `rgba` is row-major RGBA8 with row 0 at the top and must hold width*height*4 bytes. The
// reason goes to standard error (there is no World here); the second form hands it back.
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha = false);
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha,
              std::string* error);
// Encodes PNG into memory (empty on bad arguments).
[[nodiscard]] std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha = false);
// Reads a PNG into an RGBA texture named after the path;
// nullptr with `error` set when the file is missing or not a picture.
[[nodiscard]] std::shared_ptr<Texture> ReadPNG(const std::string& path, std::string* error = nullptr);

}  // namespace ys
