#include "datasource/MyTabData.h"

#include "datasource/DataSourceError.h"
#include "datasource/delimitedText.h"
#include "datasource/spreadsheetScripts.h"
#include "datasource/workbookArchive.h"
#include "foundation/alerts.h"
#include "foundation/dictRecords.h"
#include "foundation/log.h"
#include "foundation/pasteboardUtils.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "foundation/textUtils.h"
#include "foundation/workspaceUtils.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TextArena.h"
#include "platform/core/XmlNode.h"
#include "platform/core/fileSystem.h"
#include "platform/core/json.h"
#include "platform/core/textEncoding.h"
#include "platform/core/unicodeText.h"
#include "platform/core/utf.h"
#include "platform/core/xml.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <span>
#include <system_error>
#include <tuple>
#include <utility>

namespace qv {

namespace {

std::atomic<char16_t> gClassSeparator{0};

constexpr std::size_t kDescribedRecords = 5;
constexpr const char* kTypesResource = "MyTabData";
constexpr const char* kTypesResourceType = "xml";
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";
constexpr const char* kPasteboardFileName = "Buchungen";
constexpr const char* kPasteboardFileExtension = "csv";

std::string outOfMemory(const std::string& source) {
    return source + ": not enough memory to read the table";
}

std::string cellBytesRefusal(const TabDataLimits& limits) {
    return "the records hold more than " + std::to_string(limits.maxCellBytes) + " bytes of text";
}

// The text after the last "." of the last component; nil without one (a leading dot alone
// marks a hidden name, not an extension).
std::optional<std::string> pathExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return std::string(name.substr(dot + 1));
}

// The element of the data-type list for the file's extension, compared exactly; the null node
// for an extension that is not listed, which is read as delimited text.
plat::XmlNode typeElementFor(const std::string& path) {
    const auto extension = pathExtension(path);
    if (!extension) {
        return {};
    }
    const auto resource = pathForResource(kTypesResource, kTypesResourceType);
    if (!resource) {
        return {};
    }
    const plat::XmlNode root = plat::parseXmlFile(*resource).rootElement();
    return root ? root.firstChildElement(*extension) : plat::XmlNode();
}

// Modification time as the file system keeps it; zero when nothing is there. Seconds in a double
// would miss a change within the same microsecond, and nanoseconds in one integer overflow for
// dates past 2262, which any file can carry.
plat::FileTime modificationTime(const std::string& path) {
    const auto info = plat::fileInfo(path);
    return info ? info->modified : plat::FileTime{};
}

bool isLater(const plat::FileTime& a, const plat::FileTime& b) {
    return std::tie(a.seconds, a.nanoseconds) > std::tie(b.seconds, b.nanoseconds);
}

// Workbooks are read from their archive, whatever the case of their extension.
bool isWorkbookArchive(const std::string& path) {
    const auto extension = pathExtension(path);
    if (!extension || extension->size() != 4) {
        return false;
    }
    std::string lower = *extension;
    for (char& ch : lower) {
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    }
    return lower == "xlsx";
}

std::string withDoubleQuotesEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// A JSON value as the text a record holds: strings as they are, numbers in their shortest
// decimal text, booleans as "true"/"false", arrays and objects as compact JSON; nil for null.
// A record holds texts only, and a boolean read as a number would fill as the empty text.
std::optional<std::string> recordText(const plat::Value& value) {
    switch (value.type()) {
    case plat::Value::Type::kString:
        return *value.asString();
    case plat::Value::Type::kInteger:
        return std::to_string(*value.asInteger());
    case plat::Value::Type::kReal:
        return stringWithFloat(*value.asReal());
    case plat::Value::Type::kBool:
        return *value.asBool() ? "true" : "false";
    case plat::Value::Type::kArray:
    case plat::Value::Type::kDictionary:
        return plat::writeJson(value);
    default:
        return std::nullopt;
    }
}

plat::Value recordOfTexts(const plat::Value& object) {
    plat::Value::DictionaryItems items;
    for (const auto& [name, value] : object.entries()) {
        if (auto text = recordText(value)) {
            items.emplace_hint(items.end(), name, plat::Value(std::move(*text)));
        }
    }
    return plat::Value::dictionary(std::move(items));
}

std::string withLineEndsAsCR(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // the LF that follows becomes the CR
        }
        out.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    return out;
}

std::string quotedCell(std::string_view cell) {
    std::string out = "\"";
    for (const char c : cell) {
        out.push_back(c);
        if (c == '"') {
            out.push_back('"');
        }
    }
    out.push_back('"');
    return out;
}

