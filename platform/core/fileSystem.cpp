/*
 * Reads, writes, copies, moves, removes, lists and walks items on disk through POSIX calls and
 * std::filesystem. A copy is built by copyInto under a side name next to the target, and
 * replaceWith then renames the finished result into place. moveItem tries renames first and falls
 * back to copyItem plus removeItem only across file systems. Copies and walks both get a folder's
 * children from listFolder, so they run in the same sorted order. No state is kept between calls;
 * renameNoReplace and setTimes leave their reason in errno, which must be read before another
 * system call changes it.
 */
#include "platform/core/fileSystem.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/detail/UniqueFd.h"
#include "platform/core/detail/sideFiles.h"
#include "platform/core/rawWrite.h"
#include "platform/core/unicodeText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

using detail::fsyncFolderOf;
using detail::sideName;
using detail::UniqueFd;

// The root needs its own case: "/" and "etc" give "/etc", not "//etc".
std::string joinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Callers pass errno at the point of failure, before a later call can change it. With a null error
// the function does nothing.
void setError(std::string* error, const std::string& what, int code) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(code);
    }
}

// Sockets, pipes and devices end up as kOther. kSymlink can only result when the mode was read
// without following links.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::kFile;
    }
    if (S_ISDIR(mode)) {
        return FileKind::kFolder;
    }
    if (S_ISLNK(mode)) {
        return FileKind::kSymlink;
    }
    return FileKind::kOther;
}

// Creates a new file exclusively, fills it from in or bytes, and leaves it closed at temp.
bool copyFileData(int in, const std::string& temp, mode_t mode, std::string* error) {
    // O_EXCL makes the open fail when the name is taken, so no existing file is overwritten. The
    // file is owner-only while it fills; the final mode comes at the end.
    UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        setError(error, temp, errno);
        return false;
    }
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(error, "read", errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        // A read may deliver less than the buffer holds, so only the first n bytes count: 70000
        // bytes can arrive as 65536 and then 4464.
        if (!writeAllToFd(out.get(),
                          std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            setError(error, temp, errno);
            return false;
        }
    }
    // The mode is set after the data because a write can clear the set-user-ID bit, and by fchmod
    // because the umask does not apply to it. The fsync puts the content on disk before a caller
    // renames the file into place.
    if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0) {
        setError(error, temp, errno);
        return false;
    }
    // release() gives up ownership first, so the descriptor is not closed a second time. The
    // result matters because some file systems, NFS among them, report a failed write only at
    // close.
    if (::close(out.release()) != 0) {
        setError(error, temp, errno);
        return false;
    }
    return true;
}

