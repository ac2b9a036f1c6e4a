#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace plat::detail {

// "${TMPDIR:-/tmp}/quorvane-<uid>/<sub>", created mode 0700 when missing. nullopt unless every
// level below TMPDIR is a real folder (no symlink) owned by this user with no access for others.
std::optional<std::filesystem::path> userPrivateFolder(std::string_view sub);

} // namespace plat::detail
