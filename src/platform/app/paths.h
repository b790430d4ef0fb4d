// paths.h - where the game keeps its files on this machine.
// Depends on: nothing but the standard library.
#pragma once
#include <optional>
#include <string>

namespace ys {

// The data directory: `override` when given (the --data-dir option), else
// $XDG_DATA_HOME/yardstar, else $HOME/.local/share/yardstar.
[[nodiscard]] std::string DataDir(std::optional<std::string> override = std::nullopt);

// Creates `path` with its parents when missing and checks that files can be made in it.
// False with a one-line reason naming the folder in `error` otherwise.
[[nodiscard]] bool EnsureDir(const std::string& path, std::string& error);

}  // namespace ys