// With isLink the link itself is stamped; otherwise the call would follow it and change the item
// it points to.
bool setTimes(const std::string& path, const struct stat& from, bool isLink) {
    const std::array<timespec, 2> times = {from.st_atim, from.st_mtim};
    return ::utimensat(AT_FDCWD, path.c_str(), times.data(), isLink ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// Copies source to a target that does not exist yet.
bool copyInto(const std::string& source, const std::string& target, std::size_t depth,
              std::string* error) {
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        setError(error, source, errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // For a link, st_size is the length of its text: a link to "a/b" gives a buffer of 4 and n
        // = 3. readlink adds no terminator, so the string is cut to n.
        std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(source.c_str(), link.data(), link.size());
        if (n < 0) {
            setError(error, source, errno);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (::symlink(link.c_str(), target.c_str()) != 0) {
            setError(error, target, errno);
            return false;
        }
        // A link whose times cannot be set still counts as copied; for files and folders that is
        // an error.
        setTimes(target, st, true);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        // The item named by the caller has depth 0, so a folder at depth 256 is still copied and
        // one at 257 fails the whole copy, where a walk would just pass over it.
        if (depth > kMaxWalkDepth) {
            setError(error, source, ELOOP);
            return false;
        }
        // Writable for the owner whatever the source's mode is, since a read-only folder would
        // refuse its own children. The real mode follows once they are in.
        if (::mkdir(target.c_str(), 0700) != 0) {
            setError(error, target, errno);
            return false;
        }
        auto entries = listFolder(source, error);
        if (!entries) {
            return false;
        }
        // The first child that fails ends the copy. What was made so far stays, and copyItem
        // removes the whole temporary tree.
        for (const FolderEntry& entry : *entries) {
            if (!copyInto(source + "/" + entry.name, target + "/" + entry.name, depth + 1, error)) {
                return false;
            }
        }
        // Times last: adding the children changed the folder's own.
        if (::chmod(target.c_str(), st.st_mode & 07777) != 0 || !setTimes(target, st, false)) {
            setError(error, target, errno);
            return false;
        }
        return true;
    }
    // Sockets, pipes and devices are refused, and one of them inside a tree fails the copy of the
    // tree. Opening a pipe for reading could block until a writer appears.
    if (!S_ISREG(st.st_mode)) {
        setError(error, source, ENOTSUP);
        return false;
    }
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        setError(error, source, errno);
        return false;
    }
    if (!copyFileData(in.get(), target, st.st_mode & 07777, error)) {
        ::unlink(target.c_str());
        return false;
    }
    if (!setTimes(target, st, false)) {
        setError(error, target, errno);
        return false;
    }
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL comes from a file system without RENAME_NOREPLACE and ENOSYS from a kernel without
    // the call; only these two lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A plain rename would replace an existing file silently, so the name is looked up first.
    // errno is set by hand because a successful lstat gives no reason for the callers to report.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Puts the finished temporary at target, setting aside what is there until it succeeded.
bool replaceWith(const std::string& temp, const std::string& target, std::string* error) {
    struct stat sourceStat {};
    struct stat targetStat {};
    const bool tempIsFolder =
        ::lstat(temp.c_str(), &sourceStat) == 0 && S_ISDIR(sourceStat.st_mode);
    const bool targetExists = ::lstat(target.c_str(), &targetStat) == 0;
    // The direct rename serves a free target, or a file or link over another. With a folder on
    // either side rename can refuse, for instance a file over a folder or a folder over one with
    // contents, so the old item has to move away first.
    if (!targetExists || (!tempIsFolder && !S_ISDIR(targetStat.st_mode))) {
        // rename() replaces a file or link atomically.
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            setError(error, target, errno);
            return false;
        }
        fsyncFolderOf(target);
        return true;
    }
    const std::string aside = sideName(target, ".old-");
    if (!renameNoReplace(target, aside)) {
        setError(error, target, errno);
        return false;
    }
    // If this fails the old item is renamed back. The error code is saved first, as the restoring
    // rename may overwrite errno.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::rename(aside.c_str(), target.c_str());
        setError(error, target, code);
        return false;
    }
    // The new item is already in place, so failing to clear away the old one does not make the
    // result an error.
    std::error_code ignored;
    std::filesystem::remove_all(aside, ignored);
    fsyncFolderOf(target);
    return true;
}

} // namespace

// nullopt stands for an empty path and for every statx failure alike, so callers cannot tell a
// missing item from an inaccessible one. fileExists, folderExists and sameItem inherit this.
std::optional<FileInfo> fileInfo(const std::string& path, bool followLinks) {
    if (path.empty()) {
        return std::nullopt;
    }
    struct statx sx {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return std::nullopt;
    }
    FileInfo info;
    info.kind = kindOf(sx.stx_mode);
    info.size = sx.stx_size;
    info.modified = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    // The mask says whether the file system supplied a birth time; without this test, created
    // would hold a value with no meaning.
    if ((sx.stx_mask & STATX_BTIME) != 0) {
        info.created = FileTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    }
    info.mode = sx.stx_mode & 07777u;
    info.owner = sx.stx_uid;
    // Major number in the upper 32 bits, minor in the lower, so the pair compares as one value: 8
    // and 1 give 0x800000001.
    info.device = (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
    info.inode = sx.stx_ino;
    return info;
}

bool fileExists(const std::string& path) {
    return fileInfo(path).has_value();
}

bool folderExists(const std::string& path) {
    auto info = fileInfo(path);
    return info && info->kind == FileKind::kFolder;
}

// A link and the item it points to are different items here, while two hard links to one file are
// the same.
bool sameItem(const std::string& a, const std::string& b) {
    auto infoA = fileInfo(a, false);
    auto infoB = fileInfo(b, false);
    return infoA && infoB && infoA->device == infoB->device && infoA->inode == infoB->inode;
}

bool createFolders(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "(empty path)", ENOENT);
        return false;
    }
    std::error_code ec;
    // The result is judged by what exists afterwards, not by ec, so a folder made by another
    // process in the meantime counts as success.
    std::filesystem::create_directories(path, ec);
    if (folderExists(path)) {
        return true;
    }
    if (error != nullptr) {
        *error = path + ": " + (ec ? ec.message() : std::strerror(EEXIST));
    }
    return false;
}

