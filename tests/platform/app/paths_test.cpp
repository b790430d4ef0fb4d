// The data directory and EnsureDir.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/app/paths.h"
#include "platform/prefs/temp_dir.h"

using namespace ys;

namespace {

// Sets (or unsets, with nullptr) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copy the old value into a string before changing anything, because setenv and unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    // A variable that was unset left old_ empty and is unset again, which differs from restoring
    // an empty string.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(Paths, DataDirChoosesOverrideThenXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> override;
    std::string want;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", std::nullopt, "/x/data/yardstar"},
      {"/x/data", "/home/u", std::string("/my/dir"), "/my/dir"},
      {"/x/data", "/home/u", std::string(""), "/x/data/yardstar"},  // an empty override is none
      {nullptr, "/home/u", std::nullopt, "/home/u/.local/share/yardstar"},
      {"", "/home/u", std::nullopt, "/home/u/.local/share/yardstar"},
      {"relative/data", "/home/u", std::nullopt, "/home/u/.local/share/yardstar"},  // XDG ignores relative
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Both guards die at the end of each iteration, so no case sees the values of the one before
    // it.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(DataDir(c.override), c.want);
  }
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  EnvVar home("HOME", nullptr);
  EXPECT_FALSE(DataDir().empty());  // falls back to the password database or a local folder
}

TEST(Paths, EnsureDirCreatesParentsAndAcceptsExisting) {
  TempDir tmp;
  std::string error;
  const std::string dir = tmp / "one/two/three";
  EXPECT_TRUE(EnsureDir(dir, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(EnsureDir(dir, error)) << error;
}

TEST(Paths, EnsureDirNamesTheFolderItCannotUse) {
  TempDir tmp;
  { std::ofstream(tmp / "file") << "x"; }
  // The first path is a regular file and the second lies beneath one, so neither can become a
  // directory. For the second, the error must still quote the whole requested path, not just the
  // parent that blocks it.
  for (const std::string& dir : {tmp / "file", tmp / "file/sub"}) {
    std::string error;
    EXPECT_FALSE(EnsureDir(dir, error));
    EXPECT_NE(error.find("'" + dir + "'"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(EnsureDir("", error));
  EXPECT_FALSE(error.empty());
}
