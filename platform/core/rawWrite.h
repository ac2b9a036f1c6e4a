#pragma once

#include <string_view>

namespace plat {

// Writes all bytes to the descriptor, retrying short writes and EINTR; false on an error.
bool writeAllToFd(int fd, std::string_view bytes);

} // namespace plat
