/*
 * Keeps the settings as a property-list dictionary in memory and moves it between that dictionary
 * and one file. Set-up settles the path and reads the file; after that, getters and setters work
 * on dict_ alone, and save writes it back. Key paths are resolved in parentFor, which the getters
 * reach through objectForKey and setStringForKeyPath uses directly. A nil dict_ marks a file that
 * could not be read, and it blocks both storing and saving. The recorded file time serves only to
 * let reload notice a later change.
 */
#include "foundation/CPrefs.h"

#include "foundation/detail/numberText.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "foundation/workspaceUtils.h"
#include "platform/core/format.h"
#include "platform/core/plist.h"
#include "platform/core/standardFolders.h"
#include "platform/core/systemLog.h"

#include <cmath>
#include <limits>
#include <vector>

namespace qv {

// Null until setupPrefs has run.
std::unique_ptr<CPrefs> gPrefs;

namespace {

constexpr unsigned long kUserDomainMask = 1;

// A failure goes to the log and, since the log may be off, to the system log as well.
void reportFailure(const std::string& text) {
    MyLog("\t####\t%@", text);
    plat::systemLog(text);
}

// Keeps empty parts: "a..b" gives "a", "" and "b", and an empty text gives one empty part, so the
// result is never empty. The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find(separator, start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Text is read as a decimal integer, a boolean gives 1 or 0, and a real loses its fraction or is
// clamped to the range of long. Other kinds, nil included, give the default.
long integerOf(const plat::Value& value, long def) {
    if (const auto* text = value.asString()) {
        return static_cast<long>(detail::readDecimalInteger(*text));
    }
    if (const auto i = value.asInteger()) {
        return static_cast<long>(*i);
    }
    if (const auto b = value.asBool()) {
        return *b ? 1 : 0;
    }
    if (const auto r = value.asReal()) {
        if (std::isnan(*r)) {
            return 0;
        }
        // Saturating, as the platform's conversion of an out-of-range real does.
        constexpr auto lo = static_cast<double>(std::numeric_limits<long>::min());
        // With a 64-bit long the maximum has no exact double and rounds up to 2^63, so the test
        // below must be >=: casting 2^63 itself would already overflow.
        constexpr auto hi = static_cast<double>(std::numeric_limits<long>::max());
        if (*r <= lo) {
            return std::numeric_limits<long>::min();
        }
        if (*r >= hi) {
            return std::numeric_limits<long>::max();
        }
        return static_cast<long>(*r);
    }
    return def;
}

} // namespace

// A second call drops the earlier object together with its unsaved changes, since destroying a
// CPrefs does not save it.
void setupPrefs() {
    gPrefs = std::make_unique<CPrefs>();
    gPrefs->setup(std::string("Tessivar"), "Quorvane", kUserDomainMask);
}

void CPrefs::setup(const std::optional<std::string>& folder, const std::string& name,
                   unsigned long domainMask) {
    if ((domainMask & kUserDomainMask) == 0) {
        // Only the user's domain has an Application Support folder here.
        reportFailure(plat::formatString(
            "preferences: no Application Support folder for domain mask %lu", domainMask));
        return;
    }
    std::string base = plat::applicationSupportFolder();
    if (folder) {
        // Empty parts are skipped, so "/A//B/" creates A and then A/B, each parent before its
        // child.
        for (const auto part : split(*folder, '/')) {
            if (part.empty()) {
                continue;
            }
            base = stringByAppendingPathComponents(base, std::string(part), std::nullopt);
            if (!pathIsFolder(base)) {
                createDir(base); // a failure is logged there; the set-up goes on
            }
        }
    }
    std::string path = stringByAppendingPathComponents(base, name, std::string("plist"));
    if (const auto resolved = resolvePath(path)) {
        path = *resolved;
    }
    // Tested after the alias is resolved, so the seed lands at the alias's target. If there is no
    // seed or the copy fails, setupWithPath finds no file and starts with an empty dictionary.
    if (!pathExists(path)) {
        if (const auto seed = pathForResource("Prefs", "plist")) {
            copyFile(*seed, path);
        }
    }
    setupWithPath(path);
}

void CPrefs::setupWithPath(const std::string& path) {
    filePath_ = path;
    if (!pathExists(path)) {
        dict_ = plat::Value::dictionary();
        modTime_ = 0;
        // The zero time makes a file that appears later count as newer in reload.
        fileTime_ = {};
        return;
    }
    readFile();
}

void CPrefs::readFile() {
    plat::Value read = plat::readPlistFile(filePath_, true);
    if (read.isDictionary()) {
        dict_ = std::move(read);
    } else {
        // Nil rather than an empty dictionary: save refuses a nil dict_, so the unreadable file
        // keeps its content.
        dict_ = plat::Value();
        reportFailure("preferences " + filePath_ + " not read; defaults used, file left unchanged");
    }
    const auto info = plat::fileInfo(filePath_);
    fileTime_ = info ? info->modified : plat::FileTime{};
    modTime_ = fileTime_.asSeconds();
}

bool CPrefs::save() {
    if (!dict_.isDictionary()) {
        return false;
    }
    const auto xml = plat::writePlistXml(dict_);
    std::string error;
    if (!xml) {
        error = "the settings cannot be written as a property list";
    } else if (plat::writeFileAtomically(filePath_, *xml, &error)) {
        return true;
    }
    reportFailure("preferences " + filePath_ + " not saved: " + error);
    return false;
}

void CPrefs::setDict(plat::Value dict) {
    // Handing back the dictionary got from dict() therefore does not write the file, even if its
    // entries were changed in between; that takes a call of save.
    if (dict.isSameObject(dict_)) {
        return;
    }
    dict_ = std::move(dict);
    MyLog("preferences %@ replaced", filePath_);
    save();
}

// A missing file leaves the dictionary as it is. When the file is read again, unsaved changes in
// memory are lost, and true means only that it was read: dict_ is nil afterwards if the content
// was unusable.
bool CPrefs::reload() {
    const auto info = plat::fileInfo(filePath_);
    if (!info) {
        return false;
    }
    const plat::FileTime& t = info->modified;
    // Nanoseconds count only within the same second: 10 s + 5 ns is later than 10 s + 3 ns, but 9
    // s + 900 ns is not. An equal or older time is ignored.
    const bool later = t.seconds > fileTime_.seconds ||
                       (t.seconds == fileTime_.seconds && t.nanoseconds > fileTime_.nanoseconds);
    if (!later) {
        return false;
    }
    readFile();
    return true;
}

std::string CPrefs::path(const std::optional<std::string>& extension) const {
    return extension ? stringByReplacingPathExtension(filePath_, *extension) : filePath_;
}

bool CPrefs::open() const {
    if (filePath_.empty()) {
        return false;
    }
    if (!pathExists(filePath_)) {
        return selectDoc(plat::folderName(filePath_));
    }
    return openDocWithPath(filePath_);
}

void CPrefs::log() const {
    MyLog("%@", dict_);
}

// For "a.b.c" it steps through a and b and sets last to "c"; for a single key the parent is dict_
// itself. On failure last is left untouched, so callers must check the returned value before using
// it.
plat::Value CPrefs::parentFor(std::string_view keyPath, std::string_view& last) const {
    const auto parts = split(keyPath, '.');
    plat::Value node = dict_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!node.isDictionary()) {
            return plat::Value();
        }
        node = node.get(parts[i]);
    }
    if (!node.isDictionary()) {
        return plat::Value();
    }
    // A view into keyPath, not into parts, so it stays valid after the return for as long as the
    // caller's key path does.
    last = parts.back();
    return node;
}

