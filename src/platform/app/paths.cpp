// paths.cpp - the data directory and making sure it can be used.
// Depends on: the standard library and POSIX (getpwuid_r, access).
#include "platform/app/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ys {

namespace fs = std::filesystem;

namespace {

// An environment variable that is set to an absolute path, else empty.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};  // relative values are ignored, as XDG asks
  return v;
}

// The user's home from the password database, for when $HOME is unset.
std::string HomeFromPasswd() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::string DataDir(std::optional<std::string> override) {
  if (override && !override->empty()) return *override;
  if (std::string xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return (fs::path(xdg) / "yardstar").string();
  std::string home = AbsoluteEnv("HOME");
  if (home.empty()) home = HomeFromPasswd();
  if (home.empty()) return "yardstar-data";  // no home at all: beside the working directory
  return (fs::path(home) / ".local" / "share" / "yardstar").string();
}

bool EnsureDir(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no data directory given";
    return false;
  }
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    error = "cannot use data directory '" + path + "': " + ec.message();
    return false;
  }
  if (!fs::is_directory(path, ec)) {
    error = "cannot use data directory '" + path + "': not a directory";
    return false;
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    error = "cannot use data directory '" + path + "': " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  return true;
}

}  // namespace ys
