// ConfigFile.cpp - reading yardstar.toml with toml++; every bad entry is reported in one
// line and replaced by its default. Depends on: toml++, app (IsWebAddress).
#include "shell/ConfigFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <toml++/toml.h>

#include "platform/app/app.h"
#include "platform/app/opener.h"
#include "platform/net/ws_client.h"

namespace ys {

// Turns a settings path into a ConfigLoad that holds the values and any complaints about them.
// LoadConfigFile reads a bounded amount of the file and hands the text to ParseConfig, which
// overwrites a default only when an entry passes its check. Problems come back as messages for the
// caller to show, and `refused` marks a folder or an oversized file. An environment variable that
// is set but empty counts as unset when the default path is built.
std::string DefaultConfigPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/yardstar/yardstar.toml";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/yardstar/yardstar.toml";
}

// `origin` only labels the messages; the text may come from anywhere. `found` is set before
// parsing, so it stays true even when the syntax is bad.
ConfigLoad ParseConfig(const std::string& text, const std::string& origin) {
  ConfigLoad out;
  out.found = true;
  toml::table t;
  try {
    t = toml::parse(text, origin);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    out.messages.push_back(origin + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                           std::string(e.description()) + "; using the default settings");
    // One syntax error drops the whole text, valid entries above it included, since `t` is filled
    // only by a complete parse.
    return out;
  }
  for (auto&& [key, node] : t) {
    const std::string k(key.str());
    if (k == "privacy_policy_url") {
      const auto* s = node.as_string();
      if (s && App::IsWebAddress(s->get())) out.config.privacy_policy_url = s->get();
      else
        out.messages.push_back(origin + ": privacy_policy_url must be an http or https address; ignored");
    } else if (k == "colour_blind_shapes") {
      if (const auto* b = node.as_boolean()) out.config.colour_blind_shapes = b->get();
      else out.messages.push_back(origin + ": colour_blind_shapes must be true or false; ignored");
    } else if (k == "server_url") {
      const auto* s = node.as_string();
      // Filled by ParseWsUrl and then dropped: the address is kept as written.
      std::string host, port, path;
      if (s && ParseWsUrl(s->get(), host, port, path)) out.config.server_url = s->get();
      else out.messages.push_back(origin + ": server_url must be a ws://HOST:PORT address; ignored");
    } else {
      out.messages.push_back(origin + ": unknown setting '" + Printable(k) + "' ignored");
    }
  }
  return out;
}

ConfigLoad LoadConfigFile(const std::string& path) {
  std::error_code ec;
  // With `ec` a missing path yields false instead of throwing, and falls through to the open
  // below.
  if (std::filesystem::is_directory(path, ec)) {
    ConfigLoad out;
    out.refused = true;
    out.messages.push_back(path + ": is a folder, not a settings file");
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // Read one byte past the cap, so a file (or /dev/zero) that goes on is seen to.
  std::string text(kMaxConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eof and fail but not bad, so this catches real read errors
  // only.
  if (in.bad()) {
    ConfigLoad out;
    out.messages.push_back(path + ": cannot be read; using the default settings");
    return out;
  }
  // Cuts the unused zero bytes, which would otherwise reach the parser.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxConfigBytes) {
    ConfigLoad out;
    out.refused = true;
    out.messages.push_back(path + ": larger than 1 MiB, not a settings file");
    return out;
  }
  return ParseConfig(text, path);
}

}  // namespace ys
