#pragma once

#include "platform/core/Value.h"
#include "platform/core/fileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The application-wide settings: one property-list file in the user's Application Support
// folder, held in memory as a mutable dictionary. Values are read by key path ("a.b": the entry
// b of the dictionary under a); numbers are stored as text. Nothing reaches the file unless a
// setter's save flag is 1 or save is called. A file that is no property list with a dictionary
// at its root is never overwritten: the dictionary stays nil, getters give their defaults and
// setters store nothing. Main thread only; only the UI plug-in has preferences.
namespace qv {

class CPrefs {
public:
    CPrefs() = default;
    CPrefs(const CPrefs&) = delete;
    CPrefs& operator=(const CPrefs&) = delete;

    // Application Support (only the user's domain, mask 1, has one) / folder components (each
    // created when missing) / name.plist; an alias is followed; a missing file is seeded from
    // the bundle's resource "Prefs.plist"; then setupWithPath.
    void setup(const std::optional<std::string>& folder, const std::string& name,
               unsigned long domainMask);
    // Reads the file at the path; nothing there gives an empty dictionary.
    void setupWithPath(const std::string& path);

    // Writes the dictionary as an XML property list, atomically. False (and logged) when the
    // write failed; false without a dictionary, when nothing is written.
    bool save();
    // Replaces the dictionary (logged) and writes it at once; the same dictionary changes
    // nothing.
    void setDict(plat::Value dict);
    // Reads the file again when its modification time (nanoseconds) is later than the one read.
    bool reload();
    // The file's path, or the path with its extension replaced.
    std::string path(const std::optional<std::string>& extension) const;
    // Opens the file with its application, or reveals its folder when there is no file yet.
    bool open() const;
    void log() const;

    const std::string& filePath() const { return filePath_; }
    const plat::Value& dict() const { return dict_; }
    double modTime() const { return modTime_; }

    // Reading. A missing step of the key path, or a step through something that is no
    // dictionary, finds nothing.
    plat::Value objectForKey(std::string_view keyPath) const;
    // A text unchanged, a number as its decimal text; else the default.
    std::optional<std::string> stringForKey(std::string_view keyPath,
                                            std::optional<std::string> def) const;
    // A text unchanged; anything else (numbers too) gives the default.
    std::optional<std::string> stringForKeyPath(std::string_view keyPath,
                                                std::optional<std::string> def) const;
    // The text's leading decimal integer (0 without digits); nothing: the default.
    long integerForKey(std::string_view keyPath, long def) const;
    // A text or number as an integer; anything else: the default.
    long integerForKeyPath(std::string_view keyPath, long def) const;
    // The text read as a single-precision number; nothing: the default.
    double floatForKey(std::string_view keyPath, double def) const;
    // The dictionary (array) found there; another kind gives nil. Nothing there and create: a
    // new mutable one stored under keyPath taken as one plain key.
    plat::Value dictForKey(std::string_view keyPath, bool create);
    plat::Value arrayForKey(std::string_view keyPath, bool create);

    // Writing; a save flag of 1 writes the file at once. A nil text stores nothing.
    void setStringForKey(std::string_view keyPath, const std::optional<std::string>& text,
                         std::int8_t save);
    // A nil value removes the entry.
    void setStringForKeyPath(std::string_view keyPath, const plat::Value& value);
    void setIntegerForKey(std::string_view keyPath, long value, std::int8_t save);
    void setFloatForKey(std::string_view keyPath, double value, std::int8_t save); // "%f"
    // Stores the text (no save) only when stringForKey finds nothing.
    void setDefault(std::string_view keyPath, const std::string& text);
    void setObjectForKey(std::string_view key, const plat::Value& object); // nil removes
    void removeKey(std::string_view key);

private:
    // Parses the file into dict_ (nil and logged when it is no dictionary property list) and
    // records its time.
    void readFile();
    // The dictionary that holds the last component of the key path; nil when a step is missing
    // or no dictionary.
    plat::Value parentFor(std::string_view keyPath, std::string_view& last) const;

    std::string filePath_;
    plat::Value dict_;
    double modTime_ = 0;
    plat::FileTime fileTime_; // modTime_ exactly, for the reload comparison
};

// The one preferences object: made and set up by the start-up, written back at shut-down.
extern std::unique_ptr<CPrefs> gPrefs;

// gPrefs := a new object set up for folder "Tessivar", name "Quorvane", the user's domain.
void setupPrefs();

} // namespace qv
