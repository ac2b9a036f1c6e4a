#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvtest {

// Exit status of "qpdf --check" on a file the test made (0: no errors, no warnings).
inline int qpdfCheck(const std::filesystem::path& file) {
    const std::string command = "qpdf --check '" + file.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qvtest
