/*
 * Builds, converts and tests slash-separated paths, and wraps the platform's file operations so
 * that failures come back as a bool, an optional or an error text. Paths are plain strings: split
 * and join are the base for the HFS conversions, the removal check and the folder listings. The
 * conversions depend on the startup volume's name, a global behind a mutex, so
 * setStartupVolumeName must run before paths on a differently named volume are converted. The
 * removing functions test the path's form before they touch the disk.
 */
#include "foundation/pathUtils.h"

#include "foundation/detail/failureLog.h"
#include "foundation/detail/resourceLookup.h"
#include "platform/core/fileSystem.h"
#include "platform/core/standardFolders.h"
#include "platform/core/textEncoding.h"
#include "platform/core/unicodeText.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <mutex>

namespace qv {

namespace {

// Guards gStartupVolume. The getter returns a copy made under the lock, so no reference to the
// shared string gets out.
std::mutex gVolumeMutex;
std::string gStartupVolume = "Macintosh HD";

// Keeps empty parts and yields at least one: "a::b" gives "a", "" and "b", and "a:" gives "a" and
// "". Callers rely on this to notice doubled and trailing separators. The parts are views, so the
// text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // When nothing is found, npos - start still reaches past the end, and substr cuts it down
        // to the rest of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// An HFS name may hold a slash and a POSIX name a colon, each being the other form's separator, so
// the two trade places inside a component.
std::string swapped(std::string_view component, char from, char to) {
    std::string out(component);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// A leading slash marks a POSIX path even when a colon follows later. A lone ":" is too short to
// count.
bool isHFSPath(const std::string& text) {
    return text.size() >= 2 && text.find(':') != std::string::npos && text.front() != '/';
}

// A path whose removal could hit more than was meant: the root, or a path that holds an empty,
// "." or ".." component (what "folder/" + "" or "folder/" + ".." gives).
bool isUnsafeToRemove(const std::string& path) {
    if (path.empty() || path == "/") {
        return true;
    }
    // Without the leading slash "/a/b" has no empty first part. A trailing slash does leave an
    // empty part, so "/a/b/" is refused.
    const std::string_view body = path.front() == '/' ? std::string_view(path).substr(1) : path;
    for (std::string_view part : split(body, '/')) {
        if (part.empty() || part == "." || part == "..") {
            return true;
        }
    }
    return false;
}

// The root already ends in a slash: "/" and "a" give "/a", not "//a". Other folders are expected
// without a trailing slash.
std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

bool pathExists(const std::string& path) {
    return plat::fileExists(path);
}

bool pathIsFile(const std::string& path) {
    return plat::fileExists(path);
}

bool pathIsFolder(const std::string& path) {
    return !path.empty() && plat::folderExists(path);
}

bool pathEndsWith(const std::string& path, const std::string& extension) {
    const std::string name = plat::baseName(path);
    const std::size_t dot = name.rfind('.');
    // A name without a dot is compared as a whole, so "README" ends with "readme". Otherwise only
    // the part after the last dot counts: "a.tar.gz" matches "gz" but not "tar.gz".
    const std::string_view tail =
        dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
    return plat::equalIgnoringCase(tail, extension);
}

bool pathEndsWith(const std::string& path, const std::vector<std::string>& extensions) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& e) { return pathEndsWith(path, e); });
}

std::string stringByAppendingPathComponents(const std::string& base, const Text& component,
                                            const Text& extension) {
    // Without a component the extension is dropped as well, so it is never attached to the base
    // folder.
    if (!component || component->empty()) {
        return base;
    }
    std::string path = join(base, *component);
    if (extension) {
        path += "." + *extension;
    }
    return path;
}

std::string stringByAppendingPathComponents(const std::string& base,
                                            const std::vector<std::string>& components) {
    std::string path = base;
    for (const std::string& component : components) {
        // Empty components are skipped by the overload called here: "/a" with "b", "" and "c"
        // gives "/a/b/c".
        path = stringByAppendingPathComponents(path, component, std::nullopt);
    }
    return path;
}

Text checkedPathByAppendingComponent(const std::string& base, std::string_view name,
                                     const Text& extension) {
    // The name must be exactly one component, so that the result stays directly inside the base.
    // The explicit length 2 keeps the zero byte in the search set; a view built from the literal
    // alone would end before it.
    if (base.empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    if (extension && extension->find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return std::nullopt;
    }
    return stringByAppendingPathComponents(base, std::string(name), extension);
}

std::string stringByReplacingPathExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // The dot must lie beyond the first character after the last slash and have something behind
    // it. In "/a.d/b" the slash is at 4 and the dot at 2, so the folder's dot is ignored. In
    // "/a/.rc" they are at 2 and 3, and 3 > 3 fails, so the new extension is appended to the whole
    // name.
    const bool hasExtension = dot != std::string::npos &&
                              (slash == std::string::npos || dot > slash + 1) &&
                              dot + 1 < path.size();
    return (hasExtension ? path.substr(0, dot) : path) + "." + extension;
}

