#pragma once

#include "platform/core/Value.h"
#include "platform/script/WorkbookLimits.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class CellFormatter;
class ZipArchive;

// One workbook archive (xlsx, xlsm) as the workbook application reads it: the sheets in
// workbook order with their members found through the relationships, the shared strings
// (without phonetic runs), the number formats of the cell styles, and per sheet (read when
// first asked) its cells with their cached values and the pictures of its drawing. Every read
// stays within the limits; a workbook past one, or one that does not parse, raises
// std::runtime_error with a message. Not thread-safe.
class Workbook {
public:
    static std::unique_ptr<Workbook> open(const std::string& path, const WorkbookLimits& limits);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const std::vector<std::string>& sheetNames() const { return sheetNames_; }
    bool date1904() const { return date1904_; }
    // The index of the sheet of that name (exact), the first one for none; nullopt when there
    // is no such sheet.
    std::optional<std::size_t> sheetIndex(const std::optional<std::string>& name) const;

    // The displayed texts of a range, row by row ("" for empty cells), up to the last row of
    // the range that holds a value. "A1:" is the used range.
    Value displayedText(std::size_t sheet, const std::string& range, const CellFormatter& format);
    // Pair N for the picture "imageN.*": {header text of its anchor column, sheet row}; {"", ""}
    // for a number without a picture on the sheet.
    Value pictureCells(std::size_t sheet, const CellFormatter& format);

    struct Cell {
        enum class Kind : std::uint8_t { kNumber, kText, kBool, kError };
        std::uint32_t column = 0; // 1-based
        Kind kind = Kind::kNumber;
        std::uint32_t style = 0;
        double number = 0;
        std::string text;
    };
    struct Row {
        std::uint32_t row = 0; // 1-based
        std::vector<Cell> cells;
    };
    struct Picture {
        std::uint32_t media = 0;  // N of "imageN.*"
        std::uint32_t column = 0; // 0-based anchor, as the drawing has it
        std::uint32_t row = 0;
    };
    struct Sheet {
        bool loaded = false;
        std::string member;
        std::vector<Row> rows; // ascending, one per row number
        std::vector<Picture> pictures;
    };

    class Key {
        friend class Workbook;
        Key() = default;
    };
    Workbook(Key, std::unique_ptr<ZipArchive> archive, const WorkbookLimits& limits);

private:
    std::string readMember(const std::string& member);
    std::optional<std::string> readOptionalMember(const std::string& member);
    void readWorkbook();
    void readSharedStrings(const std::string& member);
    void readStyles(const std::string& member);
    Sheet& sheet(std::size_t index);
    void readSheet(Sheet& sheet);
    void readDrawing(Sheet& sheet, const std::string& member);
    std::string displayed(const Cell& cell, const CellFormatter& format) const;
    const Cell* find(const Sheet& sheet, std::uint32_t row, std::uint32_t column) const;

    std::unique_ptr<ZipArchive> archive_;
    WorkbookLimits limits_;
    std::uint64_t inflated_ = 0;
    std::vector<std::string> sheetNames_;
    std::vector<Sheet> sheets_;
    bool date1904_ = false;
    std::vector<std::string> sharedStrings_;
    std::vector<int> styleFormats_; // number format id per cell style
    std::map<int, std::string> customFormats_;
};

} // namespace plat