// Files larger than this are not read as text, as stringWithContentsOfFile refuses them.
constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{512} << 20;
// The first piece of a file read in pieces: what decides the separator and the encoding.
constexpr std::size_t kFirstPieceBytes = std::size_t{1} << 20;

// What the piece reader reads ahead of its caller at least.
constexpr std::size_t kReadAheadBytes = std::size_t{1} << 20;

// A file read in pieces that the whole-file route must read instead: not plain UTF-8, past the
// size limit or unreadable midway.
struct ReadWhole {};

// The length of the bytes without a UTF-8 sequence that their end cuts short.
std::size_t withoutCutSequence(std::string_view bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead is further back
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

// A file read a piece at a time, its bytes checked as UTF-8 as they arrive (ReadWhole when
// they are not); a sequence cut by a piece's end is checked with the next piece. While the
// caller works on one piece, the next is read and checked on another thread.
class Utf8PieceReader {
public:
    explicit Utf8PieceReader(const std::string& path) : in_(path, std::ios::binary) {}

    bool isOpen() const { return in_.is_open(); }

    // Appends at least `wanted` bytes to `bytes` (fewer only at the end of the file, where it
    // answers false).
    bool read(std::string& bytes, std::size_t wanted) {
        Piece piece = next_.valid() ? next_.get() : readChecked(wanted, std::move(tail_));
        bytes.append(piece.bytes, piece.skip);
        std::size_t got = piece.bytes.size() - piece.skip;
        tail_ = std::move(piece.tail);
        bool more = piece.more;
        if (more && got < wanted) {
            // More than was read ahead: the rest now.
            Piece rest = readChecked(wanted - got, std::move(tail_));
            bytes.append(rest.bytes, rest.skip);
            tail_ = std::move(rest.tail);
            more = rest.more;
        }
        if (more) {
            try {
                // Pieces read ahead are large: each costs the start of a thread.
                const std::size_t ahead = std::max(wanted, kReadAheadBytes);
                next_ = std::async(std::launch::async, [this, ahead, tail = tail_]() mutable {
                    return readChecked(ahead, std::move(tail));
                });
            } catch (const std::system_error&) {
                // No thread to spare: the next piece is read when it is asked for.
            }
        }
        return more;
    }

    // Reads the rest of the file only to check it.
    void checkRest() {
        std::string bytes;
        while (read(bytes, kFirstPieceBytes)) {
            bytes.clear();
        }
    }

private:
    struct Piece {
        std::string bytes;    // the bytes not checked before, then those read
        std::size_t skip = 0; // how many of them the last piece gave already
        std::string tail;     // the bytes at the end not yet checked: a cut sequence
        bool more = false;
    };

    // Only one call at a time: the caller waits for the one ahead before it starts another.
    Piece readChecked(std::size_t wanted, std::string tail) {
        Piece piece;
        piece.skip = tail.size();
        piece.bytes = std::move(tail);
        piece.bytes.resize(piece.skip + wanted);
        in_.read(piece.bytes.data() + piece.skip, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(in_.gcount());
        piece.bytes.resize(piece.skip + got);
        if (in_.bad()) {
            throw ReadWhole();
        }
        total_ += got;
        if (total_ > kMaxTextFileBytes) {
            throw ReadWhole();
        }
        piece.more = got == wanted && in_.peek() != std::char_traits<char>::eof();
        const std::string_view bytes(piece.bytes);
        const std::size_t checked = piece.more ? withoutCutSequence(bytes) : bytes.size();
        if (!plat::isValidUtf8(bytes.substr(0, checked))) {
            throw ReadWhole();
        }
        piece.tail.assign(bytes.substr(checked));
        return piece;
    }

    std::ifstream in_;
    std::uint64_t total_ = 0;
    std::string tail_; // the bytes at the end of the last piece not yet checked (a copy)
    // The next piece while another thread reads it; declared last, so that its destructor
    // waits for that thread before the stream goes.
    std::future<Piece> next_;
};

// The separator as detectSeparator finds it, when the first piece of a text decides it.
std::optional<char16_t> separatorIn(std::string_view first, bool isWholeText) {
    if (const char16_t fixed = MyTabData::classSeparator(); fixed != 0) {
        return fixed;
    }
    // detectSeparator stops at a unit below 9 or a CR, or at the first separator it knows.
    const bool decided = isWholeText || std::any_of(first.begin(), first.end(), [](char c) {
                             const auto u = static_cast<unsigned char>(c);
                             return u <= 9 || u == 13 || c == ',' || c == ';' || c == '@';
                         });
    if (!decided) {
        return std::nullopt;
    }
    return detectSeparator(first, 0);
}

} // namespace

// Header and records, one line at a time: the first line names the columns, every further line
// becomes a record holding every named column.
class MyTabData::RecordBuilder {
public:
    explicit RecordBuilder(MyTabData& table) : table_(table), rows_(table.rows()) {}

    void addLine(std::span<const std::string_view> cells) {
        if (!haveHeader_) {
            header(cells);
        } else {
            record(cells);
        }
    }

private:
    void header(std::span<const std::string_view> cells) {
        haveHeader_ = true;
        if (cells.size() > table_.limits_.maxColumns) {
            throw DataSourceError("the header has " + std::to_string(cells.size()) +
                                  " columns, more than " +
                                  std::to_string(table_.limits_.maxColumns));
        }
        width_ = cells.size();
        std::vector<std::string> keys;
        // Each distinct name with the index of its last column: of two columns with one name
        // the later one's cell stays. Sorted, so records are built in key order.
        std::vector<std::pair<std::string, std::size_t>> slots;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            std::string name = cleanHeaderName(cells[j]);
            if (name.empty()) {
                continue;
            }
            keys.push_back(name);
            slots.emplace_back(std::move(name), j);
        }
        std::stable_sort(slots.begin(), slots.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Every record shares these names; only its texts are its own.
        auto names = std::make_shared<std::vector<std::string>>();
        for (auto& slot : slots) {
            if (!columns_.empty() && names->back() == slot.first) {
                columns_.back() = slot.second;
            } else {
                names->push_back(std::move(slot.first));
                columns_.push_back(slot.second);
            }
        }
        names_ = std::move(names);
        texts_.resize(columns_.size());
        table_.keys_ = std::move(keys);
    }

    void record(std::span<const std::string_view> cells) {
        if (cells.size() != width_) {
            table_.numColsMismatch_ = true;
        }
        cellCount_ += width_;
        if (cellCount_ > table_.limits_.maxRecordCells) {
            throw DataSourceError("the records hold more than " +
                                  std::to_string(table_.limits_.maxRecordCells) + " cells");
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const std::size_t column = columns_[i];
            texts_[i] = column < cells.size() ? cells[column] : std::string_view();
            cellBytes_ += texts_[i].size();
        }
        if (cellBytes_ > table_.limits_.maxCellBytes) {
            throw DataSourceError(cellBytesRefusal(table_.limits_));
        }
        rows_.append(plat::Value::textDictionary(names_, texts_, arena_));
    }

    MyTabData& table_;
    plat::Value rows_;
    bool haveHeader_ = false;
    std::size_t width_ = 0;
    std::uint64_t cellCount_ = 0;
    std::uint64_t cellBytes_ = 0;
    plat::Value::SharedKeys names_;       // distinct column names in key order
    std::vector<std::size_t> columns_;    // the cell each name takes: its last column
    std::vector<std::string_view> texts_; // this record's, one per name
    plat::TextArena arena_;               // the records' memory, so no allocation per record
};

// Key-value mode: the first cell of each line maps to its second.
class MyTabData::KeyValueBuilder {
public:
    explicit KeyValueBuilder(MyTabData& table) : keyValues_(table.keyValues()) {
        keyValues_.clear();
    }

    void addLine(std::vector<std::string>& cells) {
        ++line_;
        if (line_ == 1 && cells.size() < 2) {
            ignoring_ = true;
        }
        if (ignoring_) {
            return;
        }
        if (cells.size() < 2) {
            throw DataSourceError("line " + std::to_string(line_) +
                                  " has fewer than 2 cells: a key and its value are expected");
        }
        keyValues_.set(cells[0], plat::Value(std::move(cells[1])));
    }

private:
    plat::Value keyValues_;
    std::size_t line_ = 0;
    bool ignoring_ = false;
};

MyTabData::Ptr MyTabData::create(const TabDataLimits& limits) {
    return std::make_shared<MyTabData>(Key(), limits);
}

MyTabData::Ptr MyTabData::tabDataWithFile(const Text& path, const Text& sheet) {
    if (!path) {
        return nullptr;
    }
    Ptr table = create();
    table->initWithFile(*path, sheet);
    return table;
}

MyTabData::Ptr MyTabData::tabDataWithFile(const Text& path) {
    return tabDataWithFile(path, std::nullopt);
}

MyTabData::Ptr MyTabData::tabDataWithString(const std::string& text) {
    Ptr table = create();
    table->initWithString(text);
    return table;
}

void MyTabData::initWithFile(const std::string& path, const Text& sheet) {
    path_ = path;
    sheet_ = sheet;
    setupWithFile(path, sheet);
}

void MyTabData::initWithString(const std::string& text) {
    {
        std::lock_guard lock(valuesMutex_);
        rows_ = plat::Value::array();
    }
    separator_ = "\t";
    if (text.empty()) {
        return;
    }
    try {
        setupWithString(text);
    } catch (const std::bad_alloc&) {
        // The records read so far took the memory: they go, so that the message can show.
        clearRows();
        msgBox(DataSourceError(outOfMemory("the text")));
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

MyTabData::Ptr MyTabData::tabDataWithPasteboard() {
    const std::string text = stringFromPasteboard(std::string());
    if (text.empty()) {
        return nullptr;
    }
    const Text path = temporaryPath(kPasteboardFileName, kPasteboardFileExtension);
    if (!path) {
        return nullptr; // temporaryPath has logged why
    }
    // A failed write must not load an older file of that name in its place.
    std::string error;
    if (!plat::writeFileAtomically(*path, text, &error)) {
        MyLog("\t####\tcannot write %@: %@", *path, error);
        return nullptr;
    }
    return tabDataWithFile(*path);
}

MyTabData::Ptr MyTabData::tabDataWithString2(const std::string& text) {
    Ptr table = create();
    table->initWithString2(text);
    return table;
}

MyTabData::Ptr MyTabData::tabDataWithFile2(const Text& path, const Text& sheet) {
    if (!path) {
        return nullptr;
    }
    Ptr table = create();
    table->initWithFile2(*path, sheet);
    return table;
}

MyTabData::Ptr MyTabData::tabDataWithFile2(const Text& path) {
    return tabDataWithFile2(path, std::nullopt);
}

void MyTabData::initWithString2(const std::string& text) {
    setKeyValues(plat::Value::dictionary());
    initWithString(text);
    // Dictionary keys come in byte order, which is the plain comparison's order.
    keys_ = keyValues().keys();
}

void MyTabData::initWithFile2(const std::string& path, const Text& sheet) {
    path_ = path;
    sheet_ = sheet;
    setKeyValues(plat::Value::dictionary());
    setupWithFile(path, sheet);
    const plat::Value kv = keyValues();
    keys_ = kv.keys();
    log(kv);
}

void MyTabData::setSeparator(char16_t separator) {
    gClassSeparator = separator;
}

char16_t MyTabData::classSeparator() {
    return gClassSeparator.load();
}

plat::Value MyTabData::rows() const {
    std::lock_guard lock(valuesMutex_);
    return rows_;
}

plat::Value MyTabData::keyValues() const {
    std::lock_guard lock(valuesMutex_);
    return keyValues_;
}

void MyTabData::setKeyValues(plat::Value keyValues) {
    std::lock_guard lock(valuesMutex_);
    keyValues_ = keyValues.isDictionary() ? std::move(keyValues) : plat::Value();
}

std::int64_t MyTabData::numberOfRows() const {
    const plat::Value kv = keyValues();
    const std::size_t count = kv.isNil() ? rows().size() : kv.size();
    return static_cast<std::int64_t>(count);
}

plat::Value MyTabData::mappingForRow(std::int64_t index) const {
    if (index < 0 || index >= numberOfRows()) {
        return {};
    }
    return rows().at(static_cast<std::size_t>(index));
}

MyTabData::Text MyTabData::stringForKey(std::string_view key, std::int64_t row) const {
    return qv::stringForKey(mappingForRow(row), key, std::nullopt);
}

std::int64_t MyTabData::colForKey(std::string_view name) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (stringsAreEqual(keys_[i], std::string(name))) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

MyTabData::Text MyTabData::key(std::int64_t index) const {
    if (index < 0 || std::cmp_greater_equal(index, keys_.size())) {
        return std::nullopt;
    }
    return keys_[static_cast<std::size_t>(index)];
}

plat::Value MyTabData::firstColumn() const {
    plat::Value column = plat::Value::array();
    if (keys_.empty()) {
        return column;
    }
    for (const plat::Value& record : rows().items()) {
        // A spreadsheet row may lack the cell; an array cannot hold nil.
        const plat::Value value = record.get(keys_.front());
        column.append(value.isNil() ? plat::Value("") : value);
    }
    return column;
}

std::string MyTabData::description() const {
    const plat::Value records = rows();
    std::string out = "(";
    const std::size_t count = std::min(records.size(), kDescribedRecords);
    for (std::size_t i = 0; i < count; ++i) {
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        for (const auto& [name, value] : records.at(i).entries()) {
            const std::string* text = value.asString();
            out += "        \"" + withDoubleQuotesEscaped(name) + "\" = \"" +
                   withDoubleQuotesEscaped(text != nullptr ? *text : std::string()) + "\";\n";
        }
        out += "    }";
    }
    out += count == 0 ? ")" : "\n)";
    return out;
}

plat::Value MyTabData::stringsList() const {
    plat::Value list = plat::Value::array();
    const plat::Value records = rows();
    if (records.size() == 0) {
        return list;
    }
    plat::Value header = plat::Value::array();
    for (const std::string& name : keys_) {
        header.append(plat::Value(name));
    }
    list.append(header);
    for (const plat::Value& record : records.items()) {
        plat::Value values = plat::Value::array();
        for (const std::string& name : keys_) {
            values.append(plat::Value(qv::stringForKey(record, name, std::string()).value_or("")));
        }
        list.append(values);
    }
    return list;
}

std::optional<plat::Value::Data> MyTabData::jsonData() const {
    return qv::jsonData(stringsList(), kJsonWritingPrettyPrinted);
}

std::string MyTabData::jsonStr() const {
    const auto data = jsonData();
    return data ? stringWithData(*data) : std::string();
}

MyTabData::Text MyTabData::stringWithQuotedStrings(const std::string& text) {
    std::string unified = withLineEndsAsCR(text);
    if (!unified.ends_with('\r')) {
        unified.push_back('\r');
    }
    // With the CR appended there are always two parts at least; the test is a guard only.
    const std::vector<std::string_view> lines = componentsSeparatedByCharacter(unified, '\r');
    if (lines.size() < 2) {
        return std::nullopt;
    }
    std::string out(lines.front());
    const std::size_t width = componentsSeparatedByCharacter(lines.front(), '\t').size();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> cells = componentsSeparatedByCharacter(line, '\t');
        if (cells.size() != width) {
            return std::nullopt;
        }
        out.push_back('\r');
        if (line.find('"') == std::string_view::npos) {
            out += line;
            continue;
        }
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (j > 0) {
                out.push_back('\t');
            }
            if (cells[j].find('"') == std::string_view::npos) {
                out += cells[j];
            } else {
                out += quotedCell(cells[j]);
            }
        }
    }
    return out;
}

void MyTabData::forgetColumns() {
    // Columns of an earlier load would let a run go on against data that is gone.
    keys_.clear();
    numColsMismatch_ = false;
    plat::Value kv = keyValues();
    if (!kv.isNil()) {
        kv.clear();
    }
}

void MyTabData::setupWithFile(const std::string& path, const Text& sheet) {
    path_ = path;
    sheet_ = sheet;
    modFileTime_ = modificationTime(path);
    modTime_ = modFileTime_.asSeconds();
    {
        std::lock_guard lock(valuesMutex_);
        rows_ = plat::Value::array();
    }
    try {
        if (!pathIsFile(path)) {
            forgetColumns();
            return;
        }
        const plat::XmlNode element = typeElementFor(path);
        const plat::XmlNode bundleID =
            element ? element.firstChildElement("bundleID") : plat::XmlNode();
        if (bundleID && !bundleID.text().empty()) {
            setupWithAppleScript(bundleID.text(), element, path);
        } else {
            setupWithTextFile(path);
        }
        modFileTime_ = modificationTime(path);
        modTime_ = modFileTime_.asSeconds();
    } catch (const std::bad_alloc&) {
        clearRows();
        msgBox(DataSourceError(outOfMemory(path)));
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void MyTabData::reloadWithSheet(const Text& sheet) {
    if (path_) {
        setupWithFile(*path_, sheet);
    }
}

bool MyTabData::shallReload(const Text& path, const Text& sheet) {
    if (!path || !path_ || *path != *path_) {
        return true;
    }
    if (!sheet || !sheet_ || *sheet != *sheet_) {
        return true;
    }
    return wasModified();
}

bool MyTabData::wasModified() {
    if (!path_) {
        return false;
    }
    if (!isLater(modificationTime(*path_), modFileTime_)) {
        return false;
    }
    setupWithFile(*path_, sheet_);
    return true;
}

void MyTabData::setupWithTextFile(const std::string& path) {
    // The header read below replaces the columns; a file refused before it must not leave the
    // earlier load's columns standing.
    forgetColumns();
    checkFileSize(path);
    if (keyValues().isNil()) {
        try {
            if (setupWithTextFileInPieces(path)) {
                return;
            }
        } catch (const ReadWhole&) {
            clearRows();
            forgetColumns();
        }
    }
    // Text that can be neither read nor decoded counts as an empty file.
    std::string text = stringWithContentsOfFile(path).value_or(std::string());
    const char16_t separator = detectSeparator(text, classSeparator());
    separator_ = plat::toUtf8(std::u16string(1, separator));
    setupWithString(std::move(text), true); // decoded text is UTF-8
}

bool MyTabData::setupWithTextFileInPieces(const std::string& path) {
    // A plain UTF-8 file is its own text: read a piece at a time, it is never held whole.
    Utf8PieceReader reader(path);
    if (!reader.isOpen()) {
        return false;
    }
    std::string first;
    const bool more = reader.read(first, kFirstPieceBytes);
    if (plat::detectByteOrderMark(first)) {
        return false;
    }
    const std::optional<char16_t> separator = separatorIn(first, !more);
    if (!separator || *separator == '\r' || *separator == '\n') {
        return false;
    }
    separator_ = plat::toUtf8(std::u16string(1, *separator));
    numColsMismatch_ = false;
    RecordBuilder builder(*this);
    bool firstGiven = false;
    try {
        tokenizeDelimitedPieces(
            [&](std::string& bytes, std::size_t wanted) {
                if (!firstGiven) {
                    firstGiven = true;
                    bytes.append(first);
                    first = std::string();
                    return more;
                }
                return reader.read(bytes, wanted);
            },
            static_cast<char>(*separator & 0xFF), limits_,
            [&builder](std::span<const std::string_view> cells) { builder.addLine(cells); });
    } catch (const DataSourceError&) {
        // The whole-file route decodes a file that is not UTF-8 before it reads a line: a limit
        // met on the way stands only when the rest of the file is UTF-8 as well.
        reader.checkRest();
        throw;
    }
    return true;
}

void MyTabData::setupWithString(std::string text) {
    setupWithString(std::move(text), false);
}

void MyTabData::setupWithString(std::string text, bool textIsUtf8) {
    numColsMismatch_ = false;
    // A byte-order mark is no part of the first column's name.
    if (text.starts_with(kUtf8Mark)) {
        text.erase(0, 3);
    }
    const std::u16string unit = plat::toUtf16(separator_.value_or(std::string()));
    const char separator = static_cast<char>(unit.empty() ? 0 : unit.front() & 0xFF);
    if (keyValues().isNil()) {
        RecordBuilder builder(*this);
        tokenizeDelimitedText(
            std::move(text), separator, limits_,
            [&builder](std::span<const std::string_view> cells) { builder.addLine(cells); },
            textIsUtf8);
    } else {
        KeyValueBuilder builder(*this);
        tokenizeDelimitedText(
            std::move(text), separator, limits_,
            [&builder](std::vector<std::string>& cells) { builder.addLine(cells); }, textIsUtf8);
    }
}

void MyTabData::setupWithLines1(const std::vector<std::vector<std::string>>& lines) {
    RecordBuilder builder(*this);
    std::vector<std::string_view> views;
    for (const std::vector<std::string>& cells : lines) {
        views.assign(cells.begin(), cells.end());
        builder.addLine(views);
    }
}

void MyTabData::setupWithLines2(const std::vector<std::vector<std::string>>& lines) {
    KeyValueBuilder builder(*this);
    for (std::vector<std::string> cells : lines) {
        builder.addLine(cells);
    }
}

void MyTabData::clearRows() {
    std::lock_guard lock(valuesMutex_);
    rows_ = plat::Value::array();
}

void MyTabData::checkFileSize(const std::string& path) const {
    if (const auto info = plat::fileInfo(path); info && info->size > limits_.maxFileBytes) {
        throw DataSourceError(path + ": the file has " + std::to_string(info->size) +
                              " bytes, more than " + std::to_string(limits_.maxFileBytes));
    }
}

void MyTabData::takeRecords(std::vector<plat::Value> records, std::vector<std::string> keys) {
    if (records.empty()) {
        return;
    }
    keys_ = std::move(keys);
    records.erase(records.begin()); // the header
    std::lock_guard lock(valuesMutex_);
    rows_ = plat::Value::array(std::move(records));
}

void MyTabData::setupWithXMLData(const std::string& path) {
    clearRows();
    try {
        checkFileSize(path);
        const Text text = stringWithContentsOfFile(path);
        if (!text) {
            return;
        }
        // Entities other than the predefined ones stay unexpanded and no DTD is read.
        plat::XmlLimits xmlLimits;
        xmlLimits.maxBytes = static_cast<std::size_t>(
            std::min<std::uint64_t>(limits_.maxFileBytes, xmlLimits.maxBytes));
        std::string error;
        const plat::XmlNode doc = plat::parseXmlText(*text, &error, xmlLimits);
        if (doc.isNull()) {
            logError(error, path);
            return;
        }
        std::vector<plat::Value> records;
        for (const plat::XmlNode& element : doc.rootElement().childElements()) {
            plat::Value record = plat::Value::dictionary();
            for (auto& [name, value] : element.attributes()) {
                record.set(name, plat::Value(std::move(value)));
            }
            records.push_back(std::move(record));
        }
        if (records.empty()) {
            return;
        }
        std::vector<std::string> keys = records.front().keys();
        std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
            return plat::compareNatural(a, b) < 0;
        });
        takeRecords(std::move(records), std::move(keys));
    } catch (const std::bad_alloc&) {
        clearRows();
        msgBox(DataSourceError(outOfMemory(path)));
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void MyTabData::setupWithJSONData(const std::string& path) {
    clearRows();
    try {
        checkFileSize(path);
        std::string error;
        const auto bytes = plat::readFile(path, &error, limits_.maxFileBytes);
        if (!bytes) {
            logError(error, path);
            return;
        }
        plat::JsonLimits jsonLimits;
        jsonLimits.maxBytes = static_cast<std::size_t>(
            std::min<std::uint64_t>(limits_.maxFileBytes, jsonLimits.maxBytes));
        const auto top = plat::readJson(*bytes, true, &error, jsonLimits);
        if (!top) {
            logError(error, path);
            return;
        }
        if (!top->isArray()) {
            return;
        }
        std::vector<plat::Value> records;
        for (const plat::Value& element : top->items()) {
            if (!element.isDictionary()) {
                return; // only an array of objects counts
            }
            records.push_back(recordOfTexts(element));
        }
        if (records.empty()) {
            return;
        }
        std::vector<std::string> keys = top->at(0).keys();
        takeRecords(std::move(records), std::move(keys));
    } catch (const std::bad_alloc&) {
        clearRows();
        msgBox(DataSourceError(outOfMemory(path)));
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void MyTabData::setupWithAppleScript(const std::string& bundleID, const plat::XmlNode& node,
                                     const std::string& path) {
    const std::string sheetsScript = node.firstChildElement("sheets").text();
    const std::string stringsScript = node.firstChildElement("strings").text();
    const auto application = appPathForBundleID(bundleID);
    if (!application) {
        msgBox("excelErr");
        return;
    }
    // The host stays the active application while the spreadsheet opens the file.
    const std::string name = std::filesystem::path(*application).stem().string();
    if (!openDocWithApp(path, name, false)) {
        msgBox("excelErr");
        return;
    }
    const bool isWorkbook = isWorkbookArchive(path);
    std::vector<std::string> names;
    if (isWorkbook) {
        names = sheetNamesOfWorkbook(path);
    } else {
        // The application may still be opening the file: ask again, a while apart, but not
        // forever.
        std::optional<std::vector<std::string>> answer;
        for (int attempt = 1; attempt <= kSheetNameAttempts; ++attempt) {
            answer = sheetNamesWithScript(path, sheetsScript);
            if (answer) {
                break;
            }
            if (attempt < kSheetNameAttempts) {
                plat::RunLoop::main().advanceClock(kSheetNameRetrySeconds);
            }
        }
        if (!answer) {
            msgBox("excelErr");
            return;
        }
        names = std::move(*answer);
    }
    sheets_ = names;
    if (names.empty()) {
        return;
    }
    if (!sheet_ || std::find(names.begin(), names.end(), *sheet_) == names.end()) {
        sheet_ = names.front();
    }
    const std::string endCell = isWorkbook ? endCellOfSheet(path, *sheet_) : std::string();
    setupWithStrings(runListScript(stringsScript, lastPathComponent(path, true), *sheet_, endCell));

    // Trailing empty rows of the sheet are no records.
    plat::Value records = rows();
    while (records.size() > 0) {
        const plat::Value& last = records.at(records.size() - 1);
        const auto& entries = last.entries();
        const bool hasValue = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            const std::string* text = entry.second.asString();
            return text != nullptr && !text->empty();
        });
        if (hasValue) {
            break;
        }
        records.removeAt(records.size() - 1);
    }
    addPicturePaths(node);
}

void MyTabData::setupWithStrings(std::vector<std::vector<std::string>> lists) {
    if (!lists.empty()) {
        for (std::string& cell : lists.front()) {
            std::erase_if(cell, [](char c) { return c == '\r' || c == '\n'; });
        }
    }
    if (keyValues().isNil()) {
        setupWithStrings1(lists);
    } else {
        setupWithStrings2(lists);
    }
}

void MyTabData::setupWithStrings1(const std::vector<std::vector<std::string>>& lists) {
    if (lists.empty()) {
        return;
    }
    const std::vector<std::string>& header = lists.front();
    if (header.size() > limits_.maxColumns) {
        throw DataSourceError("the header has " + std::to_string(header.size()) +
                              " columns, more than " + std::to_string(limits_.maxColumns));
    }
    plat::Value records = rows();
    std::uint64_t cellCount = 0;
    std::uint64_t cellBytes = 0;
    for (std::size_t i = 1; i < lists.size(); ++i) {
        const std::vector<std::string>& cells = lists[i];
        const std::size_t width = std::min(cells.size(), header.size());
        cellCount += width;
        if (cellCount > limits_.maxRecordCells) {
            throw DataSourceError("the records hold more than " +
                                  std::to_string(limits_.maxRecordCells) + " cells");
        }
        plat::Value record = plat::Value::dictionary();
        for (std::size_t j = 0; j < width; ++j) {
            if (!header[j].empty()) {
                cellBytes += cells[j].size();
                record.set(header[j], plat::Value(cells[j]));
            }
        }
        if (cellBytes > limits_.maxCellBytes) {
            throw DataSourceError(cellBytesRefusal(limits_));
        }
        records.append(std::move(record));
    }
    std::vector<std::string> keys;
    for (const std::string& name : header) {
        if (!name.empty()) {
            keys.push_back(name);
        }
    }
    keys_ = std::move(keys);
}

void MyTabData::setupWithStrings2(const std::vector<std::vector<std::string>>& lists) {
    plat::Value kv = keyValues();
    if (kv.isNil()) {
        return;
    }
    kv.clear();
    if (lists.empty() || lists.front().size() < 2) {
        return;
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].size() < 2) {
            throw DataSourceError("row " + std::to_string(i + 1) +
                                  " has fewer than 2 cells: a key and its value are expected");
        }
        kv.set(lists[i][0], plat::Value(lists[i][1]));
    }
}

void MyTabData::addPicturePaths(const plat::XmlNode& node) {
    const std::string script = node.firstChildElement("picts").text();
    if (script.empty() || !path_ || !sheet_) {
        return;
    }
    const std::string& path = *path_;
    const auto pairs = runListScript(script, lastPathComponent(path, true), *sheet_, "");
    ImageFiles files;
    const auto folder = picturesFolderFor(path);
    std::string error;
    if (!folder || !plat::createFolders(*folder, &error)) {
        MyLog("\t####\tno pictures from %@: no folder for them %@", path, error);
    } else if (const auto refusal = mediaRefusal(path, plat::WorkbookLimits{})) {
        MyLog("\t####\tno pictures from %@: %@", path, *refusal);
    } else if (unzipMedia(path, *folder) == 0) {
        files.folder = *folder + "/xl/media";
        EnumFolder(files.folder, collectImageFile, &files);
    }
    const plat::Value records = rows();
    for (std::size_t n = 1; n <= pairs.size(); ++n) {
        const std::vector<std::string>& pair = pairs[n - 1];
        if (pair.size() != 2 || pair[0].empty()) {
            continue;
        }
        const plat::Value picture = files.pictures.get("image" + std::to_string(n));
        const std::string* picturePath = picture.asString();
        if (picturePath == nullptr || !pathIsFile(*picturePath)) {
            continue;
        }
        const std::int64_t index = integerWithString(pair[1]) - 2; // sheet row 2 is record 0
        if (index < 0 || std::cmp_greater_equal(index, records.size())) {
            continue;
        }
        records.at(static_cast<std::size_t>(index)).set(pair[0], picture);
    }
}

} // namespace qv
