#pragma once

#include "datasource/TabDataLimits.h"
#include "platform/core/Value.h"
#include "platform/core/fileSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class XmlNode;
}

namespace qv {

// The data source of a merge: the column names of a data file in file order and its records,
// each a mutable dictionary (plat::Value) from column name to text. The records are shared with
// whoever takes `rows` (the merge dictionary holds the same objects). A table reloads itself in
// place when its file becomes newer.
//
// Used on the main thread; `rows`, `keyValues` and `numColsMismatch` may be read from anywhere.
// Loads never throw: a failure while reading shows its description in an alert and keeps what
// was read so far.
class MyTabData {
public:
    using Text = std::optional<std::string>;
    using Ptr = std::shared_ptr<MyTabData>;

    // An empty table: no path, no records, no key-value mode.
    static Ptr create(const TabDataLimits& limits = {});

    // Factories. A nil path gives nullptr; otherwise the table loaded from the file.
    static Ptr tabDataWithFile(const Text& path, const Text& sheet);
    static Ptr tabDataWithFile(const Text& path);
    // A table from text: separator TAB, the tokenizer on the text when it is not empty.
    static Ptr tabDataWithString(const std::string& text);

    void initWithFile(const std::string& path, const Text& sheet);
    void initWithString(const std::string& text);
    // The general pasteboard's text, saved as "Buchungen.csv" in the private temporary folder
    // and loaded from there; nullptr for an empty pasteboard or a file that cannot be written.
    static Ptr tabDataWithPasteboard();

    // Key-value factories: each line's first cell maps to its second, `keys` are the sorted keys
    // (plain comparison) and the records stay empty. The file forms also log the mapping.
    static Ptr tabDataWithString2(const std::string& text);
    static Ptr tabDataWithFile2(const Text& path, const Text& sheet); // nullptr for a nil path
    static Ptr tabDataWithFile2(const Text& path);
    void initWithString2(const std::string& text);
    void initWithFile2(const std::string& path, const Text& sheet);

    // The class-wide separator (one UTF-16 unit); 0 means detect, the default.
    static void setSeparator(char16_t separator);
    static char16_t classSeparator();

    // Properties.
    const Text& path() const { return path_; }
    const std::optional<std::vector<std::string>>& sheets() const { return sheets_; }
    const Text& sheet() const { return sheet_; }
    double modTime() const { return modTime_; } // seconds since 1970; 0 without a file
    const Text& separator() const { return separator_; }
    const std::vector<std::string>& keys() const { return keys_; }
    plat::Value rows() const;      // mutable array of records
    plat::Value keyValues() const; // nil unless in key-value mode
    bool numColsMismatch() const { return numColsMismatch_.load(); }

    void setKeys(std::vector<std::string> keys) { keys_ = std::move(keys); }
    // A mutable dictionary switches key-value mode on; nil switches it off.
    void setKeyValues(plat::Value keyValues);
    const TabDataLimits& limits() const { return limits_; }

    // Access.
    std::int64_t numberOfRows() const;                   // records, or keys in key-value mode
    plat::Value mappingForRow(std::int64_t index) const; // nil outside 0 ..< numberOfRows
    Text stringForKey(std::string_view key, std::int64_t row) const;
    std::int64_t colForKey(std::string_view name) const; // first equal column, -1 when none
    Text key(std::int64_t index) const;                  // nil outside the columns
    plat::Value firstColumn() const;
    std::string description() const; // at most the first 5 records

    // Writers. stringsList: nothing without records; else `keys`, then each record's values in
    // key order (the empty text for a missing one), all texts. jsonData is it as indented JSON.
    plat::Value stringsList() const;
    std::optional<plat::Value::Data> jsonData() const;
    std::string jsonStr() const;

    // Tab-separated text with every cell that holds a double quote quoted (the quotes doubled),
    // lines joined by CR and empty lines dropped; nil when a line has another number of cells
    // than the first.
    static Text stringWithQuotedStrings(const std::string& text);