plat::Value CPrefs::objectForKey(std::string_view keyPath) const {
    std::string_view last;
    const plat::Value parent = parentFor(keyPath, last);
    return parent.isDictionary() ? parent.get(last) : plat::Value();
}

std::optional<std::string> CPrefs::stringForKey(std::string_view keyPath,
                                                std::optional<std::string> def) const {
    const plat::Value value = objectForKey(keyPath);
    if (value.isString() || value.isNumber()) {
        return detail::valueText(value);
    }
    return def;
}

std::optional<std::string> CPrefs::stringForKeyPath(std::string_view keyPath,
                                                    std::optional<std::string> def) const {
    const plat::Value value = objectForKey(keyPath);
    if (const auto* text = value.asString()) {
        return *text;
    }
    return def;
}

// Goes through stringForKey, so a stored number is first turned into text: 3.7 becomes "3.7" and
// gives 3.
long CPrefs::integerForKey(std::string_view keyPath, long def) const {
    const auto text = stringForKey(keyPath, std::nullopt);
    return text ? static_cast<long>(detail::readDecimalInteger(*text)) : def;
}

long CPrefs::integerForKeyPath(std::string_view keyPath, long def) const {
    return integerOf(objectForKey(keyPath), def);
}

double CPrefs::floatForKey(std::string_view keyPath, double def) const {
    const auto text = stringForKey(keyPath, std::nullopt);
    // Single precision is widened to double, so a stored "0.1" comes back as about 0.1000000015.
    return text ? static_cast<double>(detail::readLenientFloat(*text)) : def;
}

