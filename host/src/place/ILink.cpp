/*
 * Judges a link by its file on disk, with embedded links counted as present and unmodified without
 * looking at any file.
 */
#include "host/ILink.h"

#include <sys/stat.h>

namespace host {

bool ILink::FileTime(const std::string& path, int64_t& seconds) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

ILink::ResourceState ILink::GetResourceState() const {
    if (IsEmbedded()) {
        return kAvailable;
    }
    int64_t seconds = 0;
    return FileTime(path_, seconds) ? kAvailable : kMissing;
}

ILink::ResourceModificationState ILink::GetResourceModificationState() const {
    if (IsEmbedded()) {
        return kResourceUnmodified;
    }
    int64_t seconds = 0;
    if (!FileTime(path_, seconds)) {
        return kResourceMissing;
    }
    // Any difference counts as modified, even an older file, such as a restored backup. Times are
    // compared in whole seconds.
    return seconds == importTime_ ? kResourceUnmodified : kResourceModified;
}

} // namespace host