    // Load and reload.
    void setupWithFile(const std::string& path, const Text& sheet);
    void reloadWithSheet(const Text& sheet);
    // True when path or sheet differ from the table's (nil counts as different), else
    // wasModified().
    bool shallReload(const Text& path, const Text& sheet);
    // Reloads and answers true when the file's modification time is later than at the last load.
    bool wasModified();

    // The delimited-text reader. These raise DataSourceError on input past the limits (and,
    // in key-value mode, on a line of fewer than two cells); the load reports it.
    void setupWithTextFile(const std::string& path);
    void setupWithString(std::string text);
    void setupWithLines1(const std::vector<std::vector<std::string>>& lines);
    void setupWithLines2(const std::vector<std::vector<std::string>>& lines);

    // XML: every child element of the root is a record of its attributes; JSON: an array of
    // objects. The first record names the columns (XML: sorted as a file browser sorts) and is
    // dropped. A file that does not parse, or holds no such records, gives no records and keeps
    // the columns; one past the byte limit does too, after an alert. JSON numbers, booleans and
    // nested values become texts; null gives no entry.
    void setupWithXMLData(const std::string& path);
    void setupWithJSONData(const std::string& path);

    // Spreadsheet files, read through the application of the bundle identifier: the file is
    // opened in it and the scripts of the type's element (the data-type list) ask it for the
    // sheet names, the cell texts of `sheet` and the picture cells. Raises DataSourceError on
    // input past the limits; the load reports it.
    void setupWithAppleScript(const std::string& bundleID, const plat::XmlNode& node,
                              const std::string& path);
    // The rows a script gave: the first names the columns (its line breaks removed), then
    // setupWithStrings1, or setupWithStrings2 in key-value mode.
    void setupWithStrings(std::vector<std::vector<std::string>> lists);
    // Header and records: a record holds the cells of its row that have a named column.
    void setupWithStrings1(const std::vector<std::vector<std::string>>& lists);
    // Key-value mode: the first cell of each row maps to its second. A row of fewer than two
    // cells raises DataSourceError (unless the first row is one: then nothing is read).
    void setupWithStrings2(const std::vector<std::vector<std::string>>& lists);
    // The picture pass: cells of picture columns get the paths of the workbook's pictures,
    // unpacked into a folder of the workbook's own (the "picts" script of the element says
    // which picture belongs to which record).
    void addPicturePaths(const plat::XmlNode& node);

    // How often, and how far apart on the run loop's clock, the sheet names are asked of an
    // application that is still opening the file.
    static constexpr int kSheetNameAttempts = 30;
    static constexpr double kSheetNameRetrySeconds = 1.0;

    // Only create() makes tables; the key keeps the constructor usable by make_shared alone.
    class Key {
        friend class MyTabData;
        Key() = default;
    };
    MyTabData(Key, const TabDataLimits& limits) : limits_(limits) {}

private:
    class RecordBuilder;
    class KeyValueBuilder;

    void forgetColumns();
    void clearRows();
    // The records of a file read by another reader: the first names the columns.
    void takeRecords(std::vector<plat::Value> records, std::vector<std::string> keys);
    // Raises DataSourceError for a file larger than the byte limit.
    void checkFileSize(const std::string& path) const;
    void setupWithString(std::string text, bool textIsUtf8);
    // The text reader for a plain UTF-8 file, a piece at a time; false, having read nothing,
    // when the first piece shows that the whole-file route must read it. Raises the private
    // ReadWhole when a later piece shows it.
    bool setupWithTextFileInPieces(const std::string& path);

    Text path_;
    std::optional<std::vector<std::string>> sheets_;
    Text sheet_;
    double modTime_ = 0;
    plat::FileTime modFileTime_; // what wasModified compares: a double loses nanoseconds
    Text separator_;
    std::vector<std::string> keys_;
    mutable std::mutex valuesMutex_; // guards the handles rows_ and keyValues_
    plat::Value rows_ = plat::Value::array();
    plat::Value keyValues_;
    std::atomic<bool> numColsMismatch_{false};
    TabDataLimits limits_;
};

} // namespace qv
