#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path and file utilities over POSIX paths given as UTF-8 text; a folder path has no trailing
// "/". File-system failures are logged where a function says so, never raised or shown.
namespace qv {

using Text = std::optional<std::string>;

// Existence and kind.

bool pathExists(const std::string& path);
bool pathIsFile(const std::string& path); // anything at all, a folder too (an existence test)
bool pathIsFolder(const std::string& path);
// The text after the last "." of the last component (the whole component without one) equals
// the extension, ignoring case.
bool pathEndsWith(const std::string& path, const std::string& extension);
bool pathEndsWith(const std::string& path, const std::vector<std::string>& extensions);

// Building and taking apart.

// base + "/" + component (+ "." + extension); the base unchanged for a nil or empty component.
std::string stringByAppendingPathComponents(const std::string& base, const Text& component,
                                            const Text& extension);
std::string stringByAppendingPathComponents(const std::string& base,
                                            const std::vector<std::string>& components);
// For names made from data: nil unless the name is one real component (not empty, ".", "..",
// and without "/" or NUL) and the base is not empty, so a bad name can never name the base
// folder (or one above it) for a later removal.
Text checkedPathByAppendingComponent(const std::string& base, std::string_view name,
                                     const Text& extension);
std::string stringByReplacingPathExtension(const std::string& path, const std::string& extension);
std::string lastPathComponent(const std::string& path, bool withExtension);
std::string getDocumentsPath(const Text& name, const Text& extension);
// nil when the private temporary folder cannot be used.
Text temporaryPath(const Text& name, const Text& extension);
Text stringWithResource(const std::string& name, const Text& extension);
Text dataWithResource(const std::string& name, const Text& extension);

// Path conversions. HFS paths name a volume first; the start-up volume maps to "/", any other
// to "/Volumes/<name>".

void setStartupVolumeName(const std::string& name); // "Macintosh HD" until set
std::string startupVolumeName();
std::string pathWithHFS(const std::string& text);
std::string pathWithString(const std::string& text);
std::string hfsPathWithString(const std::string& text);
// There are no alias files here: the path comes back unchanged (nil for nil).
Text resolvePath(const Text& path);

// Listing and walking. Entries come in natural order (file2 before file10).

using EnumFolderProc = bool (*)(const std::string& path, void* userData);
// Every item below folder at any depth whose path relative to folder does not begin with ".";
// false when proc stopped the walk.
bool EnumFolder(const std::string& folder, EnumFolderProc proc, void* userData);
// The folder's direct entries whose names do not begin with "."; true for a path that is no
// folder.
bool EnumFolderFlat(const std::string& folder, EnumFolderProc proc, void* userData);
std::vector<std::string> foldersAtPath(const std::string& folder); // hidden ones included
std::vector<std::string> folderNamesAtPath(const std::string& folder);
std::vector<std::string> filesAtPath(const std::string& folder, bool deep);

// Creating, removing, copying, moving. Removal refuses "", "/" and paths with an empty, "." or
// ".." component ("a//b", "a/", "a/../b"): such a path comes from a name that was missing.

bool createDir(const std::string& path); // true when created or something exists there
std::string createDir(const std::string& base, const std::string& name);
void createDirectories(const std::string& path);
bool removeFile(const std::string& path);       // true when nothing was there or it was removed
bool removeItem(const std::string& path);       // nothing logged
Text removeItemAtPath(const std::string& path); // the failure's description, nil for none
// Copies unless source and target have the same modification date; the target (or the folder's
// entry of the source's name) is replaced only once the copy is complete.
bool copyFile(const std::string& source, const std::string& target);
bool copyItemToPath(const std::string& source, const std::string& target);
std::string copyFileObject(const std::string& source, const std::string& folder);
bool moveItemToPath(const std::string& source, const std::string& target);
// The target, or nil when it is the source or the move failed.
Text moveFileObject(const std::string& source, const std::string& folder);

// File facts.

std::optional<plat::Value::Date> modDateForPath(const std::string& path);
double modDateSecondsForPath(const std::string& path); // 0 when nothing is there
Text dateStringForPath(const std::string& path);       // "2024-05-01 12:00:00 +0000"
std::uint64_t fileSizeForPath(const std::string& path);
bool fileIsBusy(const std::string& path);
std::uint32_t fileHFSType(const std::string& path);            // no type codes here: 0
int labelColorForPath(const std::string& path);                // no labels here: 0
void setLabelColorForPath(const std::string& path, int color); // nothing to set here
// The whole file (a NUL follows the contents in memory); size gets its length.
Text getFileData(const std::string& path, std::size_t* size);

} // namespace qv
