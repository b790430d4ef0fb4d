// ConfigFile.h - the player's settings file `yardstar.toml` (TOML): where it lives and
// what it holds. Keys: privacy_policy_url (an http or https address, opened by the
// privacy-policy control), colour_blind_shapes (true: each colour's tokens and home
// column also carry their own shape) and server_url (the room service of online play,
// ws://HOST:PORT; empty: the game's own, on this machine).
// Depends on: toml++ (inside ConfigFile.cpp), app (IsWebAddress).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ys {

struct ConfigFile {
  std::string privacy_policy_url;  // empty: the control does nothing
  bool colour_blind_shapes = true;
  std::string server_url;  // empty: the embedded room service
};

struct ConfigLoad {
  ConfigFile config;                  // defaults for whatever is missing or wrong
  bool found = false;                 // the file exists and was read
  bool refused = false;               // the path is no settings file (a folder, over the size cap)
  std::vector<std::string> messages;  // one line each: a bad value, an unknown key, a parse error
};

// A settings file is a few lines; anything larger is not read.
inline constexpr size_t kMaxConfigBytes = size_t{1} << 20;

// The settings file: `$XDG_CONFIG_HOME/yardstar/yardstar.toml`, else
// `$HOME/.config/yardstar/yardstar.toml`.
[[nodiscard]] std::string DefaultConfigPath();

// Reads the file at `path`. A missing file gives the defaults with found == false; a file
// that cannot be parsed gives the defaults and one message naming the line; a folder, or
// a file (or device) with more than kMaxConfigBytes, is refused with one message.
[[nodiscard]] ConfigLoad LoadConfigFile(const std::string& path);
// The same from TOML text (`origin` names it in messages).
[[nodiscard]] ConfigLoad ParseConfig(const std::string& text, const std::string& origin);

}  // namespace ys
