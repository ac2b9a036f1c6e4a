/*
 * Finds unused hidden names beside a given path, and flushes the path's folder to disk so that a
 * name created or renamed there survives a crash.
 */
#include "platform/core/detail/sideFiles.h"

#include "platform/core/fileSystem.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::detail {

namespace {

std::string randomSuffix() {
    // One engine per thread, so concurrent calls need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        out.push_back(kChars[engine() % (sizeof(kChars) - 1)]);
    }
    return out;
}

} // namespace

std::string sideName(const std::string& path, const char* tag) {
    const std::string folder = folderName(path);
    const std::string prefix = (folder == "/" ? "" : folder) + "/." + baseName(path) + tag;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + randomSuffix();
        struct stat st {};
        // lstat doesn't follow links, so even a dangling symlink counts as taken. The name is only
        // found free, not reserved.
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) {
            return candidate;
        }
    }
    return prefix + randomSuffix();
}

void fsyncFolderOf(const std::string& path) {
    const int fd = ::open(folderName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace plat::detail
