#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File services over POSIX paths given as UTF-8 text. Every operation that can fail returns
// false or nullopt and, when error is given, puts the reason there ("<what>: <strerror>").
// Writes and copies never leave a half-written target: they go to a temporary file in the
// target's folder that is renamed into place.
namespace plat {

enum class FileKind { kNone, kFile, kFolder, kSymlink, kOther };

// A time stamp with nanoseconds, as the file system keeps it.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
    double asSeconds() const {
        return static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
    }
};

struct FileInfo {
    FileKind kind = FileKind::kNone;
    std::uint64_t size = 0;
    FileTime modified;
    std::optional<FileTime> created; // not every file system records a birth time
    std::uint32_t mode = 0;          // permission bits
    std::uint32_t owner = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Facts about the item; followLinks=false describes a symbolic link itself.
std::optional<FileInfo> fileInfo(const std::string& path, bool followLinks = true);
bool fileExists(const std::string& path);   // anything, following links
bool folderExists(const std::string& path); // a folder, following links
// True when both paths name the same existing item (same device and inode).
bool sameItem(const std::string& a, const std::string& b);

// Creates the folder with all missing parents; true when it exists afterwards as a folder.
bool createFolders(const std::string& path, std::string* error = nullptr);

// Files larger than maxBytes are refused rather than read.
constexpr std::uint64_t kDefaultMaxReadBytes = std::uint64_t{1} << 30;
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    std::uint64_t maxBytes = kDefaultMaxReadBytes);

// The bytes through an AtomicFileWriter: an unnamed temporary in the target's folder where the
// file system has them (a named one beside the target elsewhere), fsync, rename over the target,
// fsync of the folder; a file directly in the private temporary folder is not flushed. An existing
// target keeps its permissions; a new one gets 0666 less the umask. The error carries the system's
// reason.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

bool setModificationTime(const std::string& path, FileTime time, std::string* error = nullptr);

// Copies a file, folder tree or symbolic link (as a link) to target, replacing what is there
// only once the copy is complete. Permissions and modification times (nanoseconds) are kept.
bool copyItem(const std::string& source, const std::string& target, std::string* error = nullptr);

// Moves source to target, replacing what is there; across file systems by copy and remove. When
// both name the same item nothing happens (and the result is true).
bool moveItem(const std::string& source, const std::string& target, std::string* error = nullptr);

// Removes a file, link or folder tree (links are not followed). A missing item is an error.
bool removeItem(const std::string& path, std::string* error = nullptr);

struct FolderEntry {
    std::string name;
    FileKind kind = FileKind::kNone; // of the item a link points to (kNone for a broken link)
    bool isSymlink = false;
};
// Direct entries in natural order (compareNatural); nullopt when the folder cannot be read.
std::optional<std::vector<FolderEntry>> listFolder(const std::string& path,
                                                   std::string* error = nullptr);

enum class WalkStep { kContinue, kSkipChildren, kStop };
// Receives the path relative to the walked folder ("a/b") and the entry.
using WalkVisitor = std::function<WalkStep(const std::string& relativePath, const FolderEntry&)>;
// Deeper folders are not entered: they would come from a loop of bind mounts or a hostile tree.
constexpr std::size_t kMaxWalkDepth = 256;
// Depth first, each folder's entries in natural order, a folder before its contents; links to
// folders are reported but not entered; unreadable folders are passed over. False when the
// visitor stopped the walk.
bool walkFolder(const std::string& folder, const WalkVisitor& visitor,
                std::size_t maxDepth = kMaxWalkDepth);

// The last component and the folder part of a path ("/a/b" -> "b" and "/a"; "b" -> "b" and ".").
std::string baseName(const std::string& path);
std::string folderName(const std::string& path);

} // namespace plat
