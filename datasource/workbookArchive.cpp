/*
 * Reads single XML members of a workbook by running unzip as a child process, and prepares the
 * unpacking of its pictures. For the end cell, the sheet's position among the workbook's names
 * picks the sheet member, and the shared strings then give the texts of its header cells. For
 * pictures, mediaRefusal() has to accept the archive before unzipMedia() runs, because the latter
 * checks no member names or sizes itself. collectImageFile() then gathers the unpacked files, one
 * call for each path.
 */
#include "datasource/workbookArchive.h"

#include "foundation/pathUtils.h"
#include "foundation/textUtils.h"
#include "foundation/xmlRecords.h"
#include "platform/core/childProcess.h"
#include "platform/core/fileSystem.h"
#include "platform/script/ZipArchive.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace qv {

namespace {

constexpr const char* kUnzip = "/usr/bin/unzip";
constexpr const char* kPicturesFolder = "TeData_xlsx";
// Bounds for mediaRefusal(). With 64 MiB for one picture and 256 MiB for all, four pictures of
// full size still pass and one more byte is refused.
constexpr std::uint64_t kMaxMediaMembers = 1000;
constexpr std::uint64_t kMaxMediaMemberBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kMaxMediaBytes = std::uint64_t{256} << 20;

// The output cap also bounds a member read with "-p", since its bytes arrive on standard output: a
// member above 64 MiB counts as unreadable.
plat::ProcessLimits unzipLimits() {
    plat::ProcessLimits limits;
    limits.timeLimit = std::chrono::seconds(30);
    limits.maxOutputBytes = std::size_t{64} << 20;
    return limits;
}

// An absolute path never begins with "-", so unzip cannot take it for an option.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// from_chars leaves the value alone when it fails, so "" and a number too large for 64 bits both
// give 0. Trailing text is ignored: "12x" gives 12.
std::int64_t leadingInteger(const std::string& text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

plat::XmlNode xmlNodeFromZipMember(const std::string& archive, const std::string& member) {
    // "-p" writes the member's bytes alone, so a member without an XML declaration parses too.
    const auto result = plat::runProcess(kUnzip, {"-p", absolute(archive), member}, unzipLimits());
    // Output cut off at the cap would be half a document, so it is treated like a failed run.
    if (!result || !result->succeeded() || result->outputTooLarge) {
        return {};
    }
    const std::string text = stringWithData(std::string_view(result->standardOutput));
    return nodeWithXMLString(text, std::nullopt);
}

std::vector<std::string> sheetNamesOfWorkbook(const std::string& archive) {
    std::vector<std::string> names;
    const plat::XmlNode root = xmlNodeFromZipMember(archive, "xl/workbook.xml");
    if (const auto found = nodesForXPath(root, "sheets/sheet/@name")) {
        for (const plat::XmlNode& node : *found) {
            if (std::string name = node.text(); !name.empty()) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

int unzipMedia(const std::string& archive, const std::string& folder) {
    const auto result = plat::runProcess(
        kUnzip, {"-o", absolute(archive), "xl/media/*.*", "-d", absolute(folder)}, unzipLimits());
    if (!result) {
        return -1;
    }
    // Follows the shell's convention: a process ended by signal 9 gives 137. A timeout without a
    // recorded signal gives 128, so neither case can pass for success.
    if (result->termSignal != 0 || result->timedOut) {
        return 128 + result->termSignal;
    }
    return result->exitStatus;
}

std::string endCellOfSheet(const std::string& archive, const std::string& sheet) {
    const std::vector<std::string> names = sheetNamesOfWorkbook(archive);
    // Stays 0 when no name matches, and the search then falls back to sheet1.xml.
    std::size_t index = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == sheet) {
            index = i;
            break;
        }
    }
    const plat::XmlNode root =
        xmlNodeFromZipMember(archive, "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml");
    // The same form as the normal result with no column and row 0, because "@" is the character
    // before "A".
    if (root.isNull()) {
        return "@0";
    }
    std::vector<std::string> strings;
    if (const auto found =
            nodesForXPath(xmlNodeFromZipMember(archive, "xl/sharedStrings.xml"), "si")) {
        for (const plat::XmlNode& si : *found) {
            // Phonetic runs are reading hints, not part of the text.
            std::string text;
            for (const plat::XmlNode& part : si.childElements()) {
                // Matching the end of the name lets a prefixed name such as "x:t" count too. A
                // string is either one "t" or several runs "r", each with its own "t": runs "Na"
                // and "me" give "Name". The phonetic element "rPh" matches neither test.
                if (part.name().ends_with("t")) {
                    text += part.text();
                } else if (part.name().ends_with("r")) {
                    const auto t = nodesForXPath(part, "t");
                    if (t && !t->empty()) {
                        text += t->front().text();
                    }
                }
            }
            // Added even when empty: cells refer to a string by its position, so leaving one out
            // would shift all those after it.
            strings.push_back(std::move(text));
        }
    }
    const auto rows = nodesForXPath(root, "sheetData/row");
    std::int64_t lastRow = 0;
    int width = 0;
    if (rows && !rows->empty()) {
        lastRow = leadingInteger(rows->back().attribute("r").value_or(""));
        const plat::XmlNode& first = rows->front();
        // Goes from Z to A and stops at the first cell with text, so gaps to its left do not
        // matter: texts in A1, B1 and D1 give width 4. Columns beyond Z are not looked at.
        for (char letter = 'Z'; letter >= 'A' && width == 0; --letter) {
            char xpath[32];
            // The row in the reference is fixed at 1. When the first row element is a later row,
            // no cell matches and the width stays 0.
            std::snprintf(xpath, sizeof xpath, "c[@r='%c1']", letter);
            const plat::XmlNode cell = nodeForXPath(first, xpath);
            if (cell.isNull()) {
                continue;
            }
            // Only a cell holding text names a column: a shared string, an inline string or
            // a formula's string result; a number is no index into the strings.
            const std::string type = cell.attribute("t").value_or("");
            std::string text;
            if (type == "s") {
                const plat::XmlNode v = nodeForXPath(cell, "v");
                std::size_t at = 0;
                const std::string digits = v.text();
                const auto [ptr, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), at);
                // The whole value must be a number within the table. Otherwise the text stays
                // empty and the search goes on to the left.
                if (ec == std::errc() && ptr == digits.data() + digits.size() &&
                    at < strings.size()) {
                    text = strings[at];
                }
            } else if (type == "inlineStr") {
                if (const auto t = nodesForXPath(cell, "is//t")) {
                    for (const plat::XmlNode& n : *t) {
                        text += n.text();
                    }
                }
            } else if (type == "str") {
                text = nodeForXPath(cell, "v").text();
            }
            if (!text.empty()) {
                width = letter - 'A' + 1;
            }
        }
    }
    char cell[32];
    // Width 4 and last row 120 give "D120", as 64 + 4 is the code of "D". Width 0 gives "@" before
    // the row number.
    std::snprintf(cell, sizeof cell, "%c%lld", static_cast<char>(64 + width),
                  static_cast<long long>(lastRow));
    return cell;
}

bool collectImageFile(const std::string& path, void* userData) {
    // The caller must pass an ImageFiles here, as the cast cannot check it. Each early return is
    // true, so a file that does not qualify is skipped without ending the walk.
    auto* files = static_cast<ImageFiles*>(userData);
    if (files == nullptr) {
        return true;
    }
    const std::string name = lastPathComponent(path, true);
    if (!name.starts_with("image")) {
        return true;
    }
    // Only regular files that really lie inside the folder: a link could point anywhere.
    const auto info = plat::fileInfo(path, false);
    if (!info || info->kind != plat::FileKind::kFile) {
        return true;
    }
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(path, ec);
    const auto root = std::filesystem::weakly_canonical(files->folder, ec);
    if (ec) {
        return true;
    }
    // Both paths are resolved first, so a link in the path of the folder itself does not spoil the
    // comparison. With the folder /t/a, a file at /t/b/image1.png becomes "../b/image1.png" and is
    // left out.
    const auto relative = real.lexically_relative(root);
    if (relative.empty() || relative.begin()->string() == "..") {
        return true;
    }
    // The key has no extension, so image1.png and image1.jpg share the key "image1".
    files->pictures.set(lastPathComponent(path, false), plat::Value(path));
    return true;
}

std::optional<std::string> picturesFolderFor(const std::string& archive) {
    const auto base = temporaryPath(std::string(kPicturesFolder), std::nullopt);
    if (!base) {
        return std::nullopt;
    }
    // The absolute path is hashed, so a workbook gets the same folder however its path was given.
    // The multiplication is meant to wrap at 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : absolute(archive)) {
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed, and
        // would change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // 16 digits and the closing NUL.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return *base + "/" + hex;
}

// Stops at the first reason found. Each picture is inflated in full to learn its real size, so a
// call costs about as much as unpacking them.
std::optional<std::string> mediaRefusal(const std::string& archive,
                                        const plat::WorkbookLimits& limits) {
    std::string error;
    const auto zip = plat::ZipArchive::open(archive, limits, &error);
    if (!zip) {
        return error;
    }
    std::uint64_t count = 0;
    std::uint64_t total = 0;
    for (const auto& entry : zip->entries()) {
        const std::string& name = entry.name;
        if (!name.starts_with("xl/media/")) {
            continue;
        }
        if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos ||
            name.find('\0') != std::string::npos) {
            return "the member name \"" + name + "\" may leave the folder";
        }
        if (entry.isLink) {
            return "the member \"" + name + "\" is a link";
        }
        // Counted before the comparison, so picture 1000 passes and picture 1001 is refused.
        if (++count > kMaxMediaMembers) {
            return "more than " + std::to_string(kMaxMediaMembers) + " pictures";
        }
        // The declared size is checked against the inflated one as the member is read.
        const auto bytes = zip->read(name, kMaxMediaMemberBytes, &error);
        if (!bytes) {
            return error;
        }
        total += bytes->size();
        if (total > kMaxMediaBytes) {
            return "the pictures inflate to more than " + std::to_string(kMaxMediaBytes) + " bytes";
        }
    }
    // A second pass, because the first one skips names that do not begin with "xl/media/", and
    // "/xl/media/image1.png" is such a name.
    for (const auto& entry : zip->entries()) {
        // unzip's pattern "xl/media/*.*" matches names that only look alike, too.
        if (entry.name.starts_with('/') && entry.name.find("xl/media/") != std::string::npos) {
            return "the member name \"" + entry.name + "\" is absolute";
        }
    }
    return std::nullopt;
}

} // namespace qv