plat::Value CPrefs::dictForKey(std::string_view keyPath, bool create) {
    const plat::Value found = objectForKey(keyPath);
    if (found.isDictionary()) {
        return found;
    }
    // A value of another kind is left in place instead of being replaced, and a nil dict_ has
    // nowhere to store a new one.
    if (!found.isNil() || !create || !dict_.isDictionary()) {
        return plat::Value();
    }
    plat::Value made = plat::Value::dictionary();
    dict_.set(keyPath, made);
    return made;
}

plat::Value CPrefs::arrayForKey(std::string_view keyPath, bool create) {
    const plat::Value found = objectForKey(keyPath);
    if (found.isArray()) {
        return found;
    }
    if (!found.isNil() || !create || !dict_.isDictionary()) {
        return plat::Value();
    }
    plat::Value made = plat::Value::array();
    dict_.set(keyPath, made);
    return made;
}

void CPrefs::setStringForKey(std::string_view keyPath, const std::optional<std::string>& text,
                             std::int8_t save) {
    if (!text) {
        return;
    }
    setStringForKeyPath(keyPath, plat::Value(*text));
    // Only the value 1 saves, not any non-zero flag. The parameter hides the method of the same
    // name, hence this->.
    if (save == 1) {
        this->save();
    }
}

void CPrefs::setStringForKeyPath(std::string_view keyPath, const plat::Value& value) {
    std::string_view last;
    plat::Value parent = parentFor(keyPath, last);
    // A dictionary read from the file is mutable; one a caller put in may not be.
    if (parent.isDictionary() && parent.isMutable()) {
        // The change goes through parent and relies on it being the dictionary inside dict_, not a
        // copy. A missing intermediate dictionary is not created; the value is dropped.
        parent.set(last, value);
    }
}

void CPrefs::setIntegerForKey(std::string_view keyPath, long value, std::int8_t save) {
    setStringForKey(keyPath, std::to_string(value), save);
}

void CPrefs::setFloatForKey(std::string_view keyPath, double value, std::int8_t save) {
    // "%f" keeps six decimals: 1.5 is stored as "1.500000", and 0.0000001 as "0.000000".
    setStringForKey(keyPath, plat::formatString("%f", value), save);
}

void CPrefs::setDefault(std::string_view keyPath, const std::string& text) {
    // A stored number also counts as present, but a dictionary or array does not and is replaced
    // by the text.
    if (!stringForKey(keyPath, std::nullopt)) {
        setStringForKey(keyPath, text, 0);
    }
}

// Unlike setStringForKeyPath, this takes the key whole: "a.b" is one entry at the root, not b
// under a.
void CPrefs::setObjectForKey(std::string_view key, const plat::Value& object) {
    if (dict_.isDictionary() && dict_.isMutable()) {
        dict_.set(key, object);
    }
}

void CPrefs::removeKey(std::string_view key) {
    if (dict_.isDictionary() && dict_.isMutable()) {
        dict_.remove(key);
    }
}

} // namespace qv