std::optional<std::string> readFile(const std::string& path, std::string* error,
                                    std::uint64_t maxBytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        setError(error, path, errno);
        return std::nullopt;
    }
    struct stat st {};
    // Asking the descriptor describes the very file being read, even if path is renamed meanwhile.
    // Opening a folder read-only succeeds, hence the EISDIR test.
    if (::fstat(fd.get(), &st) != 0) {
        setError(error, path, errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        setError(error, path, EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    // A regular file's size is known: one allocation instead of a copy per doubling. The
    // limit is still checked as bytes arrive, as the file may grow meanwhile.
    if (S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(error, path, errno);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so bytes never exceeds maxBytes. A file of exactly maxBytes
        // passes; one more byte gives EFBIG and no partial content.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            setError(error, path, EFBIG);
            return std::nullopt;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicFileWriter out;
    if (!out.open(path, error)) {
        return false;
    }
    out.write(bytes);
    return out.commit(error);
}

bool setModificationTime(const std::string& path, FileTime time, std::string* error) {
    // UTIME_OMIT leaves the access time alone. The flags of 0 below mean that a link is followed
    // and its destination is stamped.
    const std::array<timespec, 2> times = {
        timespec{0, UTIME_OMIT},
        timespec{static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)}};
    if (::utimensat(AT_FDCWD, path.c_str(), times.data(), 0) != 0) {
        setError(error, path, errno);
        return false;
    }
    return true;
}

bool copyItem(const std::string& source, const std::string& target, std::string* error) {
    if (source.empty() || target.empty()) {
        setError(error, "(empty path)", ENOENT);
        return false;
    }
    if (sameItem(source, target)) {
        setError(error, target, EEXIST);
        return false;
    }
    // The temporary lies in the target's own folder, so the final rename stays within one file
    // system.
    const std::string temp = sideName(target, ".tmp-");
    if (!copyInto(source, temp, 0, error)) {
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        return false;
    }
    if (!replaceWith(temp, target, error)) {
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        return false;
    }
    return true;
}

bool moveItem(const std::string& source, const std::string& target, std::string* error) {
    if (source.empty() || target.empty()) {
        setError(error, "(empty path)", ENOENT);
        return false;
    }
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        setError(error, source, errno);
        return false;
    }
    // This must come before the set-aside branch, which would otherwise rename source itself away
    // and then fail to find it.
    if (source == target || sameItem(source, target)) {
        return true;
    }
    // Within one file system a rename moves the item itself, even a whole tree.
    struct stat targetStat {};
    const bool targetExists = ::lstat(target.c_str(), &targetStat) == 0;
    const bool plainReplace =
        !targetExists || (!S_ISDIR(st.st_mode) && !S_ISDIR(targetStat.st_mode));
    if (plainReplace) {
        if (::rename(source.c_str(), target.c_str()) == 0) {
            fsyncFolderOf(target);
            return true;
        }
    } else {
        const std::string aside = sideName(target, ".old-");
        if (renameNoReplace(target, aside)) {
            if (::rename(source.c_str(), target.c_str()) == 0) {
                std::error_code ignored;
                std::filesystem::remove_all(aside, ignored);
                return true;
            }
            // Restoring the old target may change errno, and the EXDEV test below needs the reason
            // of the first failure.
            const int code = errno;
            ::rename(aside.c_str(), target.c_str());
            errno = code;
        }
    }
    if (errno != EXDEV) {
        setError(error, target, errno);
        return false;
    }
    // source goes only once the copy is in place. If its removal fails, the result is false
    // although target already holds the new item.
    if (!copyItem(source, target, error)) {
        return false;
    }
    return removeItem(source, error);
}

bool removeItem(const std::string& path, std::string* error) {
    // remove_all reports no error for a missing path, so this check is what makes it one. lstat
    // also finds broken links, which can then be removed.
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        setError(error, path.empty() ? "(empty path)" : path, path.empty() ? ENOENT : errno);
        return false;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) {
        if (error != nullptr) {
            *error = path + ": " + ec.message();
        }
        return false;
    }
    return true;
}