std::string lastPathComponent(const std::string& path, bool withExtension) {
    std::string name = plat::baseName(path);
    if (!withExtension) {
        const std::size_t dot = name.rfind('.');
        // A dot at the front belongs to the name, so ".profile" stays whole, while "a.tar.gz"
        // loses only its last extension and becomes "a.tar".
        if (dot != std::string::npos && dot > 0) {
            name.resize(dot);
        }
    }
    return name;
}

std::string getDocumentsPath(const Text& name, const Text& extension) {
    return stringByAppendingPathComponents(plat::documentsFolder(), name, extension);
}

// With no name, or an empty one, the result is the temporary folder itself.
Text temporaryPath(const Text& name, const Text& extension) {
    std::string error;
    auto folder = plat::privateTemporaryFolder(&error);
    if (!folder) {
        detail::logFailure("\t####\t" + error);
        return std::nullopt;
    }
    return stringByAppendingPathComponents(*folder, name, extension);
}

// A resource that is not found and one that cannot be read both give nullopt.
Text stringWithResource(const std::string& name, const Text& extension) {
    auto path = detail::bundleResourcePath(name, extension);
    if (!path) {
        return std::nullopt;
    }
    auto bytes = plat::readFile(*path);
    if (!bytes) {
        return std::nullopt;
    }
    return plat::decodeText(*bytes, plat::Encoding::kUtf8);
}

Text dataWithResource(const std::string& name, const Text& extension) {
    auto path = detail::bundleResourcePath(name, extension);
    return path ? plat::readFile(*path) : std::nullopt;
}

void setStartupVolumeName(const std::string& name) {
    std::lock_guard lock(gVolumeMutex);
    gStartupVolume = name;
}

std::string startupVolumeName() {
    std::lock_guard lock(gVolumeMutex);
    return gStartupVolume;
}

// With the startup volume "Macintosh HD", "Macintosh HD:Users:a/b" becomes "/Users/a:b" and
// "Disk:x" becomes "/Volumes/Disk/x". Text that has no plain POSIX form comes back unchanged, so
// the caller cannot take the result for an absolute path without looking.
std::string pathWithHFS(const std::string& text) {
    if (!isHFSPath(text)) {
        return text;
    }
    std::vector<std::string_view> parts = split(text, ':');
    // Only one trailing empty part is dropped. "Disk::" keeps another, which the loop below then
    // meets and returns the text as it was.
    if (parts.back().empty()) {
        parts.pop_back(); // "Volume:Folder:" names the folder
    }
    const std::string_view volume = parts.front();
    if (volume.empty()) {
        return text; // ":a:b" is relative to a folder we do not know
    }
    std::string path = volume == startupVolumeName() ? "" : "/Volumes/" + swapped(volume, '/', ':');
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            return text; // "::" climbs to a parent: not a plain path
        }
        path += "/" + swapped(parts[i], '/', ':');
    }
    // Empty only when the startup volume stands alone, as in "Macintosh HD:", which is the root.
    return path.empty() ? "/" : path;
}

std::string pathWithString(const std::string& text) {
    if (text.empty()) {
        return text;
    }
    // Both routes end in the same Unicode normal form, so one name written composed or decomposed
    // gives equal strings.
    return plat::toNFC(text.front() == '/' ? text : pathWithHFS(text));
}

