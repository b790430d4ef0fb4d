// app_test.cpp - the yardstar program itself, run as a player or a script would: --demo with
// offscreen pictures at chosen frames, a chosen match, the settings file, and misuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/texture.h"
#include "screens/screen_fixture.h"

extern char** environ;

namespace ys::screens {
namespace {

namespace fs = std::filesystem;

// YS_BINARY_DIR must be a string literal supplied when the test is built. The path is absolute or
// relative just as given there, and the program is started from it directly.
const std::string kProgram = std::string(YS_BINARY_DIR) + "/apps/yardstar";

// The code stays -1 when the program can't be started or is ended by a signal, so neither can be
// taken for the 0 or 2 that the tests expect.
struct RunResult {
  int code = -1;
  std::string err;
};

// Runs the program with `args` and the given environment additions; standard error is kept.
RunResult RunProgram(const std::vector<std::string>& args, const fs::path& dir) {
  // Owns the argument strings for the whole call. It is filled completely before any pointer is
  // taken, because growing the vector could move the strings and leave argv pointing at freed
  // memory.
  std::vector<std::string> all = {kProgram};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  // posix_spawn finds the end of the list by this null entry; the environment list below needs one
  // too.
  argv.push_back(nullptr);
  const std::string errPath = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard error goes to a file that is emptied on each run, so one run's messages never mix
  // with the last one's. Standard output is thrown away.
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // A config folder of the test's own, so no real settings file is read.
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config").string(), "HOME=" + dir.string(),
                                  "PATH=/usr/bin:/bin"};
  // This list replaces the environment instead of adding to it, so the program sees just these
  // three variables and no display setting from the caller.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  RunResult r;
  if (posix_spawn(&pid, kProgram.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // Waits for the program to end, so its messages are complete before the file is read below.
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  std::ifstream in(errPath);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

class App : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns before dir_ is set. TearDown still runs after a skip, which is why it
    // checks for an empty path before removing anything.
    if (!fs::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
    // The process id and the test name keep the folders of tests running at the same time apart.
    dir_ = fs::temp_directory_path() / ("ys_app_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  [[nodiscard]] std::string P(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The pixel at a canvas point of a 540 x 960 picture.
Rgb PixelAt(const Texture& t, glm::vec2 canvas) {
  // The canvas has its centre at 0,0 with y upwards and is twice the picture's size. The point
  // -240,160 becomes x = 270 - 120 = 150 and y = 480 - 80 = 400.
  const int x = static_cast<int>(270 + canvas.x * 0.5f), y = static_cast<int>(480 - canvas.y * 0.5f);
  const uint32_t p = t.GetPixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

TEST_F(App, DemoWritesAPictureAtEachListedFrameWithNoDisplay) {
  const RunResult r = RunProgram({"--demo", "--offscreen", P("shot.png"), "--shot-at", "1,900", "--seed", "5",
                            "--colour", "Yellow", "--data-dir", P("data")},
                           dir_);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  // The frame number goes in before the extension, so shot.png turns into shot-1.png and
  // shot-900.png.
  auto first = ReadPNG(P("shot-1.png"), &error);
  auto later = ReadPNG(P("shot-900.png"), &error);
  ASSERT_TRUE(first && later) << error;
  EXPECT_EQ(first->width(), 540);
  EXPECT_EQ(first->height(), 960);
  EXPECT_FALSE(fs::exists(P("shot.png"))) << "only the listed frames are written";
  // Frame 1: the mode choice; frame 900: the demo's match, Yellow in the bottom-left corner.
  EXPECT_TRUE(Near(PixelAt(*first, {-240, 160}), {41, 171, 97})) << PixelAt(*first, {-240, 160});
  // Corner 0 is the local player's, so it shows the chosen Yellow, and corner 1 shows the next
  // seat's Blue.
  EXPECT_TRUE(Near(PixelAt(*later, YardCorner(0)), kColour[board::kYellow])) << PixelAt(*later, YardCorner(0));
  EXPECT_TRUE(Near(PixelAt(*later, YardCorner(1)), kColour[board::kBlue]));
}

TEST_F(App, TheSettingsFileIsReadAndBadEntriesAreReported) {
  // RunProgram points XDG_CONFIG_HOME at this config folder, so the file is found without a
  // --config option.
  fs::create_directories(dir_ / "config" / "yardstar");
  // The stream is a temporary that closes at the end of the statement, so the settings are on disk
  // before the program starts.
  std::ofstream(dir_ / "config" / "yardstar" / "yardstar.toml")
      << "privacy_policy_url = \"ftp://example.org\"\ncolour_blind_shapes = false\n";
  const RunResult r = RunProgram({"--offscreen", P("s.png"), "--frames", "2", "--data-dir", P("data")}, dir_);
  // A bad entry is reported but doesn't stop the program, unlike a bad option, which ends it with
  // 2.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("privacy_policy_url must be an http or https address"), std::string::npos) << r.err;
}

TEST_F(App, MisuseExitsWithOneLineReasons) {
  struct Case { std::vector<std::string> args; const char* reason; };
  // Each case breaks one rule. "5,x" comes with --offscreen so that the missing-option rule
  // doesn't answer first, and its valid first number shows that every entry in the list is
  // checked.
  const Case cases[] = {
      {{"--players", "3"}, "--players must be 2 or 4"},
      {{"--mode", "online"}, "--mode must be computer or local"},
      {{"--colour", "Purple"}, "--colour must be Red, Green, Yellow or Blue"},
      {{"--shot-at", "5"}, "--shot-at needs --offscreen"},
      {{"--offscreen", P("x.png"), "--shot-at", "5,x"}, "--shot-at takes frame numbers"},
      {{"--privacy-url", "javascript:alert(1)"}, "--privacy-url must be an http or https address"},
      {{"--config", P("missing.toml")}, "no settings file at"},
      {{"--no-such-option"}, "no-such-option"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunProgram(c.args, dir_);
    EXPECT_EQ(r.code, 2) << c.reason;
    // Looks for the reason anywhere in the output, so the wording around it may change freely.
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // Asking for help is not misuse, so it must end with 0.
  const RunResult help = RunProgram({"--help"}, dir_);
  EXPECT_EQ(help.code, 0);
}

}  // namespace
}  // namespace ys::screens