std::optional<std::vector<FolderEntry>> listFolder(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) {
        if (error != nullptr) {
            *error = path + ": " + ec.message();
        }
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    // A failed increment sets ec and makes the iterator equal to the end, so the check after the
    // loop turns a partial listing into nullopt. A successful one clears whatever is_symlink left
    // in ec.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        FolderEntry entry;
        entry.name = it->path().filename().string();
        entry.isSymlink = it->is_symlink(ec);
        const std::string full = joinPath(path, entry.name);
        auto info = fileInfo(full, true);
        entry.kind = info ? info->kind : FileKind::kNone;
        entries.push_back(std::move(entry));
    }
    if (ec) {
        if (error != nullptr) {
            *error = path + ": " + ec.message();
        }
        return std::nullopt;
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return compareNatural(a.name, b.name) < 0;
    });
    return entries;
}

namespace {

bool walkLevel(const std::string& folder, const std::string& relative, const WalkVisitor& visitor,
               std::size_t depth, std::size_t maxDepth) {
    // The listing is complete before the first visitor call, so changes the visitor makes in this
    // folder do not affect the loop. A subfolder is listed only after the visitor has seen it.
    auto entries = listFolder(folder);
    if (!entries) {
        return true;
    }
    for (const FolderEntry& entry : *entries) {
        const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        const WalkStep step = visitor(path, entry);
        if (step == WalkStep::kStop) {
            return false;
        }
        // A link to a folder also has kind kFolder, so isSymlink must be tested, or a link to a
        // parent would lead the walk in circles. With maxDepth 1 only direct entries are visited,
        // with 2 their children too.
        if (step == WalkStep::kContinue && entry.kind == FileKind::kFolder && !entry.isSymlink &&
            depth + 1 < maxDepth) {
            if (!walkLevel(joinPath(folder, entry.name), path, visitor, depth + 1, maxDepth)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool walkFolder(const std::string& folder, const WalkVisitor& visitor, std::size_t maxDepth) {
    // A missing folder counts as a finished walk without visits. The start itself may be a link to
    // a folder.
    if (!folderExists(folder)) {
        return true;
    }
    return walkLevel(folder, "", visitor, 0, maxDepth);
}

std::string baseName(const std::string& path) {
    std::string_view view(path);
    // One character always stays, so "/a/b/" gives "b" and "///" gives "/". An empty path gives an
    // empty name.
    while (view.size() > 1 && view.back() == '/') {
        view.remove_suffix(1);
    }
    if (view == "/") {
        return "/";
    }
    const auto slash = view.rfind('/');
    return std::string(slash == std::string_view::npos ? view : view.substr(slash + 1));
}

std::string folderName(const std::string& path) {
    std::string_view view(path);
    while (view.size() > 1 && view.back() == '/') {
        view.remove_suffix(1);
    }
    const auto slash = view.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // For "/a" the part before the slash is empty, so the root is returned by name.
    if (slash == 0) {
        return "/";
    }
    return std::string(view.substr(0, slash));
}

} // namespace plat