std::string hfsPathWithString(const std::string& text) {
    if (text.empty() || text.front() != '/') {
        return plat::toNFC(text);
    }
    std::vector<std::string_view> parts;
    // Empty parts are left out, so "/a//b/" is treated as "/a/b".
    for (std::string_view part : split(std::string_view(text).substr(1), '/')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    std::string volume = startupVolumeName();
    std::size_t first = 0;
    // Needs a name after "Volumes": "/Volumes/Disk/x" becomes "Disk:x", while "/Volumes" alone is
    // a folder of the startup volume, "Macintosh HD:Volumes".
    if (parts.size() >= 2 && parts[0] == "Volumes") {
        volume = swapped(parts[1], ':', '/');
        first = 2;
    }
    // The volume keeps its colon even with nothing after it, so "/" becomes "Macintosh HD:". For
    // the same reason the first component in the loop gets no separator of its own.
    std::string hfs = volume + ":";
    for (std::size_t i = first; i < parts.size(); ++i) {
        hfs += (i > first ? ":" : "") + swapped(parts[i], ':', '/');
    }
    return plat::toNFC(hfs);
}

Text resolvePath(const Text& path) {
    return path;
}

bool EnumFolder(const std::string& folder, EnumFolderProc proc, void* userData) {
    if (proc == nullptr) {
        return true;
    }
    return plat::walkFolder(folder, [&](const std::string& relative, const plat::FolderEntry&) {
        // Tests the start of the path relative to the given folder. An entry with a dot there is
        // not reported, and its children are not visited.
        if (relative.front() == '.') {
            return plat::WalkStep::kSkipChildren;
        }
        return proc(join(folder, relative), userData) ? plat::WalkStep::kContinue
                                                      : plat::WalkStep::kStop;
    });
}

// False means that the procedure stopped the run. A null procedure, a missing folder and one that
// cannot be listed all count as a complete run.
bool EnumFolderFlat(const std::string& folder, EnumFolderProc proc, void* userData) {
    if (proc == nullptr || !pathIsFolder(folder)) {
        return true;
    }
    auto entries = plat::listFolder(folder);
    if (!entries) {
        return true;
    }
    for (const plat::FolderEntry& entry : *entries) {
        if (entry.name.front() == '.') {
            continue;
        }
        if (!proc(join(folder, entry.name), userData)) {
            return false;
        }
    }
    return true;
}

// Names that begin with a dot are included, unlike in filesAtPath, and the order is the one
// listFolder gives. A folder that cannot be listed gives an empty list.
std::vector<std::string> folderNamesAtPath(const std::string& folder) {
    std::vector<std::string> names;
    if (auto entries = plat::listFolder(folder)) {
        for (const plat::FolderEntry& entry : *entries) {
            if (entry.kind == plat::FileKind::kFolder) {
                names.push_back(entry.name);
            }
        }
    }
    return names;
}

std::vector<std::string> foldersAtPath(const std::string& folder) {
    std::vector<std::string> paths;
    for (const std::string& name : folderNamesAtPath(folder)) {
        paths.push_back(join(folder, name));
    }
    return paths;
}

// The kind of an entry is not looked at, so folders appear in the result beside files.
std::vector<std::string> filesAtPath(const std::string& folder, bool deep) {
    std::vector<std::string> paths;
    plat::walkFolder(folder, [&](const std::string& relative, const plat::FolderEntry&) {
        if (relative.front() == '.') {
            return plat::WalkStep::kSkipChildren;
        }
        paths.push_back(join(folder, relative));
        // The entry is already recorded at this point; without deep, skipping its children keeps
        // the walk on the first level.
        return deep ? plat::WalkStep::kContinue : plat::WalkStep::kSkipChildren;
    });
    std::stable_sort(paths.begin(), paths.end(), plat::NaturalLess{});
    return paths;
}

bool createDir(const std::string& path) {
    // Whatever already exists at the path counts as success, be it a folder or a file.
    if (plat::fileInfo(path, false)) {
        return true;
    }
    std::string error;
    if (!plat::createFolders(path, &error)) {
        detail::logFailure(error);
        return false;
    }
    return true;
}

// The path is returned even when the folder could not be created; that failure is only logged. An
// empty name gives the base itself.
std::string createDir(const std::string& base, const std::string& name) {
    const std::string path = stringByAppendingPathComponents(base, name, std::nullopt);
    createDir(path);
    return path;
}

void createDirectories(const std::string& path) {
    createDir(path);
}

bool removeFile(const std::string& path) {
    // Comes before the existence test, so a path of this form is a failure even when nothing is
    // there, whereas an ordinary missing path counts as removed.
    if (isUnsafeToRemove(path)) {
        detail::logFailure(path + ": refused to remove a path with an empty or relative part");
        return false;
    }
    if (!plat::fileInfo(path, false)) {
        return true;
    }
    std::string error;
    if (!plat::removeItem(path, &error)) {
        // The platform's text already begins with the path.
        detail::logFailure(error);
        return false;
    }
    return true;
}

// The quiet variant: it logs nothing and does not test for a missing item first, so the platform's
// own result decides that case.
bool removeItem(const std::string& path) {
    return !isUnsafeToRemove(path) && plat::removeItem(path);
}

// Takes the same steps as removeFile with the result turned round: nullopt means success or
// nothing to remove, a text is the error.
Text removeItemAtPath(const std::string& path) {
    if (isUnsafeToRemove(path)) {
        std::string error = path + ": refused to remove a path with an empty or relative part";
        detail::logFailure(error);
        return error;
    }
    if (!plat::fileInfo(path, false)) {
        return std::nullopt;
    }
    std::string error;
    if (!plat::removeItem(path, &error)) {
        detail::logFailure(error);
        return error;
    }
    return std::nullopt;
}

// True only when a copy was made; false covers both equal times and a failed copy.
bool copyFile(const std::string& source, const std::string& target) {
    std::string destination = target;
    // An existing folder as target receives the file under its own name: "/a/x.txt" copied to "/b"
    // goes to "/b/x.txt". This must be settled before the times are read.
    if (pathIsFolder(target)) {
        destination = join(target, lastPathComponent(source, true));
    }
    const auto sourceInfo = plat::fileInfo(source);
    const auto targetInfo = plat::fileInfo(destination);
    const std::optional<plat::FileTime> sourceTime =
        sourceInfo ? std::optional(sourceInfo->modified) : std::nullopt;
    const std::optional<plat::FileTime> targetTime =
        targetInfo ? std::optional(targetInfo->modified) : std::nullopt;
    // Compares for equality, not for newer, so an older source also replaces the target. A missing
    // target has no time and differs from an existing source, which leads to a copy; if both are
    // missing they are equal and nothing is tried.
    if (sourceTime == targetTime) {
        return false;
    }
    // The copy replaces the old target only once it is complete: a failed copy keeps it.
    std::string error;
    if (!plat::copyItem(source, destination, &error)) {
        detail::logFailure("\t\t#### " + error);
        return false;
    }
    return true;
}

bool copyItemToPath(const std::string& source, const std::string& target) {
    // sameItem also catches two different paths to one item, which would otherwise be copied onto
    // itself.
    if (source == target || plat::sameItem(source, target)) {
        return true;
    }
    std::string error;
    if (!plat::copyItem(source, target, &error)) {
        detail::logFailure(error);
        return false;
    }
    return true;
}

// Returns the intended target whether or not the copy succeeded; failures are only logged.
std::string copyFileObject(const std::string& source, const std::string& folder) {
    const std::string target = join(folder, lastPathComponent(source, true));
    if (!pathIsFolder(folder)) {
        createDir(folder);
    }
    copyItemToPath(source, target);
    return target;
}

bool moveItemToPath(const std::string& source, const std::string& target) {
    if (source == target) {
        return true;
    }
    // moveItem leaves two names of one item alone instead of removing the target first.
    std::string error;
    if (!plat::moveItem(source, target, &error)) {
        detail::logFailure(error);
        return false;
    }
    return true;
}

// Gives the new path only after an actual move. An item already in the folder and a failed move
// both give nullopt.
Text moveFileObject(const std::string& source, const std::string& folder) {
    const std::string target = join(folder, lastPathComponent(source, true));
    if (target == source) {
        return std::nullopt;
    }
    if (!pathIsFolder(folder)) {
        createDir(folder);
    }
    if (!moveItemToPath(source, target)) {
        return std::nullopt;
    }
    return target;
}

std::optional<plat::Value::Date> modDateForPath(const std::string& path) {
    auto info = plat::fileInfo(path);
    if (!info) {
        return std::nullopt;
    }
    return plat::Value::Date{info->modified.asSeconds()};
}

// A missing item gives 0.0; modDateForPath keeps that case apart from a real time.
double modDateSecondsForPath(const std::string& path) {
    auto info = plat::fileInfo(path);
    return info ? info->modified.asSeconds() : 0.0;
}

Text dateStringForPath(const std::string& path) {
    auto info = plat::fileInfo(path);
    if (!info) {
        return std::nullopt;
    }
    const auto seconds = static_cast<std::time_t>(info->modified.seconds);
    std::tm parts{};
    // Breaks the time down in UTC, which the fixed "+0000" in the format relies on. It fills the
    // local struct, so threads share no result buffer. A four-digit year gives 25 characters, well
    // within the 40 of the buffer.
    gmtime_r(&seconds, &parts);
    std::array<char, 40> buffer{};
    const std::size_t n =
        std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return std::string(buffer.data(), n);
}

// Both a missing item and an empty file give 0.
std::uint64_t fileSizeForPath(const std::string& path) {
    auto info = plat::fileInfo(path);
    return info ? info->size : 0;
}

// A missing or empty item counts as busy, and so does one whose creation time is negative. An item
// with content but no recorded creation time is not busy.
bool fileIsBusy(const std::string& path) {
    auto info = plat::fileInfo(path);
    if (!info || info->size == 0) {
        return true;
    }
    return info->created && info->created->seconds < 0;
}

std::uint32_t fileHFSType(const std::string&) {
    return 0;
}

int labelColorForPath(const std::string&) {
    return 0;
}

void setLabelColorForPath(const std::string&, int) {}

Text getFileData(const std::string& path, std::size_t* size) {
    auto bytes = plat::readFile(path);
    // The size is written on failure too, as 0. An empty file also gives 0, so only the returned
    // optional tells the two apart.
    if (size != nullptr) {
        *size = bytes ? bytes->size() : 0;
    }
    return bytes;
}

} // namespace qv
