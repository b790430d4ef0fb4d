// Textures and PNG files: pixel packing, RGB and RGBA round trips, bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/media/texture.h"

using namespace ys;

namespace {

// Checks the in-memory picture type and the PNG writer, encoder and reader through three
// independent tests. The file tests write into a directory named after the process id, so test
// processes running at once do not share files, and each removes it as its last step. The round
// trip writes a known pattern, looks at the raw header bytes without the help of the reader, then
// reads the picture back and compares it pixel by pixel.
std::filesystem::path TempDir() {
  auto d = std::filesystem::temp_directory_path() / ("ys_media_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Width and height differ so that swapping them shows. Alpha runs from 40 to 46, never 255, so a
// lost alpha channel is noticeable; pixel (4,2) is red 200, green 200, blue 127, alpha 46.
Texture Pattern() {
  Texture t("p", 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      t.SetPixel(x, y, (uint32_t(x * 50) << 24) | (uint32_t(y * 100) << 16) | (0x7Fu << 8) | uint32_t(40 + x + y));
  return t;
}

TEST(TextureTest, PixelsPackAsRGBAAndIgnoreOutOfRange) {
  Texture t("t", 2, 2);
  EXPECT_EQ(t.pixels().size(), 16u);
  t.SetPixel(1, 0, 0x11223344);
  EXPECT_EQ(t.GetPixel(1, 0), 0x11223344u);
  // Pixel (1,0) starts at byte 4, with the top byte of the packed value first: red 0x11 at 4,
  // alpha 0x44 at 7.
  EXPECT_EQ(t.pixels()[4], 0x11);
  EXPECT_EQ(t.pixels()[7], 0x44);
  // Without a bounds check these two writes would land in the flat buffer as pixels (0,1) and
  // (1,0).
  t.SetPixel(2, 0, 0xFFFFFFFF);
  t.SetPixel(-1, 1, 0xFFFFFFFF);
  EXPECT_EQ(t.GetPixel(5, 5), 0u);
  t.Fill(0x01020304);
  EXPECT_EQ(t.GetPixel(0, 1), 0x01020304u);
  Texture empty("e", -4, 3);
  EXPECT_EQ(empty.width(), 0);
  EXPECT_TRUE(empty.pixels().empty());
  auto s = Sprite::Whole("s", std::make_shared<Texture>("w", 7, 9));
  EXPECT_EQ(s->w, 7);
  EXPECT_EQ(s->h, 9);
}

TEST(TextureTest, PngRoundTripRgbByDefaultAndRgba) {
  const auto dir = TempDir();
  const Texture t = Pattern();
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha);
    const auto path = dir / (alpha ? "rgba.png" : "rgb.png");
    ASSERT_TRUE(WritePNG(path.string(), t.width(), t.height(), t.pixels(), alpha));
    const auto bytes = ReadBytes(path);
    // The 8 signature bytes and the 25 of the IHDR chunk make 33, so the fixed indexes below stay
    // inside the data.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // IHDR: width, height, bit depth 8, colour type 2 (RGB) or 6 (RGBA).
    EXPECT_EQ(bytes[19], 5);
    // Sizes are stored as four bytes, high byte first, so a small height sits in the last one.
    EXPECT_EQ(bytes[23], 3);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], alpha ? 6 : 2);
    std::string err;
    auto back = ReadPNG(path.string(), &err);
    ASSERT_TRUE(back) << err;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // An RGB file carries no alpha and must read back opaque: pixel (0,0), 0x00007F28, is
        // expected as 0x00007FFF.
        const uint32_t want = alpha ? t.GetPixel(x, y) : (t.GetPixel(x, y) | 0xFF);
        EXPECT_EQ(back->GetPixel(x, y), want) << x << "," << y;
      }
  }
  // An existing file is overwritten.
  const auto path = dir / "rgb.png";
  // The new picture has another size than the 5 by 3 one already there, so reading width 1 proves
  // the replacement.
  Texture red("r", 1, 1);
  red.Fill(0xFF0000FF);
  ASSERT_TRUE(WritePNG(path.string(), 1, 1, red.pixels()));
  EXPECT_EQ(ReadPNG(path.string())->width(), 1);
  std::filesystem::remove_all(dir);
}

TEST(TextureTest, BadPicturesAndPathsFailWithAReason) {
  const auto dir = TempDir();
  std::vector<uint8_t> four(4 * 4, 0);
  struct Case {
    std::string path;
    int w, h;
    size_t bytes;
    const char* why;
  } cases[] = {
      {(dir / "a.png").string(), 0, 4, 16, "bad size"},
      {(dir / "b.png").string(), 2, 3, 16, "need 24"},
      {(dir / "no" / "such" / "dir.png").string(), 2, 2, 16, "cannot open"},
      {"", 2, 2, 16, "empty path"},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> px(k.bytes, 0);
    std::string err;
    EXPECT_FALSE(WritePNG(k.path, k.w, k.h, px, false, &err)) << k.path;
    EXPECT_NE(err.find(k.why), std::string::npos) << err;
  }
  // The refused size must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
  // The encoder has no error text here; an empty result is the failure, as 16 bytes cannot fill 2
  // x 3 x 4 = 24.
  EXPECT_TRUE(EncodePNG(2, 3, four).empty());
  // Reading a file that is not a picture fails cleanly.
  std::ofstream(dir / "junk.png") << "not a png";
  std::string err;
  EXPECT_EQ(ReadPNG((dir / "junk.png").string(), &err), nullptr);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(ReadPNG((dir / "missing.png").string()), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
