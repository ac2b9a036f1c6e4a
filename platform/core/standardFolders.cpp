/*
 * Works out the user's folders from environment variables with fixed fallbacks, and creates or
 * checks a private temporary folder. The path functions only build strings and do not test whether
 * the folder exists; ensurePrivateFolder is the one that touches the disk. Nothing is cached, so
 * two calls can differ if the environment changes in between.
 */
#include "platform/core/standardFolders.h"

#include "platform/core/numberText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// An unset, empty or relative value counts as missing, which lets callers go straight to their
// fallback. Trailing slashes are cut, "/tmp//" to "/tmp", but "/" itself stays.
std::optional<std::string> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

} // namespace

std::string homeFolder() {
    if (auto home = absoluteEnv("HOME")) {
        return *home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call can return 0 with found still null when the user has no entry, so both are tested.
    // pw_dir points into buffer; the returned string copies it before buffer goes away.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

std::string documentsFolder() {
    const std::string home = homeFolder();
    // The root folder is replaced by an empty string, so the result is "/Documents" and not
    // "//Documents".
    return (home == "/" ? "" : home) + "/Documents";
}

std::string applicationSupportFolder() {
    if (auto config = absoluteEnv("XDG_CONFIG_HOME")) {
        return *config;
    }
    const std::string home = homeFolder();
    return (home == "/" ? "" : home) + "/.config";
}

std::string sharedTemporaryRoot() {
    return absoluteEnv("TMPDIR").value_or("/tmp");
}

bool ensurePrivateFolder(const std::string& path, std::uint32_t owner, std::string* error) {
    // Creating first and accepting EEXIST avoids a gap between a test for existence and the
    // creation. A folder that was already there still has to pass the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        setError(error, path + ": " + std::strerror(errno));
        return false;
    }
    // Check through a descriptor opened without following a link, so a link planted in its place
    // is refused rather than followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, path + ": not a private folder (" + std::strerror(errno) + ")");
        return false;
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer describes the very folder that was
    // opened even if the path is swapped meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_uid != owner) {
        setError(error, path + ": owned by user " + formatUnsigned(st.st_uid) + ", not by " +
                            formatUnsigned(owner));
        ok = false;
    } else if (!ok) {
        setError(error, path + ": " + std::strerror(errno));
    } else if ((st.st_mode & 077) != 0) {
        // Someone else could have put things into it while it was open.
        setError(error, path + ": open to other users");
        // The mask covers the group and other bits: 0700 & 077 is 0 and passes, while 0750 & 077
        // is 050 and is refused.
        ok = false;
    }
    ::close(fd);
    return ok;
}

std::optional<std::string> privateTemporaryFolder(std::string* error) {
    const std::string root = sharedTemporaryRoot();
    // The user id in the name keeps users who share one temporary root apart: user 1000 gets a
    // folder ending in "-1000".
    const std::string path = (root == "/" ? "" : root) + "/quorvane-" + formatUnsigned(::geteuid());
    if (!ensurePrivateFolder(path, ::geteuid(), error)) {
        return std::nullopt;
    }
    return path;
}

} // namespace plat
