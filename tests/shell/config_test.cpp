// config_test.cpp - the settings file: where it is looked for, good values, bad values and
// broken files, with real files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/ConfigFile.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

// Checks how the settings file is found and read, through DefaultConfigPath, LoadConfigFile and
// ParseConfig. Tests that need a file write it into a TempDir, load it, and look at the found and
// refused flags, the messages and the resulting settings. A problem is expected to give one
// message and leave defaults in place, while a missing file gives none.
struct TempDir {
  // The process id and the test name keep the folders of different tests and of parallel runs
  // apart.
  fs::path path = fs::temp_directory_path() / ("ys_config_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::create_directories(path); }
  // Runs as well when a failed ASSERT leaves the test early, so the folder goes either way.
  ~TempDir() { fs::remove_all(path); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that closes at the semicolon, so the text is on disk before the
    // path is returned.
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

TEST(ConfigFile, LooksInTheXdgConfigFolderThenUnderHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string, because the pointer from getenv may no longer be valid once the variable
  // is changed below.
  const std::string keep = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(DefaultConfigPath(), "/tmp/cfg/yardstar/yardstar.toml");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultConfigPath(), std::string(std::getenv("HOME")) + "/.config/yardstar/yardstar.toml");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(ConfigFile, AMissingFileGivesTheDefaultsQuietly) {
  TempDir d;
  const ConfigLoad c = LoadConfigFile((d.path / "none.toml").string());
  EXPECT_FALSE(c.found);
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(c.config.privacy_policy_url, "");
  EXPECT_TRUE(c.config.colour_blind_shapes);
}

TEST(ConfigFile, ReadsEverySetting) {
  TempDir d;
  // The values differ from the defaults (empty, true, empty), so a setting that was not read would
  // show.
  const ConfigLoad c = LoadConfigFile(
      d.Write("yardstar.toml", "privacy_policy_url = \"https://example.org/privacy\"\ncolour_blind_shapes = false\n"
                               "server_url = \"ws://192.168.1.20:7350\"\n"));
  EXPECT_TRUE(c.found);
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(c.config.privacy_policy_url, "https://example.org/privacy");
  EXPECT_FALSE(c.config.colour_blind_shapes);
  EXPECT_EQ(c.config.server_url, "ws://192.168.1.20:7350");
}

TEST(ConfigFile, BadValuesAndUnknownKeysAreReportedAndLeftAtTheirDefaults) {
  struct Case { const char* text; const char* message; };
  // Covers wrong schemes, wrong types, an unknown key and a port out of range: 99999 is above the
  // highest port, 65535.
  const Case cases[] = {
      {"privacy_policy_url = \"file:///etc/passwd\"\n", "privacy_policy_url must be an http or https address"},
      {"privacy_policy_url = \"javascript:alert(1)\"\n", "privacy_policy_url must be an http or https address"},
      {"privacy_policy_url = 42\n", "privacy_policy_url must be an http or https address"},
      {"colour_blind_shapes = \"no\"\n", "colour_blind_shapes must be true or false"},
      {"volume = 3\n", "unknown setting 'volume' ignored"},
      {"server_url = \"http://example.org\"\n", "server_url must be a ws://HOST:PORT address"},
      {"server_url = \"ws://host:99999\"\n", "server_url must be a ws://HOST:PORT address"},
      {"server_url = 7350\n", "server_url must be a ws://HOST:PORT address"},
  };
  for (const Case& c : cases) {
    const ConfigLoad l = ParseConfig(c.text, "cfg");
    ASSERT_EQ(l.messages.size(), 1u) << c.text;
    // Looks for the text inside the message, so whatever else the message carries does not matter.
    EXPECT_NE(l.messages[0].find(c.message), std::string::npos) << l.messages[0];
    EXPECT_EQ(l.config.privacy_policy_url, "") << c.text;
    EXPECT_TRUE(l.config.colour_blind_shapes) << c.text;
    EXPECT_EQ(l.config.server_url, "") << c.text;
  }
}

TEST(ConfigFile, ABrokenFileNamesTheLineAndKeepsTheDefaults) {
  TempDir d;
  const std::string path = d.Write("yardstar.toml", "colour_blind_shapes = false\nprivacy_policy_url = \"https://x\n");
  const ConfigLoad c = LoadConfigFile(path);
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0].rfind(path + ":2:", 0), 0u) << c.messages[0];
  EXPECT_TRUE(c.config.colour_blind_shapes) << "nothing of a broken file is used";
}

// A folder, an endless device and a file past the cap are refused in one line; a file at
// the cap is read.
TEST(ConfigFile, FoldersAndFilesPastTheCapAreRefused) {
  TempDir d;
  // The file is kMaxConfigBytes + 3 bytes long, counting "# " and the line end. It is a plain
  // comment, so only its size can be the reason for refusal.
  const std::string big = d.Write("big.toml", "# " + std::string(kMaxConfigBytes, 'x') + "\n");
  for (const std::string& path : {d.path.string(), std::string("/dev/zero"), big}) {
    SCOPED_TRACE(path);
    const ConfigLoad c = LoadConfigFile(path);
    EXPECT_TRUE(c.refused);
    EXPECT_FALSE(c.found);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].rfind(path + ": ", 0), 0u) << c.messages[0];
    EXPECT_TRUE(c.config.colour_blind_shapes);
  }
  std::string atCap = "colour_blind_shapes = false\n#";
  // Fills the file to the exact cap: the 29 characters already there, cap - 30 of 'x', and the
  // line end.
  atCap += std::string(kMaxConfigBytes - atCap.size() - 1, 'x') + "\n";
  const ConfigLoad c = LoadConfigFile(d.Write("cap.toml", atCap));
  EXPECT_FALSE(c.refused);
  EXPECT_TRUE(c.messages.empty()) << c.messages.front();
  // False is not the default, so the file at the cap was really read and used.
  EXPECT_FALSE(c.config.colour_blind_shapes);
}

}  // namespace
}  // namespace ys
