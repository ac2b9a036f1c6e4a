#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Builds small xlsx archives from XML text for tests: the workbook parts a spreadsheet
// application writes, sheet by sheet, plus any raw member (pictures, drawings, hostile names,
// links). write() makes the ZIP with libzip.
class WorkbookBuilder {
public:
    // A sheet: its name and the content of its "sheetData" element.
    WorkbookBuilder& sheet(std::string name, std::string sheetData, std::string extra = {});
    WorkbookBuilder& sharedStrings(std::vector<std::string> strings);
    // The "numFmts" and "cellXfs" of the styles part, as XML text.
    WorkbookBuilder& styles(std::string numFmts, std::string cellXfs);
    WorkbookBuilder& date1904();
    WorkbookBuilder& member(std::string name, std::string bytes);
    // A symbolic link entry (Unix attributes) whose content is the link's target.
    WorkbookBuilder& link(std::string name, std::string target);
    // A picture anchored at a 0-based column and row of sheet `sheetIndex` (1-based) that
    // shows "xl/media/<media>".
    WorkbookBuilder& picture(int sheetIndex, int column, int row, std::string media);

    void write(const std::filesystem::path& path) const;

    // A one-pixel PNG.
    static std::string pngBytes();

private:
    struct Sheet {
        std::string name;
        std::string data;
        std::string extra;
    };
    struct Anchor {
        int sheet;
        int column;
        int row;
        std::string media;
    };
    std::vector<Sheet> sheets_;
    std::vector<std::string> strings_;
    bool haveStrings_ = false;
    std::string numFmts_;
    std::string cellXfs_;
    bool haveStyles_ = false;
    bool date1904_ = false;
    std::vector<std::pair<std::string, std::string>> members_;
    std::vector<std::pair<std::string, std::string>> links_;
    std::vector<Anchor> anchors_;
};

} // namespace qvtest
