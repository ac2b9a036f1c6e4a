#pragma once

#include <string>

#include <sys/types.h>

// Names and modes of the files written beside a target before they take its place.
namespace plat::detail {

// A name beside path that nothing uses yet, for a temporary or a set-aside item: a hidden
// ".NAME" + tag + a random suffix in the same folder.
std::string sideName(const std::string& path, const char* tag);
void fsyncFolderOf(const std::string& path);

} // namespace plat::detail
