#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The user's folders on Linux, read from the environment at each call (tests change it).
namespace plat {

// $HOME, else the password database's home folder, else "/".
std::string homeFolder();
// ~/Documents.
std::string documentsFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string applicationSupportFolder();
// $TMPDIR when it is an absolute path, else /tmp; without a trailing "/".
std::string sharedTemporaryRoot();

// The user's private temporary folder ${TMPDIR:-/tmp}/quorvane-<uid>, created with mode 0700.
// An existing folder is used only when it is a real folder (no link) owned by the user with no
// access for others. nullopt (reason in error) otherwise.
std::optional<std::string> privateTemporaryFolder(std::string* error = nullptr);

// The check under privateTemporaryFolder for any path and owner: creates the folder (mode 0700)
// when missing and refuses one that is a link, no folder, owned by someone other than owner, or
// open to group or others.
bool ensurePrivateFolder(const std::string& path, std::uint32_t owner,
                         std::string* error = nullptr);

} // namespace plat
